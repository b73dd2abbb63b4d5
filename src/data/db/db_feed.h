#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <optional>

class DbReader;
class QSqlDatabase;

/// A change feed of one table query for one listener: start() runs the
/// query at once and then every 2 seconds, each completed query replacing
/// the list; cancel() (or destroying the feed) stops it for good. Queries
/// run on the reader thread and their results arrive on the feed's thread.
/// A failing query leaves the list as it was for that tick.
class DbFeed : public QObject {
    Q_OBJECT
    /// The current list for QML (each row as a map); empty until the first emission.
    Q_PROPERTY(QVariantList items READ items NOTIFY updated)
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
    QVariantList items() const;

signals:
    /// A query completed and its list is the feed's value now.
    void updated();
    void activeChanged();

protected:
    DbFeed(DbReader *reader, QString name, QObject *parent);
    /// Runs on the reader thread: performs the query and keeps the result;
    /// throws DatabaseError on failure.
    using Job = std::function<std::function<void()>(QSqlDatabase &)>;
    virtual Job makeJob() = 0;
    virtual QVariantList toVariantList() const = 0;
    void delivered();

private:
    void runQuery();

    QPointer<DbReader> m_reader;
    QString m_name;
    QTimer m_timer;
    bool m_active = false;
    bool m_closed = false;
    int m_queryCount = 0;
    int m_emissionCount = 0;
    mutable std::optional<QVariantList> m_itemsCache;
};
