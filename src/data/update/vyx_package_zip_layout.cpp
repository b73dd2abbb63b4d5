/*
 * Finds where each ZIP entry's bytes lie without unpacking anything. The search runs backwards
 * from the end record to the central directory, then visits each entry's local header, because the
 * start of the data depends on lengths stored there. The two reading helpers throw on a range that
 * does not fit, so a truncated archive gets the same refusal as a malformed one.
 */
#include "data/update/vyx_package_zip_layout.h"

#include "core/state_error.h"

#include <QIODevice>
#include <algorithm>

namespace {

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kEnd64Signature = 0x06064b50;
constexpr quint32 kEnd64LocatorSignature = 0x07064b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;

[[noreturn]] void damaged()
{
    throw StateError(QStringLiteral("Пакет обновления повреждён (zip)"));
}

// Builds the number from its highest byte down: the bytes 50 4b 05 06 give 0x06054b50. The quint8
// cast keeps bytes above 0x7f from being sign-extended.
quint64 le(const QByteArray &b, qsizetype at, int bytes)
{
    if (at < 0 || at + bytes > b.size())
        damaged();
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

QByteArray readAt(QIODevice &d, qint64 at, qint64 length)
{
    // The length is compared with size minus position because adding two large values could
    // overflow. A short read is refused too.
    if (at < 0 || length < 0 || at > d.size() || length > d.size() - at || !d.seek(at))
        damaged();
    const QByteArray b = d.read(length);
    if (b.size() != length)
        damaged();
    return b;
}

} // namespace

QList<VyxPackageZipLayout::Entry> VyxPackageZipLayout::read(QIODevice &zip)
{
    const qint64 size = zip.size();
    if (size < 22)
        damaged();
    // The end record takes 22 bytes plus a comment of at most 65535, so it must begin within the
    // last 65557 bytes.
    const qint64 tailStart = std::max<qint64>(0, size - 22 - 65535);
    const QByteArray tail = readAt(zip, tailStart, size - tailStart);
    qsizetype end = -1;
    for (qsizetype i = tail.size() - 22; i >= 0; --i) {
        if (le(tail, i, 4) == kEndSignature && i + 22 + qsizetype(le(tail, i + 20, 2)) <= tail.size()) {
            end = i;
            break;
        }
    }
    if (end < 0)
        damaged();
    quint64 count = le(tail, end + 10, 2);
    quint64 directorySize = le(tail, end + 12, 4);
    quint64 directoryOffset = le(tail, end + 16, 4);
    // A field at its maximum means the real value is in the Zip64 end record, found through the
    // 20-byte locator directly before the ordinary one.
    if (count == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff) {
        const qint64 locator = tailStart + end - 20;
        const QByteArray l = readAt(zip, locator, 20);
        if (le(l, 0, 4) != kEnd64LocatorSignature)
            damaged();
        // Capping the offset at the file size keeps the signed conversion valid; a capped offset
        // then fails in readAt, as 56 bytes no longer fit.
        const QByteArray e = readAt(zip, qint64(std::min<quint64>(le(l, 8, 8), quint64(size))), 56);
        if (le(e, 0, 4) != kEnd64Signature)
            damaged();
        count = le(e, 32, 8);
        directorySize = le(e, 40, 8);
        directoryOffset = le(e, 48, 8);
    }
    // Checked before the directory is loaded. A record takes at least 46 bytes, so a 460-byte
    // directory can declare at most 10 entries.
    if (directorySize > quint64(size) || directoryOffset > quint64(size) - directorySize || count > directorySize / 46)
        damaged();
    const QByteArray dir = readAt(zip, qint64(directoryOffset), qint64(directorySize));

    QList<Entry> entries;
    qsizetype at = 0;
    for (quint64 i = 0; i < count; ++i) {
        if (le(dir, at, 4) != kCentralSignature)
            damaged();
        quint64 compressed = le(dir, at + 20, 4);
        quint64 uncompressed = le(dir, at + 24, 4);
        const qsizetype nameLength = qsizetype(le(dir, at + 28, 2));
        const qsizetype extraLength = qsizetype(le(dir, at + 30, 2));
        const qsizetype commentLength = qsizetype(le(dir, at + 32, 2));
        quint64 offset = le(dir, at + 42, 4);
        Entry e;
        e.name = dir.mid(at + 46, nameLength);
        // Zip64: the fields that overflowed follow in this order.
        for (qsizetype x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
            const quint64 id = le(dir, x, 2);
            const qsizetype length = qsizetype(le(dir, x + 2, 2));
            if (id == 0x0001) {
                qsizetype f = x + 4;
                // A value is present just for the fields at their maximum, so f moves on only past
                // values it has read. With a normal uncompressed size, the compressed size is at x
                // + 4 and the offset at x + 12.
                if (uncompressed == 0xffffffff) {
                    uncompressed = le(dir, f, 8);
                    f += 8;
                }
                if (compressed == 0xffffffff) {
                    compressed = le(dir, f, 8);
                    f += 8;
                }
                if (offset == 0xffffffff)
                    offset = le(dir, f, 8);
            }
            x += 4 + length;
        }
        at += 46 + nameLength + extraLength + commentLength;
        if (offset >= directoryOffset || compressed > directoryOffset)
            damaged();
        const QByteArray local = readAt(zip, qint64(offset), 30);
        if (le(local, 0, 4) != kLocalSignature)
            damaged();
        // The local header has its own name and extra lengths. Offset 100 with lengths 8 and 4
        // puts the data at 142.
        const quint64 dataStart = offset + 30 + le(local, 26, 2) + le(local, 28, 2);
        if (dataStart > directoryOffset || compressed > directoryOffset - dataStart)
            damaged();
        e.headerOffset = qint64(offset);
        e.dataEnd = qint64(dataStart + compressed);
        // Clamping keeps a huge declared size from turning negative and slipping under a size
        // limit.
        e.size = uncompressed > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                            : qint64(uncompressed);
        entries.append(e);
    }

    // Sorts a copy, so callers still get directory order. Once sorted, comparing neighbours is
    // enough: after an entry ending at 150, a header at 150 passes and one at 149 is refused.
    QList<Entry> byOffset = entries;
    std::sort(byOffset.begin(), byOffset.end(), [](const Entry &a, const Entry &b) { return a.headerOffset < b.headerOffset; });
    for (qsizetype i = 1; i < byOffset.size(); ++i) {
        if (byOffset[i].headerOffset < byOffset[i - 1].dataEnd)
            throw StateError(QStringLiteral("Пакет обновления повреждён (пересекающиеся записи)"));
    }
    return entries;
}
