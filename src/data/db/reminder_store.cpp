/*
 * Keeps programme reminders in a table keyed by channel and start time; replacing, removing a
 * single reminder and dropping started ones all work on that key or its start part.
 */
#include "data/db/reminder_store.h"

#include "data/db/db_sql.h"

using namespace DbSql;

void ReminderStore::createTable(QSqlDatabase &db)
{
    // An existing table is left as it is, so a column changed here does not reach a database that
    // already has the table. The primary key is what makes insert replace a row.
    run(db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS TvReminder (channelId INTEGER NOT NULL, "
                       "channelName TEXT NOT NULL, title TEXT NOT NULL, startAt INTEGER NOT NULL, "
                       "endAt INTEGER NOT NULL, PRIMARY KEY(channelId, startAt))"));
}

void ReminderStore::insert(QSqlDatabase &db, const TvReminder &r)
{
    // A second reminder for channel 5 at start 1000 collides with the stored key, so the whole old
    // row gives way, including its title and end.
    run(db,
        QStringLiteral("INSERT OR REPLACE INTO TvReminder (channelId, channelName, title, startAt, endAt) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {r.channelId, requiredText(r.channelName), requiredText(r.title), r.start, r.end});
}

bool ReminderStore::remove(QSqlDatabase &db, qint64 channelId, qint64 start)
{
    QSqlQuery q = run(db, QStringLiteral("DELETE FROM TvReminder WHERE channelId = ? AND startAt = ?"), {channelId, start});
    // The full primary key matches at most one row, so the count is 0 or 1.
    return q.numRowsAffected() > 0;
}

QList<TvReminder> ReminderStore::all(QSqlDatabase &db)
{
    const DbRows rows = fetchRows(db,
                                  QStringLiteral("SELECT channelId, channelName, title, startAt, endAt "
                                                 "FROM TvReminder ORDER BY startAt, channelId"));
    QList<TvReminder> out;
    for (const QVariantList &row : rows.rows)
        out << TvReminder{toInt(row.value(0)), textOrEmpty(row.value(1)), textOrEmpty(row.value(2)), toInt(row.value(3)),
                          toInt(row.value(4))};
    return out;
}

int ReminderStore::removeStartedBefore(QSqlDatabase &db, qint64 now)
{
    // The comparison is strict and ignores endAt: with now = 1000 a start of 999 goes, even if
    // that programme is still running, and a start of 1000 stays.
    QSqlQuery q = run(db, QStringLiteral("DELETE FROM TvReminder WHERE startAt < ?"), {now});
    return q.numRowsAffected();
}
