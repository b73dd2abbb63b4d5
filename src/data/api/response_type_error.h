#pragma once

#include <QString>
#include <stdexcept>

/// An answer of the wrong shape: text where JSON was expected, an object
/// where a list was expected.
class ResponseTypeError : public std::runtime_error {
public:
    explicit ResponseTypeError(const QString &message) : std::runtime_error(message.toStdString()) { }
};
