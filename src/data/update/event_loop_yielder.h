#pragma once

#include <QCoroTask>
#include <QElapsedTimer>

/// Lets long file work on the UI thread give the event loop a turn now and
/// then, so the window keeps drawing without a worker thread.
class EventLoopYielder {
public:
    EventLoopYielder();
    /// Returns at once unless a slice of work time has passed; then yields once.
    QCoro::Task<> maybeYield();

private:
    QElapsedTimer m_since;
};
