#pragma once

#include <QSslConfiguration>
#include <QString>

/// TLS settings of every client: the system's trusted certificates plus the
/// configured extra CA certificate, with full peer verification.
class TlsConfig {
public:
    /// Reads AppConfig::instance().caCertificateFile (re-read when the file changes).
    static QSslConfiguration configuration();
    /// The same for an explicit CA file (empty: system certificates only).
    static QSslConfiguration configuration(const QString &caFile);
};
