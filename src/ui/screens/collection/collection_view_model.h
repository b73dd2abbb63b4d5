/*
 * Holds the state of one collection page: identifier, films, error text and loading flag. The
 * identifier must be in place before start(), which loads once only; changed() then covers all
 * results together.
 */
#pragma once

#include "navigation/app_router.h"
#include "data/dto/movie_dto.h"
#include "ui/components/screen_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MainRepository;

/// The films of one collection. A negative identifier (the route's value
/// was not a number) is refused without asking the service.
class CollectionViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 collectionId READ collectionId WRITE setCollectionId NOTIFY sharedChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// "" when there is no error.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
public:
    explicit CollectionViewModel(QObject *parent = nullptr);
    CollectionViewModel(MainRepository *repository, qint64 collectionId, QObject *parent = nullptr);

    QCoro::Task<void> load();
    Q_INVOKABLE void start();

    qint64 collectionId() const { return m_id; }
    void setCollectionId(qint64 id);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    const QList<MovieDto> &movies() const { return m_movies; }
    QVariantList items() const;
    Q_INVOKABLE void openFilm(int index, AppRouter *router);

signals:
    void changed();

private:
    // Negative until set, so a load without an identifier ends in the error text.
    qint64 m_id = -1;
    QList<MovieDto> m_movies;
    QString m_error;
    // True from construction, so the view shows loading even before start() is called.
    bool m_loading = true;
    // Set by the first start() and never cleared; calling load() directly bypasses it.
    bool m_started = false;
};
