/*
 * Supplies the QML engine with network managers that share one TLS setup, redirect rule and
 * caching policy. install() registers the singleton as the engine's factory, and the engine then
 * calls create(QObject *) whenever it needs a manager. Install it before the engine makes its
 * first request, since managers that already exist are not replaced. source() stands apart from
 * this and only filters addresses.
 */
#include "ui/components/image_cache.h"

#include "core/app_paths.h"
#include "core/tls_config.h"

#include <QAtomicInt>
#include <QDir>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcImageCache, "vyx.imagecache")

namespace {
constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;

class CachingNetworkAccessManager : public QNetworkAccessManager {
public:
    explicit CachingNetworkAccessManager(QObject *parent) : QNetworkAccessManager(parent)
    {
        // Redirects are followed, except from https down to http.
        setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        QNetworkRequest request(original);
        request.setSslConfiguration(TlsConfig::configuration());
        // A stored copy is used even when it has expired; the network is asked only when there is
        // none.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};
} // namespace

ImageCache *ImageCache::instance()
{
    static ImageCache *cache = new ImageCache();
    return cache;
}

void ImageCache::install(QQmlEngine *engine)
{
    // An engine that already has a factory keeps it, so repeated calls change nothing.
    if (engine && !engine->networkAccessManagerFactory())
        engine->setNetworkAccessManagerFactory(instance());
}

ImageCache *ImageCache::create(QQmlEngine *engine, QJSEngine *)
{
    install(engine);
    ImageCache *cache = instance();
    QJSEngine::setObjectOwnership(cache, QJSEngine::CppOwnership);
    return cache;
}

QUrl ImageCache::source(const QString &address) const
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    return url;
}

QString ImageCache::cacheDirectory()
{
    try {
        return QDir(AppPaths::root()).filePath(QStringLiteral("image_cache"));
    } catch (const std::exception &e) {
        qCWarning(lcImageCache).noquote() << "ImageCache: data directory unavailable: " + QString::fromUtf8(e.what());
        return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("vyx-image-cache"));
    }
}

QNetworkAccessManager *ImageCache::create(QObject *parent)
{
    // Called once per loader thread; a disk cache folder must not be shared
    // by two managers, so each gets its own.
    static QAtomicInt counter;
    // Atomic because loader threads may call at the same time. It returns the old value: the first
    // manager uses "/0", the second "/1", and a new run starts at "/0" again and finds the earlier
    // files.
    const int n = counter.fetchAndAddOrdered(1);
    auto *manager = new CachingNetworkAccessManager(parent);
    auto *disk = new QNetworkDiskCache(manager);
    disk->setCacheDirectory(cacheDirectory() + (n ? QStringLiteral("/%1").arg(n) : QStringLiteral("/0")));
    // The limit holds per folder, so three managers may keep up to 600 MiB together.
    disk->setMaximumCacheSize(kDiskCacheBytes);
    manager->setCache(disk);
    return manager;
}
