#pragma once

#include "data/db/tv_reminder.h"

#include <QList>
#include <QSqlDatabase>

/// The TvReminder table: one row per channel and programme start.
class ReminderStore {
public:
    /// The table of schema version 6; also part of a new file.
    static void createTable(QSqlDatabase &db);
    /// Inserts, replacing the reminder of the same channel and start.
    static void insert(QSqlDatabase &db, const TvReminder &reminder);
    /// True when a row was removed.
    static bool remove(QSqlDatabase &db, qint64 channelId, qint64 start);
    /// All reminders, earliest start first.
    static QList<TvReminder> all(QSqlDatabase &db);
    /// Removes the reminders whose programme started before now; their count.
    static int removeStartedBefore(QSqlDatabase &db, qint64 now);
};
