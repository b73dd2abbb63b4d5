/*
 * Remembers where viewing stopped, with one row per film, season and episode, and derives the
 * continue row and the last used voice from those rows. Finishing or clearing sets the position to
 * 0 instead of deleting, so the voice survives. "Latest" means the highest updated value, with the
 * higher rowid winning a tie, and both derived queries use that same rule.
 */
#include "data/db/watch_position_store.h"

#include "data/db/db_sql.h"

#include <QSqlQuery>

using namespace DbSql;

namespace {

// Reads seven neighbouring columns from first on, in kColumns order; the query must already stand
// on a row.
WatchPosition fromQuery(const QSqlQuery &q, int first)
{
    WatchPosition p;
    p.collapseId = textOrEmpty(q.value(first));
    p.season = textOrEmpty(q.value(first + 1));
    p.episode = textOrEmpty(q.value(first + 2));
    p.voice = textOrNone(q.value(first + 3));
    p.position = q.value(first + 4).toDouble();
    p.duration = q.value(first + 5).toDouble();
    p.updated = toInt(q.value(first + 6));
    return p;
}

// The w. prefix obliges each query using this list to alias WatchPosition as w.
const QString kColumns = QStringLiteral("w.collapseId, w.season, w.episode, w.voice, w.position, w.duration, w.updated");

} // namespace

void WatchPositionStore::save(QSqlDatabase &db, const WatchPosition &p)
{
    // A conflict updates the row in place, so it keeps its rowid, which breaks ties between equal
    // updated values. The voice is overwritten too: saving a position without one erases the
    // stored voice of that episode.
    run(db,
        QStringLiteral("INSERT INTO WatchPosition (collapseId, season, episode, voice, position, duration, updated) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(collapseId, season, episode) DO UPDATE SET "
                       "voice = excluded.voice, position = excluded.position, duration = excluded.duration, "
                       "updated = excluded.updated"),
        {requiredText(p.collapseId), requiredText(p.season), requiredText(p.episode), optionalText(p.voice), p.position,
         p.duration, p.updated});
}

std::optional<WatchPosition> WatchPositionStore::get(QSqlDatabase &db, const QString &collapseId, const QString &season,
                                                     const QString &episode)
{
    QSqlQuery q = run(db,
                      QStringLiteral("SELECT ") + kColumns
                          + QStringLiteral(" FROM WatchPosition w WHERE w.collapseId = ? AND w.season = ? "
                                           "AND w.episode = ?"),
                      {requiredText(collapseId), requiredText(season), requiredText(episode)});
    if (!q.next())
        return std::nullopt;
    return fromQuery(q, 0);
}

void WatchPositionStore::clearFilm(QSqlDatabase &db, const QString &collapseId)
{
    // The updated value is left alone, so the order of the film's rows does not change for
    // lastVoice. Since each row drops to 0, no older episode can take the film's place in the
    // continue row.
    run(db, QStringLiteral("UPDATE WatchPosition SET position = 0 WHERE collapseId = ?"), {requiredText(collapseId)});
}

std::optional<QString> WatchPositionStore::lastVoice(QSqlDatabase &db, const QString &collapseId)
{
    // Rows without a voice are skipped before sorting: with voice A at updated 100 and no voice at
    // 200, the result is A.
    QSqlQuery q = run(db,
                      QStringLiteral("SELECT voice FROM WatchPosition WHERE collapseId = ? AND voice IS NOT NULL "
                                     "AND voice != '' ORDER BY updated DESC, rowid DESC LIMIT 1"),
                      {requiredText(collapseId)});
    if (!q.next())
        return std::nullopt;
    return textOrNone(q.value(0));
}

// Take episode 1 at position 300, updated 100, and episode 2 at position 0, updated 200. Episode 1
// fails NOT EXISTS because episode 2 is newer, and episode 2 fails position > 0, so the film is
// left out. The inner select with LIMIT 1 picks a single cached film per collapseId; joining on
// collapseId directly would repeat the item when several films share it.
QList<ContinueItem> WatchPositionStore::continueRow(QSqlDatabase &db, int limit)
{
    // A film whose latest episode was finished is not offered again through an older one.
    QSqlQuery q = run(db,
                      QStringLiteral("SELECT ") + kColumns
                          + QStringLiteral(", m.id, m.title, m.poster FROM WatchPosition w "
                                           "LEFT JOIN MovieDto m ON m.id = (SELECT id FROM MovieDto "
                                           "WHERE collapseId = w.collapseId LIMIT 1) "
                                           "WHERE w.position > 0 AND NOT EXISTS (SELECT 1 FROM WatchPosition n "
                                           "WHERE n.collapseId = w.collapseId AND (n.updated > w.updated "
                                           "OR (n.updated = w.updated AND n.rowid > w.rowid))) "
                                           "ORDER BY w.updated DESC, w.rowid DESC LIMIT ?"),
                      {limit});
    QList<ContinueItem> out;
    while (q.next()) {
        ContinueItem item;
        item.at = fromQuery(q, 0);
        // Columns 0 to 6 belong to fromQuery, so the film's start at 7. They are NULL when the
        // film is not cached, and the item is still returned.
        item.movieId = textOrEmpty(q.value(7));
        item.title = textOrEmpty(q.value(8));
        item.poster = textOrNone(q.value(9));
        out.append(item);
    }
    return out;
}
