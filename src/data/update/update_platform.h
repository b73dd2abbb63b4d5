#pragma once

#include <QByteArray>
#include <QString>

/// Platform names and folders of the self-update: the program and helper
/// file names and the base folder that holds runtime, staging and log.
class UpdatePlatform {
public:
    /// "vyx.exe" on Windows, "vyx" elsewhere.
    static QString programFileName();
    /// "VYXApplyUpdate.exe" on Windows, "VYXApplyUpdate" elsewhere.
    static QString helperFileName();
    /// "<LOCALAPPDATA>/VYX". Without LOCALAPPDATA: an StateError
    /// "LOCALAPPDATA is not set" on Windows; elsewhere the data directory.
    static QString baseFolder();
    static QString runtimeFolder(const QString &base);
    /// The first bytes of an installer stub for this platform: "MZ" (a
    /// Windows executable) on Windows, "\x7fELF" elsewhere.
    static QByteArray installerMagic();
    /// The refusal of a downloaded file without that start.
    static QString installerFormatError();
    /// Whether the program in this folder may replace itself: not a copy
    /// that a system package manager owns (under /usr) or that the user
    /// cannot write.
    static bool selfUpdateAllowed(const QString &programFolder);
    static QString stagingFolder(const QString &base);
};
