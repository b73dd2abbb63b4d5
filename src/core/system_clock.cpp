/*
 * Runs each callback from its own QTimer, kept in m_timers under its id until it is stopped or,
 * when single-shot, fires.
 */
#include "core/system_clock.h"

#include <QDateTime>

SystemClock::~SystemClock()
{
    qDeleteAll(m_timers);
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

int SystemClock::start(int ms, bool repeat, std::function<void()> fn)
{
    const int id = ++m_next;
    auto *timer = new QTimer;
    timer->setSingleShot(!repeat);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeat, fn = std::move(fn)] {
        if (!repeat)
            stop(id); // finished before the callback, which may start new timers
        fn();
    });
    m_timers.insert(id, timer);
    timer->start(ms);
    return id;
}

void SystemClock::stop(int id)
{
    if (QTimer *timer = m_timers.take(id)) {
        timer->stop();
        // Deferred because stop() can run inside this timer's own timeout handler; deleting at
        // once would destroy the callback while it runs.
        timer->deleteLater();
    }
}
