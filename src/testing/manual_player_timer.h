#pragma once

#include "ui/screens/player/player_timer.h"

/// A periodic timer that ticks only when told to.
class ManualPlayerTimer : public PlayerTimer {
    Q_OBJECT
public:
    using PlayerTimer::PlayerTimer;

    void start(int intervalMs, std::function<void()> tick) override
    {
        m_interval = intervalMs;
        m_tick = std::move(tick);
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const { return m_interval; }
    /// One tick, if running; false otherwise.
    bool fire()
    {
        if (!m_active || !m_tick)
            return false;
        m_tick();
        return true;
    }

private:
    std::function<void()> m_tick;
    int m_interval = 0;
    bool m_active = false;
};
