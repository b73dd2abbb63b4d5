#pragma once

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
    static QString stagingFolder(const QString &base);
};
