#pragma once

#include "data/db/db_feed.h"

#include <QList>
#include <QSqlDatabase>

/// A DbFeed whose value is a list of records.
template <typename T>
class TypedFeed : public DbFeed {
public:
    /// Runs on the reader thread; throws DatabaseError on failure.
    using Query = std::function<QList<T>(QSqlDatabase &)>;
    using ToVariant = std::function<QVariant(const T &)>;

    TypedFeed(DbReader *reader, QString name, Query query, ToVariant toVariant, QObject *parent = nullptr)
        : DbFeed(reader, std::move(name), parent), m_query(std::move(query)), m_toVariant(std::move(toVariant))
    {
    }

    /// The last list delivered (empty before the first one).
    const QList<T> &value() const { return m_value; }

protected:
    Job makeJob() override
    {
        return [query = m_query, this](QSqlDatabase &db) -> std::function<void()> {
            QList<T> list = query(db);
            // Called on the feed's thread, only while the feed exists.
            return [this, list = std::move(list)]() mutable { m_value = std::move(list); };
        };
    }

    QVariantList toVariantList() const override
    {
        QVariantList out;
        out.reserve(m_value.size());
        for (const T &row : m_value)
            out.append(m_toVariant(row));
        return out;
    }

private:
    Query m_query;
    ToVariant m_toVariant;
    QList<T> m_value;
};
