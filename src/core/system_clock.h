#pragma once

#include "ui/screens/nativeplayer/live_clock.h"

#include <QHash>
#include <QTimer>
#include <memory>

/// The wall clock with Qt timers.
class SystemLiveClock : public LiveClock {
public:
    ~SystemLiveClock() override;
    qint64 nowMs() const override;
    int start(int ms, bool repeat, std::function<void()> fn) override;
    void stop(int id) override;

private:
    QHash<int, QTimer *> m_timers;
    int m_next = 0;
};
