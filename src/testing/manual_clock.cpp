/*
 * Keeps timers in a map by rising id; advance() steps the time to each due moment before calling
 * back.
 */
#include "testing/manual_clock.h"

int ManualClock::start(int ms, bool repeat, std::function<void()> fn)
{
    const int id = ++m_next;
    // A negative delay is due at once. The interval is at least 1, so a repeating timer moves on
    // and advance() can end.
    m_timers.insert(id, Timer{m_now + qMax(0, ms), qMax(1, ms), repeat, std::move(fn)});
    return id;
}

void ManualClock::stop(int id)
{
    m_timers.remove(id);
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(0, ms);
    for (;;) {
        // The earliest due timer; among equals the one started first.
        int next = 0;
        // One past the target, so a timer due exactly at the target still runs.
        qint64 due = target + 1;
        for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
            if (it->due < due) {
                due = it->due;
                next = it.key();
            }
        }
        if (!next)
            break;
        m_now = due;
        Timer &t = m_timers[next];
        // Copied, and the timer rescheduled or removed before the call, because fn may itself
        // start or stop timers.
        std::function<void()> fn = t.fn;
        if (t.repeat)
            t.due += t.interval;
        else
            m_timers.remove(next);
        fn();
    }
    m_now = target;
}
