#pragma once

#include <QString>
#include <stdexcept>

/// A refusal of an update step. what() reads "Bad state: " + message, the
/// text the update screen shows; message() is the bare refusal.
class UpdateStateError : public std::runtime_error {
public:
    explicit UpdateStateError(const QString &message)
        : std::runtime_error((QStringLiteral("Bad state: ") + message).toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
