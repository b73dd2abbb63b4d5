/*
 * Polls one query at a fixed interval on the reader thread and swaps each finished result in on
 * the feed's own thread. Each tick runs runQuery, which submits a job; the job posts a Delivery
 * back, and deliver takes it over and emits the signals. A cancellation flag shared with the
 * queued jobs lets them skip their work, while a QPointer covers results that arrive after the
 * feed is gone.
 */
#include "data/db/db_feed.h"

#include "data/db/db_reader.h"

#include <QLoggingCategory>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcAppDatabase)

DbFeed::DbFeed(DbReader *reader, QString name, QObject *parent) : QObject(parent), m_reader(reader), m_name(std::move(name))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DbFeed::runQuery);
}

DbFeed::~DbFeed()
{
    // Queued jobs hold their own reference to the flag, so they can still read it once the feed is
    // destroyed.
    m_cancelled->store(true);
    dropLater(std::exchange(m_items, {}));
}

void DbFeed::start()
{
    // m_closed is never reset, so a cancelled feed cannot be started again.
    if (m_active || m_closed)
        return;
    m_active = true;
    emit activeChanged();
    runQuery();
    m_timer.start();
}

void DbFeed::cancel()
{
    m_timer.stop();
    m_closed = true;
    m_cancelled->store(true);
    if (m_active) {
        m_active = false;
        emit activeChanged();
    }
}

void DbFeed::dropLater(std::any values)
{
    if (m_reader)
        m_reader->drop(std::move(values));
}

void DbFeed::runQuery()
{
    if (!m_reader || m_closed)
        return;
    ++m_queryCount;
    QPointer<DbFeed> self(this);
    // Lives on this thread as long as the database; results are posted to it.
    DbReader *context = m_reader.data();
    m_reader->submit([job = makeJob(), cancelled = m_cancelled, self, context, name = m_name](QSqlDatabase &db) {
        if (cancelled->load())
            return;
        Delivery delivery;
        try {
            delivery = job(db);
        } catch (const std::exception &e) {
            // Nothing is emitted this tick; the next tick tries again.
            const QString message = QString::fromUtf8(e.what());
            qCWarning(lcAppDatabase).noquote() << "AppDatabase " + name + ": " + message;
            QMetaObject::invokeMethod(
                context,
                [self, message] {
                    if (self && !self->m_closed)
                        emit self->failed(message);
                },
                Qt::QueuedConnection);
            return;
        }
        // A result that comes too late goes back to the reader, so that its lists are not freed on
        // this thread.
        QMetaObject::invokeMethod(
            context,
            [self, context, delivery = std::move(delivery)]() mutable {
                if (self && !self->m_closed)
                    self->deliver(std::move(delivery));
                else
                    context->drop(std::move(delivery));
            },
            Qt::QueuedConnection);
    });
}

void DbFeed::deliver(Delivery delivery)
{
    const bool changed = delivery.changed;
    if (changed) {
        // Both swaps come before the move below: they leave the old lists in delivery, which
        // dropLater then carries away.
        delivery.swapValue();
        m_items.swap(delivery.items);
    }
    // Now holding the replaced lists.
    dropLater(std::move(delivery));
    ++m_emissionCount;
    // A listener may destroy the feed.
    QPointer<DbFeed> alive(this);
    if (changed)
        emit itemsChanged();
    if (alive)
        emit updated();
}
