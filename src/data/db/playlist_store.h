#pragma once

#include "data/db/db_rows.h"
#include "data/db/playlist_item_with_data.h"
#include "data/dto/playlist_item.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <optional>

/// The PlaylistItem table, alone and joined with its film and watched episode.
class PlaylistStore {
public:
    /// Adds the entry unless one with the same film, address, season, episode
    /// and voice exists; true when a row was added. Throws DatabaseError when
    /// the film is not cached.
    static bool insertIfMissing(QSqlDatabase &db, const PlaylistItem &item);
    static void remove(QSqlDatabase &db, qint64 id);
    static void clear(QSqlDatabase &db);
    static DbRows fetchAll(QSqlDatabase &db);
    static DbRows fetchWithData(QSqlDatabase &db);
    /// The entry whose columns start at first.
    static PlaylistItem fromRow(const QVariantList &row, int first = 0);
    /// The reader of fetchWithData's rows; an entry without a cached film is not listed.
    static std::function<std::optional<PlaylistItemWithData>(const QVariantList &)> withDataReader(const QStringList &columns);
};
