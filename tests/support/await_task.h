#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace detail_await {

template <typename T>
struct State {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->result = co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

} // namespace detail_await

/// Runs a task to its end in a nested event loop (tests only) and returns its
/// value or rethrows its exception; throws std::runtime_error after timeoutMs.
/// Unlike QCoro::waitFor it does not hang when the task throws.
template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000)
{
    auto state = std::make_shared<detail_await::State<T>>();
    auto driver = detail_await::drive<T>(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &state->loop, [state] { state->loop.quit(); });
        state->loop.exec();
    }
    if (!state->done)
        throw std::runtime_error("awaitTask: the task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}
