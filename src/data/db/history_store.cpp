/*
 * Saves search queries and reads back the five with the highest ids; fromRow expects the two cells
 * in the order fetchRecent selects them.
 */
#include "data/db/history_store.h"

#include "data/db/db_sql.h"

using namespace DbSql;

void HistoryStore::upsert(QSqlDatabase &db, const HistoryDto &history)
{
    // Without an id the column is left out of the statement, so the table supplies the value. With
    // one, a row already holding it is replaced.
    if (history.id)
        run(db, QStringLiteral("INSERT OR REPLACE INTO HistoryDto (id, query) VALUES (?, ?)"),
            {QVariant::fromValue(*history.id), requiredText(history.query)});
    else
        run(db, QStringLiteral("INSERT OR REPLACE INTO HistoryDto (query) VALUES (?)"), {requiredText(history.query)});
}

void HistoryStore::clear(QSqlDatabase &db)
{
    run(db, QStringLiteral("DELETE FROM HistoryDto"));
}

DbRows HistoryStore::fetchRecent(QSqlDatabase &db)
{
    return fetchRows(db, QStringLiteral("SELECT id, query FROM HistoryDto ORDER BY id DESC LIMIT 5"));
}

HistoryDto HistoryStore::fromRow(const QVariantList &q)
{
    HistoryDto h;
    h.id = intOrNone(q.value(0));
    h.query = textOrEmpty(q.value(1));
    return h;
}
