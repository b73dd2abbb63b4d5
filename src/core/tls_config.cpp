#include "core/tls_config.h"

#include "core/app_config.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSslCertificate>
#include <QThreadPool>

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

void TlsConfig::prepare()
{
    const QString caFile = AppConfig::instance().caCertificateFile;
    QThreadPool::globalInstance()->start([caFile] { configuration(caFile); });
}

QSslConfiguration TlsConfig::configuration(const QString &caFile)
{
    // Download transfers ask from worker threads too.
    static QMutex mutex;
    static Cached cache;
    QMutexLocker lock(&mutex);
    const QFileInfo info(caFile);
    const QDateTime modified = caFile.isEmpty() ? QDateTime() : info.lastModified();
    const qint64 size = caFile.isEmpty() ? -1 : info.size();
    if (cache.valid && cache.path == caFile && cache.modified == modified && cache.size == size)
        return cache.config;

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Never relaxed: a certificate that does not verify fails the request.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The authorities are named here in full rather than taken from the
    // process default, which the embedded browser replaces.
    // The system store names most authorities twice (the bundle and a file
    // each); every new connection loads the whole list, so each goes in once.
    QList<QSslCertificate> authorities;
    QSet<QByteArray> seen;
    for (const QSslCertificate &c : QSslConfiguration::systemCaCertificates()) {
        const QByteArray digest = c.digest(QCryptographicHash::Sha256);
        if (!seen.contains(digest)) {
            seen.insert(digest);
            authorities.append(c);
        }
    }
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            qCWarning(lcTls).noquote() << "TlsConfig: no CA certificate read from " + caFile;
        else
            authorities += extra;
    }
    config.setCaCertificates(authorities);
    cache = Cached{caFile, modified, size, config, true};
    return config;
}
