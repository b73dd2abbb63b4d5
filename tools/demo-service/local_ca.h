#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <optional>

// A throw-away certificate authority for loopback HTTPS: a CA key and
// certificate plus one server certificate signed by it. Files in a folder:
// ca.pem, ca-key.pem, server.pem, server-key.pem (all PEM).
class LocalCa {
public:
    // Creates a new CA and a server certificate for the given IP addresses
    // and DNS names (both go into subjectAltName). Keys are EC P-256.
    static std::optional<LocalCa> generate(const QStringList &ipAddresses, const QStringList &hostNames,
                                           QString *error = nullptr);

    // Reads the four files from a folder written by save().
    static std::optional<LocalCa> load(const QString &dir, QString *error = nullptr);

    // Reuses the files in dir when they load and the server certificate
    // covers every requested address and name; otherwise generates and saves.
    static std::optional<LocalCa> loadOrCreate(const QString &dir, const QStringList &ipAddresses, const QStringList &hostNames,
                                               QString *error = nullptr);

    bool save(const QString &dir, QString *error = nullptr) const;

    // Issues another server certificate from this CA (e.g. for a test server).
    // Returns {certificatePem, keyPem}.
    std::optional<std::pair<QByteArray, QByteArray>>
    issueServerCertificate(const QStringList &ipAddresses, const QStringList &hostNames, QString *error = nullptr) const;

    QByteArray caCertificatePem() const { return m_caCertPem; }
    QByteArray caKeyPem() const { return m_caKeyPem; }
    QByteArray serverCertificatePem() const { return m_serverCertPem; }
    QByteArray serverKeyPem() const { return m_serverKeyPem; }

    QSslCertificate caCertificate() const;
    QSslCertificate serverCertificate() const;
    QSslKey serverKey() const;

    // True when the server certificate names every given address and host.
    bool serverCovers(const QStringList &ipAddresses, const QStringList &hostNames) const;

    static QString caFileName() { return QStringLiteral("ca.pem"); }
    static QString caKeyFileName() { return QStringLiteral("ca-key.pem"); }
    static QString serverCertFileName() { return QStringLiteral("server.pem"); }
    static QString serverKeyFileName() { return QStringLiteral("server-key.pem"); }

private:
    QByteArray m_caCertPem;
    QByteArray m_caKeyPem;
    QByteArray m_serverCertPem;
    QByteArray m_serverKeyPem;
};
