#pragma once

#include "data/db/db_rows.h"
#include "data/dto/notification_dto.h"

#include <QList>
#include <QSqlDatabase>
#include <optional>

/// The notification table: the films the user subscribed to.
class NotificationStore {
public:
    static void insert(QSqlDatabase &db, const NotificationDto &notification);
    /// Inserts every entry in one transaction.
    static void insertAll(QSqlDatabase &db, const QList<NotificationDto> &list);
    static void remove(QSqlDatabase &db, const QString &id);
    static std::optional<NotificationDto> get(QSqlDatabase &db, const QString &id);
    static DbRows fetchAll(QSqlDatabase &db);
    static NotificationDto fromRow(const QVariantList &row);
};
