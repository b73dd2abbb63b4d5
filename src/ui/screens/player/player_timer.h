#pragma once

#include "core/clock.h"
#include "core/system_clock.h"

#include <QObject>
#include <functional>
#include <memory>

/// A periodic timer on the players' clock seam: the wall clock unless a
/// test or the command line gives one it moves by hand.
class PlayerTimer : public QObject {
    Q_OBJECT
public:
    explicit PlayerTimer(QObject *parent = nullptr) : PlayerTimer(std::make_shared<SystemClock>(), parent) { }
    PlayerTimer(std::shared_ptr<Clock> clock, QObject *parent = nullptr) : QObject(parent), m_clock(std::move(clock)) { }
    ~PlayerTimer() override { stop(); }

    /// Restarts with the new interval and tick.
    void start(int intervalMs, std::function<void()> tick)
    {
        stop();
        m_interval = intervalMs;
        m_id = m_clock->start(intervalMs, true, std::move(tick));
    }
    void stop()
    {
        if (m_id)
            m_clock->stop(m_id);
        m_id = 0;
    }
    bool isActive() const { return m_id != 0; }
    int interval() const { return m_interval; }

private:
    std::shared_ptr<Clock> m_clock;
    int m_id = 0;
    int m_interval = 0;
};
