#pragma once

#include <QString>
#include <stdexcept>

/// A failure reported by the embedded browser, with its code and message.
class BrowserPlatformError : public std::runtime_error {
public:
    BrowserPlatformError(QString code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(std::move(code)), m_message(message)
    { }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};
