#pragma once

#include "data/api/failure.h"

#include <optional>
#include <utility>
#include <variant>

/// A service operation's value or the reason it has none. Nothing throws
/// across it: the caller has to look which one it holds.
template <typename T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) { }
    Result(Failure failure) : m_state(std::move(failure)) { }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<T>(m_state); }
    T &value() { return std::get<T>(m_state); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    /// Only when !ok().
    const Failure &failure() const { return std::get<Failure>(m_state); }
    /// The value, or none when it failed.
    std::optional<T> toOptional() const { return ok() ? std::optional<T>(value()) : std::nullopt; }

private:
    std::variant<T, Failure> m_state;
};
