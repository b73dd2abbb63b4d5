#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// Hand-made ZIP archives for the package tests, built in memory with libzip.
struct ZipFixtureEntry {
    QString name;
    QByteArray content;
    enum class Kind { File, Directory, Symlink } kind = Kind::File;
    bool executable = false;
    bool stored = false; ///< uncompressed, so tests can find and damage the bytes
};

QByteArray makeZip(const QList<ZipFixtureEntry> &entries);
