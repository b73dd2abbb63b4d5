#pragma once

#include "data/db/watch_position.h"

#include <QList>
#include <QSqlDatabase>
#include <optional>

/// The WatchPosition table: one row per film, season and episode.
class WatchPositionStore {
public:
    /// Inserts or replaces the row of the position's film, season and episode.
    static void save(QSqlDatabase &db, const WatchPosition &position);
    static std::optional<WatchPosition> get(QSqlDatabase &db, const QString &collapseId, const QString &season,
                                            const QString &episode);
    /// Clears every position of the film (rows and voices stay).
    static void clearFilm(QSqlDatabase &db, const QString &collapseId);
    /// The voice of the film's latest row that has one.
    static std::optional<QString> lastVoice(QSqlDatabase &db, const QString &collapseId);
    /// Per film its latest row, when that one is unfinished; latest first.
    static QList<ContinueItem> continueRow(QSqlDatabase &db, int limit);
};
