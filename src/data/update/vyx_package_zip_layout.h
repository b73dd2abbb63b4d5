#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

/// Where each entry of a ZIP archive keeps its data, read from the central
/// directory and the local headers. A package whose entries share bytes
/// expands far beyond its size; the installer refuses it before unpacking.
class VyxPackageZipLayout {
public:
    struct Entry {
        QByteArray name;
        qint64 headerOffset = 0; ///< local header
        qint64 dataEnd = 0; ///< one past the compressed data
        qint64 size = 0; ///< uncompressed size the directory declares
    };

    /// Throws StateError "Пакет обновления повреждён (zip)" for an
    /// archive it cannot read and "(пересекающиеся записи)" when two
    /// entries' headers and data overlap.
    static QList<Entry> read(QIODevice &zip);
};
