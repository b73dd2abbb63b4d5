#pragma once

#include <QSslConfiguration>
#include <QString>

/// TLS settings of every HTTPS client (catalogue clients, image cache,
/// download engine, update download, embedded browser): the system's trusted
/// certificates plus the configured extra CA certificate, with full peer
/// verification. Each client sets it on its requests itself, so none depends
/// on a process-wide default that someone else may or may not have set yet.
class TlsConfig {
public:
    /// Reads AppConfig::instance().caCertificateFile (re-read when the file changes).
    static QSslConfiguration configuration();
    /// The same for an explicit CA file (empty: system certificates only).
    static QSslConfiguration configuration(const QString &caFile);
    /// Builds configuration() on a pool thread. Reading the system's
    /// certificate store takes tens of milliseconds; started early, the
    /// first request finds it ready instead of parsing on the GUI thread.
    static void prepare();
};
