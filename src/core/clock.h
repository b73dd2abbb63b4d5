#pragma once

#include <QtGlobal>
#include <functional>

/// The players' clock and timers. The application runs on the wall clock
/// (SystemClock); tests and the command line move a manual one by hand.
class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds since the epoch.
    virtual qint64 nowMs() const = 0;
    /// Calls fn after ms (and every ms when repeat); returns an id for stop().
    virtual int start(int ms, bool repeat, std::function<void()> fn) = 0;
    /// Stopping an unknown or finished timer does nothing.
    virtual void stop(int id) = 0;
};
