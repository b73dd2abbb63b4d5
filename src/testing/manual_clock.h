#pragma once

#include "core/clock.h"

#include <QMap>

/// A clock that only moves when told to; advancing runs the timers that
/// fall due on the way, in order, each at its own moment.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 nowMs) : m_now(nowMs) { }

    qint64 nowMs() const override { return m_now; }
    int start(int ms, bool repeat, std::function<void()> fn) override;
    void stop(int id) override;
    void advance(qint64 ms);
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Timer {
        qint64 due = 0;
        int interval = 0;
        bool repeat = false;
        std::function<void()> fn;
    };
    qint64 m_now;
    QMap<int, Timer> m_timers;
    int m_next = 0;
};
