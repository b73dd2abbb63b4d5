/*
 * Static access to the favorite table: fetchAll hands out raw DbRows, which fromRow turns into
 * records row by row, while get returns a finished record or nothing.
 */
#pragma once

#include "data/db/db_rows.h"
#include "data/dto/favorite_dto.h"

#include <QSqlDatabase>
#include <optional>

/// The favorite table: the user's bookmarks.
class FavoriteStore {
public:
    static void insert(QSqlDatabase &db, const FavoriteDto &favorite);
    static void remove(QSqlDatabase &db, const QString &id);
    static std::optional<FavoriteDto> get(QSqlDatabase &db, const QString &id);
    static void clear(QSqlDatabase &db);
    /// Every favourite, newest first.
    static DbRows fetchAll(QSqlDatabase &db);
    static FavoriteDto fromRow(const QVariantList &row);
};
