#pragma once

#include "data/db/db_feed.h"
#include "data/db/db_rows.h"

#include <QList>
#include <QMultiHash>
#include <QSqlDatabase>
#include <optional>

/// A DbFeed whose value is a list of records.
template <typename T>
class TypedFeed : public DbFeed {
public:
    // All of these run on the reader thread. fetch throws DatabaseError on failure.
    using Fetch = std::function<DbRows(QSqlDatabase &)>;
    /// The record of one row; none for a row the feed does not list.
    using RowReader = std::function<std::optional<T>(const QVariantList &)>;
    /// The row reader for a result with these columns.
    using MakeRowReader = std::function<RowReader(const QStringList &)>;
    using ToVariant = std::function<QVariant(const T &)>;

    TypedFeed(DbReader *reader, QString name, Fetch fetch, MakeRowReader makeRowReader, ToVariant toVariant,
              QObject *parent = nullptr)
        : DbFeed(reader, std::move(name), parent),
          m_source(std::make_shared<Source>(std::move(fetch), std::move(makeRowReader), std::move(toVariant)))
    { }

    ~TypedFeed() override
    {
        dropLater(std::exchange(m_value, {}));
        dropLater(std::exchange(m_source, {}));
    }

    /// The last list delivered (empty before the first one).
    const QList<T> &value() const { return m_value; }

protected:
    Job makeJob() override
    {
        return [source = m_source, this](QSqlDatabase &db) -> Delivery {
            Delivery delivery = source->query(db);
            if (delivery.changed) {
                // Called on the feed's thread, only while the feed exists.
                delivery.swapValue = [this, list = source->lastValue]() mutable { m_value.swap(list); };
            }
            return delivery;
        };
    }

private:
    // The query and the last completed result. The result is touched only
    // on the reader thread, where queries run one at a time.
    struct Source {
        Source(Fetch f, MakeRowReader m, ToVariant v) : fetch(std::move(f)), makeRowReader(std::move(m)), toVariant(std::move(v))
        { }

        Delivery query(QSqlDatabase &db)
        {
            DbRows rows = fetch(db);
            if (hasLast && rows == lastRows)
                return {};
            // A row met in the last result keeps its record and map; only
            // new and changed rows are converted.
            QMultiHash<size_t, qsizetype> known;
            if (hasLast && rows.columns == lastRows.columns) {
                known.reserve(lastRows.rows.size());
                for (qsizetype i = 0; i < lastRows.rows.size(); ++i)
                    known.insert(DbRows::rowHash(lastRows.rows[i]), i);
            }
            const RowReader read = makeRowReader(rows.columns);
            QList<T> list;
            QVariantList items;
            QList<qsizetype> listed; // per row: its index in list, -1 when not listed
            list.reserve(rows.rows.size());
            items.reserve(rows.rows.size());
            listed.reserve(rows.rows.size());
            for (const QVariantList &row : rows.rows) {
                const qsizetype before = findKnown(known, row);
                if (before >= 0) {
                    const qsizetype at = lastListed[before];
                    if (at >= 0) {
                        list.append(lastValue[at]);
                        items.append(lastItems[at]);
                    }
                    listed.append(at >= 0 ? list.size() - 1 : -1);
                    continue;
                }
                std::optional<T> record = read(row);
                if (!record) {
                    listed.append(-1);
                    continue;
                }
                items.append(toVariant(*record));
                list.append(std::move(*record));
                listed.append(list.size() - 1);
            }
            lastRows = std::move(rows);
            lastListed = std::move(listed);
            // Different rows can still make the same records (JSON spacing, 2.0 for 2);
            // then the positions in lastListed hold for the kept lists too.
            if (hasLast && list == lastValue)
                return {};
            hasLast = true;
            lastValue = std::move(list);
            lastItems = items;
            Delivery delivery;
            delivery.changed = true;
            delivery.items = std::move(items);
            return delivery;
        }

        qsizetype findKnown(const QMultiHash<size_t, qsizetype> &known, const QVariantList &row) const
        {
            if (known.isEmpty())
                return -1;
            const size_t hash = DbRows::rowHash(row);
            for (auto it = known.constFind(hash); it != known.cend() && it.key() == hash; ++it) {
                if (DbRows::sameRow(lastRows.rows[it.value()], row))
                    return it.value();
            }
            return -1;
        }

        const Fetch fetch;
        const MakeRowReader makeRowReader;
        const ToVariant toVariant;
        bool hasLast = false;
        DbRows lastRows;
        QList<qsizetype> lastListed;
        QList<T> lastValue;
        QVariantList lastItems;
    };

    std::shared_ptr<Source> m_source;
    QList<T> m_value;
};
