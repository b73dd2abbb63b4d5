/*
 * Builds TLS settings from the system defaults plus an optional PEM file, with the peer always
 * verified, and keeps the latest result in one static slot. The form without arguments takes its
 * path from AppConfig and hands it to the other.
 */
#include "data/api/tls_config.h"

#include "app/app_config.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSslCertificate>

Q_LOGGING_CATEGORY(lcTls, "vyx.tls")

namespace {
struct Cached {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QSslConfiguration config;
    bool valid = false;
};
} // namespace

QSslConfiguration TlsConfig::configuration()
{
    return configuration(AppConfig::instance().caCertificateFile);
}

QSslConfiguration TlsConfig::configuration(const QString &caFile)
{
    static Cached cache;
    const QFileInfo info(caFile);
    const QDateTime modified = caFile.isEmpty() ? QDateTime() : info.lastModified();
    const qint64 size = caFile.isEmpty() ? -1 : info.size();
    // A changed path, time or size forces a new read. A file that yields no certificate is cached
    // too, so its warning is not repeated until one of them changes.
    if (cache.valid && cache.path == caFile && cache.modified == modified && cache.size == size)
        return cache.config;

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Never relaxed: a certificate that does not verify fails the request.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            qCWarning(lcTls).noquote() << "TlsConfig: no CA certificate read from " + caFile;
        else
            config.addCaCertificates(extra);
    }
    cache = Cached{caFile, modified, size, config, true};
    return config;
}
