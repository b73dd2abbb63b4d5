/*
 * Suspends on a zero-length timer once 20 ms of work have passed, then restarts the clock so that
 * time spent on other events is not counted.
 */
#include "data/update/event_loop_yielder.h"

#include <QCoroTimer>
#include <chrono>

namespace {
constexpr qint64 kSliceMs = 20;
}

EventLoopYielder::EventLoopYielder()
{
    m_since.start();
}

QCoro::Task<> EventLoopYielder::maybeYield()
{
    if (m_since.elapsed() < kSliceMs)
        co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    m_since.restart();
}
