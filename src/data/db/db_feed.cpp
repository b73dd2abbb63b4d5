#include "data/db/db_feed.h"

#include "data/db/db_reader.h"

#include <QLoggingCategory>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcAppDatabase)

DbFeed::DbFeed(DbReader *reader, QString name, QObject *parent)
    : QObject(parent), m_reader(reader), m_name(std::move(name))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DbFeed::runQuery);
}

DbFeed::~DbFeed() = default;

void DbFeed::start()
{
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
    if (m_active) {
        m_active = false;
        emit activeChanged();
    }
}

QVariantList DbFeed::items() const
{
    if (!m_itemsCache)
        m_itemsCache = toVariantList();
    return *m_itemsCache;
}

void DbFeed::delivered()
{
    ++m_emissionCount;
    m_itemsCache.reset();
    emit updated();
}

void DbFeed::runQuery()
{
    if (!m_reader || m_closed)
        return;
    ++m_queryCount;
    Job job = makeJob();
    QPointer<DbFeed> self(this);
    DbReader *context = m_reader.data();
    const QString name = m_name;
    m_reader->submit([job = std::move(job), self, context, name](QSqlDatabase &db) {
        std::function<void()> commit;
        try {
            commit = job(db);
        } catch (const std::exception &e) {
            // Nothing is emitted this tick; the next tick tries again.
            qCWarning(lcAppDatabase).noquote() << "AppDatabase " + name + ": " + QString::fromUtf8(e.what());
            return;
        }
        QMetaObject::invokeMethod(
            context,
            [self, commit = std::move(commit)] {
                if (!self || self->m_closed)
                    return;
                commit();
                self->delivered();
            },
            Qt::QueuedConnection);
    });
}
