#pragma once

#include <QString>
#include <stdexcept>

/// Refusal of bad input; shown to the user as "Bad state: " + message.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString &message)
        : std::runtime_error(QStringLiteral("Bad state: %1").arg(message).toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
