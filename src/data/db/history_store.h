#pragma once

#include "data/db/db_rows.h"
#include "data/dto/history_dto.h"

#include <QSqlDatabase>

/// The HistoryDto table: the search history.
class HistoryStore {
public:
    static void upsert(QSqlDatabase &db, const HistoryDto &history);
    static void clear(QSqlDatabase &db);
    /// The five latest searches, newest first.
    static DbRows fetchRecent(QSqlDatabase &db);
    static HistoryDto fromRow(const QVariantList &row);
};
