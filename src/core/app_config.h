#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

/// Raised when the configuration file is missing or malformed; the message
/// names the file and, where it applies, the field.
class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(const QString &message) : std::runtime_error(message.toStdString()) { }
};

/// The deployment's configuration values: hosts, token and addresses of the
/// outside services. Read once from one JSON file (see config/README.md).
struct AppConfig {
    QString catalogueHost;
    int servicePort = 443;
    QString apiToken;
    QString franchiseHost;
    QString playerPagesHost;
    QStringList downloadHostFragments;
    QString hlsJsUrl;
    QString downloadOfferRoot;
    QString epgHost;
    QString epgBaseUrl;
    QString faqUrl;
    QString supportEmail;
    QString caCertificateFile; ///< absolute path, or empty
    int transferInactivitySeconds = 30; ///< downloads and updates end after this long without a byte
    qint64 updateMaxUnpackedMiB = 2048; ///< most an update package may unpack to
    /// Ed25519 public key (base64 of 32 bytes) that update installers must be
    /// signed with; empty with no key file means updates are not signed.
    QString updatePublicKey;
    QString updatePublicKeyFile; ///< absolute path of a file holding that key, or empty

    /// "host" or "host:port" when the port is not 443.
    QString authority(const QString &host) const;
    /// "https://<catalogue host>[:port]/api-vyx/".
    QString serviceBaseUrl() const;

    /// Parses a configuration file; throws ConfigError.
    static AppConfig load(const QString &path);
    /// Parses configuration text; relative paths resolve against baseDir.
    static AppConfig parse(const QByteArray &json, const QString &fileName, const QString &baseDir);
    /// The file named by VYX_CONFIG, else the default file of this build.
    static QString defaultPath();
    /// The configuration compiled into the client (it points at the local
    /// demo service); relative paths resolve against installedDataDir().
    static AppConfig builtIn();
    /// Where an installed copy keeps its data files: <bin>/../share/vyx.
    static QString installedDataDir();

    /// The process-wide configuration. On first use, unless set() was called
    /// before: the file named by VYX_CONFIG (which must exist), else this
    /// build's default file when present, else the built-in configuration.
    static const AppConfig &instance();
    static void set(const AppConfig &config);
};
