#pragma once

#include "data/db/db_rows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QSqlError;

/// The statement runner and value conversions every table's store shares.
/// Each function throws DatabaseError when its statement fails.
namespace DbSql {

/// SQLite's own message when it gave one, else the driver's.
QString describe(const QSqlError &error);
/// Runs a statement with bound values.
QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
/// Every row of the statement's result, as the driver gives it.
DbRows fetchRows(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
/// Runs work in one transaction: committed when it returns, rolled back when it throws.
void inTransaction(QSqlDatabase &db, const std::function<void()> &work);

QStringList columnNames(const QSqlRecord &record);

/// A NULL text value.
QVariant nullText();
/// A null QString binds as NULL; NOT NULL text columns need the empty text.
QVariant requiredText(const QString &s);
QVariant optionalText(const std::optional<QString> &s);
QString textOrEmpty(const QVariant &v);
std::optional<QString> textOrNone(const QVariant &v);
/// NULL -> 0; integer -> itself; other number -> truncated; else its text as an integer, 0 when not one.
qint64 toInt(const QVariant &value);
std::optional<qint64> intOrNone(const QVariant &v);

} // namespace DbSql
