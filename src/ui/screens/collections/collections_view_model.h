/*
 * Keeps the collections with a loading flag and passes a chosen one to the router. One signal,
 * changed(), reports both the list and the end of loading.
 */
#pragma once

#include "navigation/app_router.h"
#include "data/dto/collection_overview.h"
#include "ui/components/screen_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MainRepository;

/// The service's curated collections, loaded once when the screen opens.
class CollectionsViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// Each collection as {id, title, poster}.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
public:
    explicit CollectionsViewModel(QObject *parent = nullptr);
    explicit CollectionsViewModel(MainRepository *repository, QObject *parent = nullptr);

    QCoro::Task<void> load();
    Q_INVOKABLE void start();

    bool loading() const { return m_loading; }
    // Refers to the member itself; a later load() replaces its contents.
    const QList<CollectionOverview> &collections() const { return m_collections; }
    QVariantList items() const;
    Q_INVOKABLE void openCollection(int index, AppRouter *router);

signals:
    void changed();

private:
    QList<CollectionOverview> m_collections;
    // Starts true, so an empty list before the first answer is not taken for a finished load.
    bool m_loading = true;
    bool m_started = false;
};
