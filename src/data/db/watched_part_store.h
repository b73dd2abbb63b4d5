#pragma once

#include "data/db/db_rows.h"
#include "data/dto/watched_part.h"

#include <QSqlDatabase>
#include <QString>

/// The WatchedPart table: the episodes watched of each film.
class WatchedPartStore {
public:
    /// Records the episode (trimmed) once.
    static void addOnce(QSqlDatabase &db, const QString &movieId, const QString &season, const QString &episode);
    static void clear(QSqlDatabase &db);
    static DbRows fetchForMovie(QSqlDatabase &db, const QString &movieId);
    static WatchedPart fromRow(const QVariantList &row);
};
