#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

/// Runs a task to its end on the test's event loop and returns its value or
/// rethrows its failure. Unlike QCoro::waitFor it also copes with a task
/// that finished before anything was awaited.
template<typename T>
T runSync(QCoro::Task<T> task)
{
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                value = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}
