#pragma once

#include <QString>
#include <stdexcept>

/// A refusal of bad input or of a step in the wrong state. what() reads
/// "Bad state: " + message, the text screens show; message() is the bare refusal.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString &message)
        : std::runtime_error(QStringLiteral("Bad state: %1").arg(message).toStdString()), m_message(message)
    { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
