#pragma once

#include "navigation/app_router.h"
#include "data/db/playlist_item_with_data.h"
#include "data/db/typed_feed.h"
#include "ui/components/screen_controller.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MainRepository;

/// The stored watch links with their films, from the database feed: a row
/// plays its address, or opens its film.
class PlaylistViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    /// Each row as {id (-1 for none), title, detail, poster, rating, watched}.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    explicit PlaylistViewModel(QObject *parent = nullptr);
    explicit PlaylistViewModel(MainRepository *repository, QObject *parent = nullptr);
    ~PlaylistViewModel() override;

    Q_INVOKABLE void start();
    const QList<PlaylistItemWithData> &rows() const { return m_rows; }
    QVariantList items() const;

    /// "С" + season, "Э" + episode and the voice, those present, joined by " · ".
    static QString detailLine(const PlaylistItem &item);

    /// Plays the row's address through the router.
    Q_INVOKABLE void play(int index, AppRouter *router);
    /// Opens the row's film through the router.
    Q_INVOKABLE void openFilm(int index, AppRouter *router);
    /// Deletes the entry with that identifier (the row's "id"); -1 does nothing.
    Q_INVOKABLE void remove(qint64 id);
    /// Deletes every entry and the stored order.
    Q_INVOKABLE void clear();

signals:
    void itemsChanged();

private:
    std::unique_ptr<TypedFeed<PlaylistItemWithData>> m_feed;
    QList<PlaylistItemWithData> m_rows;
};
