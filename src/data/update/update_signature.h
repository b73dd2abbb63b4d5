#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct AppConfig;

/// Ed25519 signatures of update installers. With a public key configured an
/// update is accepted only with a valid signature of the installer's bytes;
/// without one, updates go unsigned (and the log says so once).
class UpdateSignature {
public:
    /// What the configuration says about the key.
    struct TrustedKey {
        bool configured = false; ///< a key was asked for (even if it could not be read)
        QByteArray raw; ///< its 32 bytes; empty when configured but unusable
        QString problem; ///< why a configured key is unusable
    };

    static QString refusedMessage();

    /// The key of a configuration: the inline base64 key, else the key file's text.
    static TrustedKey keyFrom(const AppConfig &config);
    /// Base64 of exactly 32 bytes, else none.
    static std::optional<QByteArray> decodeKey(const QString &base64);
    /// Base64 of exactly 64 bytes, else none.
    static std::optional<QByteArray> decodeSignature(const QString &base64);

    /// The process-wide key (set at start-up from the configuration).
    static void setTrustedKey(TrustedKey key);
    static const TrustedKey &trustedKey();

    /// True when signature verifies message under the 32-byte publicKey.
    static bool verify(const QByteArray &publicKey, const uchar *message, size_t length, const QByteArray &signature);
    /// Checks a whole file against a base64 signature with the given key;
    /// throws StateError(refusedMessage()) on a missing, malformed or wrong one.
    static void checkFile(const QString &path, const std::optional<QString> &signature, const TrustedKey &key);
    /// checkFile with the process-wide key; without a configured key it
    /// accepts anything (logging once that updates are unsigned).
    static void checkFile(const QString &path, const std::optional<QString> &signature);

    /// The detached signature kept beside a downloaded installer.
    static QString signaturePathFor(const QString &installerPath);
    /// Writes the base64 signature beside the installer; throws on a failed write.
    static void writeDetached(const QString &installerPath, const QString &signature);
    /// The detached signature's text, or none when there is no such file.
    static std::optional<QString> readDetached(const QString &installerPath);
};
