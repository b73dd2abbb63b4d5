#pragma once

#include "navigation/app_router.h"
#include "data/db/typed_feed.h"
#include "data/dto/movie_dto.h"
#include "ui/components/screen_controller.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MainRepository;

/// The films the user watched, newest first, following the database feed;
/// a failing read shows as an error until the next list arrives.
class HistoryViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    /// "" when there is no error.
    Q_PROPERTY(QString error READ error NOTIFY itemsChanged)
public:
    explicit HistoryViewModel(QObject *parent = nullptr);
    explicit HistoryViewModel(MainRepository *repository, QObject *parent = nullptr);
    ~HistoryViewModel() override;

    /// Starts (or restarts) following the watched films.
    Q_INVOKABLE void bind();

    const QList<MovieDto> &movies() const { return m_movies; }
    QVariantList items() const;
    QString error() const { return m_error; }

    /// Forgets every viewing and watched episode; the list empties at once.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void openFilm(int index, AppRouter *router);

signals:
    void itemsChanged();

private:
    std::unique_ptr<TypedFeed<MovieDto>> m_feed;
    QList<MovieDto> m_movies;
    QString m_error;
};
