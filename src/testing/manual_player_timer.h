#pragma once

#include "testing/manual_clock.h"
#include "ui/screens/player/player_timer.h"

#include <memory>

/// A periodic timer on a manual clock: it ticks only when told to.
class ManualPlayerTimer : public PlayerTimer {
    Q_OBJECT
public:
    explicit ManualPlayerTimer(QObject *parent = nullptr) : ManualPlayerTimer(std::make_shared<ManualClock>(0), parent) { }

    /// One tick, if running; false otherwise.
    bool fire()
    {
        if (!isActive())
            return false;
        m_clock->advance(interval());
        return true;
    }

private:
    ManualPlayerTimer(std::shared_ptr<ManualClock> clock, QObject *parent) : PlayerTimer(clock, parent), m_clock(clock) { }

    std::shared_ptr<ManualClock> m_clock;
};
