/*
 * Maps the Clock interface onto Qt timers, tracked by id so that stop() can find them.
 */
#pragma once

#include "core/clock.h"

#include <QHash>
#include <QTimer>
#include <memory>

/// The wall clock with Qt timers.
class SystemClock : public Clock {
public:
    ~SystemClock() override;
    qint64 nowMs() const override;
    int start(int ms, bool repeat, std::function<void()> fn) override;
    void stop(int id) override;

private:
    QHash<int, QTimer *> m_timers;
    // The last id handed out; the first is 1.
    int m_next = 0;
};
