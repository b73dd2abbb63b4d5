/*
 * Runs statements and converts between SQLite values and Qt or optional types. run() turns a
 * failed prepare or execution into a DatabaseError, fetchRows() builds on it to copy out a whole
 * result, and inTransaction() groups such calls so that a throw undoes them together. The
 * conversion helpers differ mainly in how they treat NULL: as absent, as empty text or as zero.
 */
#include "data/db/db_sql.h"

#include "data/db/database_error.h"

#include <QSqlError>
#include <cmath>
#include <limits>

namespace DbSql {

QString describe(const QSqlError &error)
{
    const QString driver = error.driverText();
    const QString database = error.databaseText();
    if (database.isEmpty())
        return driver;
    return database;
}

QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    // Has to be set before the statement executes; the driver then need not cache rows, and
    // callers can only step forward.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(describe(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DatabaseError(describe(q.lastError()));
    return q;
}

DbRows fetchRows(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(db, sql, values);
    DbRows out;
    // Taken before stepping, so an empty result still has its column names.
    out.columns = columnNames(q.record());
    const qsizetype width = out.columns.size();
    while (q.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row.append(q.value(i));
        out.rows.append(std::move(row));
    }
    // next() returns false both at the end and on an error; without this check, a read that broke
    // off would pass for a shorter result.
    if (q.lastError().isValid())
        throw DatabaseError(describe(q.lastError()));
    return out;
}

void inTransaction(QSqlDatabase &db, const std::function<void()> &work)
{
    if (!db.transaction())
        throw DatabaseError(describe(db.lastError()));
    try {
        work();
        if (!db.commit())
            throw DatabaseError(describe(db.lastError()));
    } catch (...) {
        // Also reached when the commit fails. The rollback's own result is ignored, so the first
        // error is the one the caller sees.
        db.rollback();
        throw;
    }
}

QStringList columnNames(const QSqlRecord &record)
{
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant requiredText(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant optionalText(const std::optional<QString> &s)
{
    // No value gives NULL, but a value that is a null QString gives empty text.
    return s ? requiredText(*s) : nullText();
}

QString textOrEmpty(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

std::optional<QString> textOrNone(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

qint64 toInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return 0;
        // Casting a double outside the qint64 range is undefined, so large values saturate,
        // starting slightly inside the true limit of about 9.22e18.
        if (d >= 9.2e18 || d <= -9.2e18)
            return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return static_cast<qint64>(std::trunc(d));
    }
    default: {
        bool ok = false;
        // The whole text must be an integer: "12" gives 12, while "12.5" gives 0.
        const qint64 v = value.toString().toLongLong(&ok, 10);
        return ok ? v : 0;
    }
    }
}

std::optional<qint64> intOrNone(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return toInt(v);
}

} // namespace DbSql
