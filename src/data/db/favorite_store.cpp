/*
 * Stores and reads favourites, one row per id, through the shared statement helpers. Rows leave
 * fetchAll unconverted, and fromRow turns one into a record.
 */
#include "data/db/favorite_store.h"

#include "data/db/db_sql.h"

using namespace DbSql;

namespace {
// The order matters: insert binds its values and fromRow reads them by position, so a new or moved
// column must be changed in each of them, along with the number of placeholders.
const QString kColumns = QStringLiteral("id, title, genres, rating, poster, listId, timestamp");
} // namespace

void FavoriteStore::insert(QSqlDatabase &db, const FavoriteDto &f)
{
    // A row with the same id is replaced whole, so an absent rating or poster clears the stored
    // one.
    run(db, QStringLiteral("INSERT OR REPLACE INTO favorite (") + kColumns + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {requiredText(f.id), requiredText(f.title), requiredText(f.genres), optionalText(f.rating), optionalText(f.poster),
         f.listId, f.timestamp});
}

void FavoriteStore::remove(QSqlDatabase &db, const QString &id)
{
    run(db, QStringLiteral("DELETE FROM favorite WHERE id = ?"), {requiredText(id)});
}

std::optional<FavoriteDto> FavoriteStore::get(QSqlDatabase &db, const QString &id)
{
    const DbRows rows = fetchRows(
        db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM favorite WHERE id = ? LIMIT 1"), {requiredText(id)});
    if (rows.rows.isEmpty())
        return std::nullopt;
    return fromRow(rows.rows.first());
}

void FavoriteStore::clear(QSqlDatabase &db)
{
    run(db, QStringLiteral("DELETE FROM favorite"));
}

DbRows FavoriteStore::fetchAll(QSqlDatabase &db)
{
    return fetchRows(db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM favorite ORDER BY timestamp DESC"));
}

FavoriteDto FavoriteStore::fromRow(const QVariantList &q)
{
    // QList::value gives an invalid variant for a position past the end, so a short row does not
    // read out of bounds.
    FavoriteDto f;
    f.id = textOrEmpty(q.value(0));
    f.title = textOrEmpty(q.value(1));
    f.genres = textOrEmpty(q.value(2));
    f.rating = textOrNone(q.value(3));
    f.poster = textOrNone(q.value(4));
    f.listId = toInt(q.value(5));
    f.timestamp = toInt(q.value(6));
    return f;
}
