#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

/// The fixed end of an update package: stampLen (int32 LE), zipOffset
/// (int64 LE) and the marker "VYXPKG1\n", after the payload and the stamp.
struct VyxPackageTrailer {
    static constexpr qint64 kSize = 20;
    static constexpr qint32 kMaxStampLength = 512;
    static constexpr char kMarker[] = "VYXPKG1\n";

    qint32 stampLength = 0;
    qint64 zipOffset = 0;
    qint64 stampPos = 0;

    qint64 payloadLength() const { return stampPos - zipOffset; }

    /// Checks the trailer of a package of fileLength bytes whose last bytes
    /// (at least kSize of them when the file has that many) are in tail.
    /// Throws StateError with the refusal message. An empty payload
    /// passes here: the installer refuses it after reading the stamp.
    static VyxPackageTrailer parse(QByteArrayView tail, qint64 fileLength);
    /// The 20 trailer bytes.
    static QByteArray encode(qint32 stampLength, qint64 zipOffset);
};
