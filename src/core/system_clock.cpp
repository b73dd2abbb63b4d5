#include "ui/screens/nativeplayer/system_live_clock.h"

#include <QDateTime>

SystemLiveClock::~SystemLiveClock()
{
    qDeleteAll(m_timers);
}

qint64 SystemLiveClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

int SystemLiveClock::start(int ms, bool repeat, std::function<void()> fn)
{
    const int id = ++m_next;
    auto *timer = new QTimer;
    timer->setSingleShot(!repeat);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeat, fn = std::move(fn)] {
        if (!repeat)
            stop(id);  // finished before the callback, which may start new timers
        fn();
    });
    m_timers.insert(id, timer);
    timer->start(ms);
    return id;
}

void SystemLiveClock::stop(int id)
{
    if (QTimer *timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}
