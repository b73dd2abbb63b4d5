/*
 * Reads and writes notification rows through one column list shared by the insert and both
 * selects, so the positions used to bind a record are also the positions used to read it back.
 */
#include "data/db/notification_store.h"

#include "data/db/db_sql.h"

using namespace DbSql;

namespace {
// The order is a contract: toRow binds and fromRow reads by position, and insertStatement has five
// placeholders, so a column added here needs a change in all three.
const QString kColumns = QStringLiteral("id, title, genres, rating, poster");

QString insertStatement()
{
    return QStringLiteral("INSERT OR REPLACE INTO notification (") + kColumns + QStringLiteral(") VALUES (?, ?, ?, ?, ?)");
}

QVariantList toRow(const NotificationDto &n)
{
    return {requiredText(n.id), requiredText(n.title), requiredText(n.genres), optionalText(n.rating), optionalText(n.poster)};
}
} // namespace

void NotificationStore::insert(QSqlDatabase &db, const NotificationDto &notification)
{
    run(db, insertStatement(), toRow(notification));
}

void NotificationStore::insertAll(QSqlDatabase &db, const QList<NotificationDto> &list)
{
    inTransaction(db, [&] {
        // The statement text is the same for each entry, so it is built once; an empty list runs
        // no insert.
        const QString sql = insertStatement();
        for (const NotificationDto &n : list)
            run(db, sql, toRow(n));
    });
}

void NotificationStore::remove(QSqlDatabase &db, const QString &id)
{
    run(db, QStringLiteral("DELETE FROM notification WHERE id = ?"), {requiredText(id)});
}

std::optional<NotificationDto> NotificationStore::get(QSqlDatabase &db, const QString &id)
{
    const DbRows rows = fetchRows(
        db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM notification WHERE id = ? LIMIT 1"), {requiredText(id)});
    if (rows.rows.isEmpty())
        return std::nullopt;
    return fromRow(rows.rows.first());
}

DbRows NotificationStore::fetchAll(QSqlDatabase &db)
{
    return fetchRows(db, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM notification"));
}

// Expects the values in kColumns order, which rows from fetchAll already have.
NotificationDto NotificationStore::fromRow(const QVariantList &q)
{
    NotificationDto n;
    n.id = textOrEmpty(q.value(0));
    n.title = textOrEmpty(q.value(1));
    n.genres = textOrEmpty(q.value(2));
    n.rating = textOrNone(q.value(3));
    n.poster = textOrNone(q.value(4));
    return n;
}
