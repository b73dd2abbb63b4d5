#pragma once

#include "core/version.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;
struct AppConfig;

/// Downloads the announced installer over HTTPS, verifies it by SHA-256 and
/// its executable header, and hands it to the package installer.
class WindowsUpdate {
public:
    using Progress = std::function<void(double)>;
    static constexpr int kMinimumVersion = AppVersion::kBuild + 1;
    static constexpr int kMaxRedirects = 5;
    /// The longest time without a byte arriving (configurable, 30 s unless set).
    static inline int inactivityTimeoutMs = 30'000;

    /// Takes the update limits and the update key from the configuration.
    static void configure(const AppConfig &config);
    /// Downloads url into a fresh "VYX-updates/release-*" temporary folder as
    /// "DAVEZ-Setup.exe" and verifies it (digest, header and, with an update
    /// key configured, the Ed25519 signature, kept beside it as ".sig");
    /// returns its path. Refusals are StateError, HTTP failures (cancellation
    /// too) UpdateHttpError; on any failure after the folder exists, the file
    /// is deleted.
    static QCoro::Task<QString> download(std::shared_ptr<CancelToken> cancelToken, std::optional<QString> sha256,
                                         Progress onProgress, QString url, std::optional<int> version,
                                         std::optional<QString> signature = std::nullopt);
    /// Accepts only https with a host and without user information.
    static QUrl validateUrl(const QString &text);
    /// The digest, trimmed, in lower case; refuses anything but 64
    /// hexadecimal digits.
    static QString validateHash(const std::optional<QString> &sha256);
    /// Completes when the file has the digest and begins as an installer of
    /// this platform ("MZ" on Windows, an ELF executable elsewhere); reads
    /// only regular files.
    static QCoro::Task<> verifyFile(QString path, std::optional<QString> sha256);
    /// Verifies again, then runs VyxPackageInstaller::installAndRelaunch.
    static QCoro::Task<> install(QString path, std::optional<QString> sha256);
    /// SHA-256 of a whole file as 64 lower-case hexadecimal digits, read as a stream.
    static QCoro::Task<QString> sha256OfFile(QString path);
};
