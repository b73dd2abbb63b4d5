#pragma once

#include <QString>

/// The per-user data directory (`<LOCALAPPDATA>/VYX`) and its entries.
/// Resolved once per run; a failed resolution is not remembered.
class AppPaths {
public:
    /// The data directory, created and (once) filled from legacy locations.
    /// Throws std::runtime_error when it cannot be created.
    static QString root();
    static QString databaseFile();
    /// "<root>/webview", created when absent.
    static QString webviewUserData();
    static QString downloadsRegistryFile();

    /// Copies a settings file left by an earlier installation into
    /// applicationSupportDirectory unless one is there already. Throws on failure.
    static void migrateWindowsPreferences(const QString &applicationSupportDirectory);

    /// Sets the organisation and application names that name the support
    /// directory ("vyx/vyx-desktop"); every program of ours calls it first.
    static void applyApplicationIdentity();
    /// The platform's application support directory (settings store's home).
    static QString applicationSupportDirectory();
    /// File name of the settings store's file inside the support directory.
    static QString settingsFileName();

    /// Forgets the resolved directory (tests only).
    static void resetForTests();

private:
    static void migrateLegacyIfNeeded(const QString &dataDir);
};
