#pragma once

#include "core/version.h"

#include <QByteArray>
#include <QString>

// An update package: an executable stub, a ZIP with the application files, a
// stamp text and the fixed trailer, built in memory. The Windows package has
// a stub starting with "MZ" and "vyx.exe"; the Linux one an ELF stub, the
// program "vyx" and, when it can be found, the real update helper.
class UpdatePackage {
public:
    static constexpr int kCurrentBuild = AppVersion::kBuild;
    static constexpr int kNewerBuild = 20600;

    enum class Platform { Windows, Linux };

    // Empty with a message on failure.
    static QByteArray build(int buildNumber, QString *error);
    static QByteArray build(int buildNumber, Platform platform, QString *error);
    // The platform the pcversion/ request names in its "Platform" header;
    // Windows when it names none.
    static Platform platformOf(const QByteArray &header);
    // "" for Windows, "-linux" for Linux: part of the package's addresses.
    static QString suffix(Platform platform);
    // The smallest x86-64 Linux program: it exits with status 0.
    static QByteArray elfStub();
    static QString stampFor(int buildNumber);
    static QByteArray sha256Hex(const QByteArray &bytes);
};
