#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class DbReader;
class QSqlDatabase;

/// A change feed of one table query for one listener: start() runs the
/// query at once and then every 2 seconds, each completed query replacing
/// the list; cancel() (or destroying the feed) stops it for good. A failing
/// query leaves the list as it was for that tick.
///
/// Everything that grows with the list happens on the reader thread: the
/// query, its conversion to records and to the QML form, the comparison
/// with the previous list, and the freeing of replaced lists. The feed's
/// thread only swaps the finished lists in.
class DbFeed : public QObject {
    Q_OBJECT
    /// The current list for QML (each row as a map); empty until the first
    /// emission. Notifies only when the list differs from the one before.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
public:
    static constexpr int kIntervalMs = 2000;

    ~DbFeed() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();
    bool isActive() const { return m_active; }
    /// Queries started so far.
    int queryCount() const { return m_queryCount; }
    /// Lists delivered so far.
    int emissionCount() const { return m_emissionCount; }
    QVariantList items() const { return m_items; }

signals:
    /// A query completed and its list is the feed's value now (on every
    /// completed query, whether or not the list changed).
    void updated();
    /// The delivered list differs from the previous one; emitted just
    /// before updated(), and with the first list.
    void itemsChanged();
    void activeChanged();
    /// A query failed; the list stays as it was and the next tick tries again.
    void failed(const QString &message);

protected:
    /// What a completed query hands to the feed's thread.
    struct Delivery {
        /// False when the list equals the previous one: nothing to replace.
        bool changed = false;
        QVariantList items;
        /// Swaps the new typed list with the feed's; afterwards this holds
        /// the replaced one.
        std::function<void()> swapValue;
    };
    /// Runs on the reader thread; throws DatabaseError on failure.
    using Job = std::function<Delivery(QSqlDatabase &)>;

    DbFeed(DbReader *reader, QString name, QObject *parent);
    virtual Job makeJob() = 0;
    /// Frees values on the reader thread (here when the database is gone).
    void dropLater(std::any values);

private:
    void runQuery();
    void deliver(Delivery delivery);

    QPointer<DbReader> m_reader;
    QString m_name;
    QTimer m_timer;
    bool m_active = false;
    bool m_closed = false;
    // Read by queued queries on the reader thread, which skip their work once set.
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    int m_queryCount = 0;
    int m_emissionCount = 0;
    QVariantList m_items;
};
