/*
 * Stores playlist entries and reads them back, either plain or joined with the cached film and a
 * watched episode. The joined query renames the entry's columns with a p_ prefix, because the
 * film's columns arrive through m.* under their own names, id among them. Column positions are
 * looked up once per result, and the function built from them then turns single rows into records.
 */
#include "data/db/playlist_store.h"

#include "data/db/db_sql.h"
#include "data/db/movie_store.h"

#include <QSqlQuery>

using namespace DbSql;

bool PlaylistStore::insertIfMissing(QSqlDatabase &db, const PlaylistItem &item)
{
    // One statement: the check and the insert cannot be split by another writer.
    const QVariantList values{requiredText(item.movieId), requiredText(item.url), optionalText(item.season),
                              optionalText(item.episode), optionalText(item.voice)};
    // The five values are bound twice: first as the new row, then in the duplicate check. Season,
    // episode and voice are compared with IS because = gives NULL when both sides are NULL; an
    // entry without a season would then not match its stored twin and would be added again.
    QSqlQuery q = run(db,
                      QStringLiteral("INSERT INTO PlaylistItem (movieId, url, season, episode, voice) "
                                     "SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM PlaylistItem "
                                     "WHERE movieId = ? AND url = ? AND season IS ? AND episode IS ? AND voice IS ?)"),
                      values + values);
    // The insert adds one row or none, so 0 means the entry was already there.
    return q.numRowsAffected() > 0;
}

void PlaylistStore::remove(QSqlDatabase &db, qint64 id)
{
    run(db, QStringLiteral("DELETE FROM PlaylistItem WHERE id = ?"), {QVariant::fromValue(id)});
}

void PlaylistStore::clear(QSqlDatabase &db)
{
    run(db, QStringLiteral("DELETE FROM PlaylistItem"));
}

DbRows PlaylistStore::fetchAll(QSqlDatabase &db)
{
    return fetchRows(db, QStringLiteral("SELECT id, movieId, url, season, episode, voice FROM PlaylistItem"));
}

DbRows PlaylistStore::fetchWithData(QSqlDatabase &db)
{
    // Both joins are LEFT, so an entry with no film or no watched episode still yields a row, with
    // NULL in those columns. The result has one row per matching WatchedPart row.
    return fetchRows(db,
                     QStringLiteral("SELECT p.id AS p_id, p.movieId AS p_movieId, p.url AS p_url, p.season AS p_season, "
                                    "p.episode AS p_episode, p.voice AS p_voice, m.*, wp.id AS watchedPartId "
                                    "FROM PlaylistItem p "
                                    "LEFT JOIN MovieDto m ON p.movieId = m.id "
                                    "LEFT JOIN WatchedPart wp ON p.movieId IS wp.movieId "
                                    "AND (p.season IS wp.season OR (p.season IS NULL AND wp.season IS NULL)) "
                                    "AND (p.episode IS wp.episode OR (p.episode IS NULL AND wp.episode IS NULL))"));
}

// Reads six neighbouring columns in the order used by both selects: id, movieId, url, season,
// episode, voice. With first = 3 the url comes from column 5.
PlaylistItem PlaylistStore::fromRow(const QVariantList &q, int first)
{
    PlaylistItem p;
    p.id = intOrNone(q.value(first));
    p.movieId = textOrEmpty(q.value(first + 1));
    p.url = textOrEmpty(q.value(first + 2));
    p.season = textOrNone(q.value(first + 3));
    p.episode = textOrNone(q.value(first + 4));
    p.voice = textOrNone(q.value(first + 5));
    return p;
}

std::function<std::optional<PlaylistItemWithData>(const QVariantList &)> PlaylistStore::withDataReader(const QStringList &columns)
{
    const MovieStore::Indexes idx = MovieStore::indexes(columns);
    const int first = int(columns.indexOf(QStringLiteral("p_id")));
    const int watched = int(columns.indexOf(QStringLiteral("watchedPartId")));
    // The positions are captured by value because the returned function outlives this call.
    return [idx, first, watched](const QVariantList &row) -> std::optional<PlaylistItemWithData> {
        const QVariant filmId = row.value(idx[0]);
        // No cached film for this entry: it is not listed.
        if (filmId.isNull() || filmId.toString().isEmpty())
            return std::nullopt;
        return PlaylistItemWithData{fromRow(row, first), MovieStore::fromRow(row, idx), intOrNone(row.value(watched))};
    };
}
