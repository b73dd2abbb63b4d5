/*
 * Records which episodes of a film were watched. Season and episode are trimmed before both the
 * lookup and the insert, so " 2 " and "2" count as the same episode.
 */
#include "data/db/watched_part_store.h"

#include "data/db/db_sql.h"

#include <QSqlQuery>

using namespace DbSql;

void WatchedPartStore::addOnce(QSqlDatabase &db, const QString &movieId, const QString &season, const QString &episode)
{
    const QString s = season.trimmed();
    const QString e = episode.trimmed();
    QSqlQuery found = run(db,
                          QStringLiteral("SELECT id FROM WatchedPart WHERE movieId = ? AND season = ? "
                                         "AND episode = ? LIMIT 1"),
                          {requiredText(movieId), requiredText(s), requiredText(e)});
    const bool exists = found.next();
    // Ends the SELECT before the table is written, so that no open read is left on this
    // connection; the answer is already held in exists.
    found.finish();
    if (!exists)
        run(db, QStringLiteral("INSERT INTO WatchedPart (movieId, season, episode) VALUES (?, ?, ?)"),
            {requiredText(movieId), requiredText(s), requiredText(e)});
}

void WatchedPartStore::clear(QSqlDatabase &db)
{
    run(db, QStringLiteral("DELETE FROM WatchedPart"));
}

DbRows WatchedPartStore::fetchForMovie(QSqlDatabase &db, const QString &movieId)
{
    return fetchRows(db, QStringLiteral("SELECT id, movieId, season, episode FROM WatchedPart WHERE movieId = ?"),
                     {requiredText(movieId)});
}

// Reads cells by position, in the order fetchForMovie selects them. Unlike in a playlist entry,
// season and episode are plain texts here, not optional ones.
WatchedPart WatchedPartStore::fromRow(const QVariantList &q)
{
    WatchedPart w;
    w.id = intOrNone(q.value(0));
    w.movieId = textOrEmpty(q.value(1));
    w.season = textOrEmpty(q.value(2));
    w.episode = textOrEmpty(q.value(3));
    return w;
}
