#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

/// A throw-away CA and a server certificate it signed, made at run time for
/// loopback TLS tests. The server certificate covers "localhost" and
/// 127.0.0.1 to 127.0.0.9.
class TestCertificates {
public:
    /// Generates the pair; throws std::runtime_error when OpenSSL fails.
    TestCertificates();

    QSslCertificate caCertificate() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_serverKey; }
    QByteArray caPem() const { return m_ca.toPem(); }

    /// Writes the CA certificate (PEM) to path; false on failure.
    bool writeCaFile(const QString &path) const;

    /// A second, unrelated CA: a certificate the client must not trust.
    static TestCertificates untrusted() { return TestCertificates(); }

private:
    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_serverKey;
};
