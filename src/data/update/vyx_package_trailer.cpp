/*
 * Decodes and encodes the 20 bytes that close an update package, refusing fields that contradict
 * the file's length. The trailer stores how long the stamp is but not where it starts, so parse
 * works that out from the file length.
 */
#include "data/update/vyx_package_trailer.h"

#include "core/state_error.h"

#include <QtEndian>

VyxPackageTrailer VyxPackageTrailer::parse(QByteArrayView tail, qint64 fileLength)
{
    if (fileLength < kSize + 1 || tail.size() < kSize)
        throw StateError(QStringLiteral("Пакет обновления повреждён (слишком короткий)"));
    const QByteArrayView t = tail.last(kSize);
    if (t.last(8) != QByteArrayView(kMarker, 8))
        throw StateError(QStringLiteral("Пакет обновления повреждён (нет маркера VYXPKG1)"));

    VyxPackageTrailer r;
    r.stampLength = qFromLittleEndian<qint32>(t.data());
    r.zipOffset = qFromLittleEndian<qint64>(t.data() + 4);
    if (r.stampLength < 1 || r.stampLength > kMaxStampLength)
        throw StateError(QStringLiteral("Пакет обновления повреждён (stamp)"));
    if (r.zipOffset < 0 || r.zipOffset >= fileLength)
        throw StateError(QStringLiteral("Пакет обновления повреждён (zip offset)"));
    // The stamp ends where the trailer begins: a 1000-byte file with a 100-byte stamp gives 1000 -
    // 20 - 100 = 880, and a zipOffset of 0 then leaves an 880-byte payload.
    r.stampPos = fileLength - kSize - r.stampLength;
    if (r.stampPos < r.zipOffset)
        throw StateError(QStringLiteral("Пакет обновления повреждён (stamp pos)"));
    return r;
}

QByteArray VyxPackageTrailer::encode(qint32 stampLength, qint64 zipOffset)
{
    QByteArray out(kSize, Qt::Uninitialized);
    qToLittleEndian<qint32>(stampLength, out.data());
    qToLittleEndian<qint64>(zipOffset, out.data() + 4);
    memcpy(out.data() + 12, kMarker, 8);
    return out;
}
