#pragma once

#include <QObject>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// Network images for the whole UI. The engine's image loader gets its
/// network managers from here: each with a disk cache in the data
/// directory and trusting the configured CA like every client of ours.
/// QML passes poster addresses through `ImageCache.source(address)`.
class ImageCache : public QObject, public QQmlNetworkAccessManagerFactory {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ImageCache *create(QQmlEngine *engine, QJSEngine *);
    static ImageCache *instance();
    /// Installs the factory on an engine; create() does it on first use.
    static void install(QQmlEngine *engine);

    /// The address an Image may load; empty for no or a non-web address,
    /// so the poster keeps its plain fill.
    Q_INVOKABLE QUrl source(const QString &address) const;

    QNetworkAccessManager *create(QObject *parent) override;
    /// "<data dir>/image_cache", or a temporary folder when it cannot be made.
    static QString cacheDirectory();

private:
    ImageCache() = default;
};
