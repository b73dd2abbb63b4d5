#pragma once

#include <QString>
#include <stdexcept>

/// A failure reported by the download's HTTP client: connection, timeout,
/// unaccepted status or cancellation.
class DownloadHttpError : public std::runtime_error {
public:
    enum class Kind { connection, timeout, badStatus, cancel };

    DownloadHttpError(Kind kind, const QString &message, int status = 0)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_status(status)
    { }
    Kind kind() const { return m_kind; }
    bool isCancel() const { return m_kind == Kind::cancel; }
    QString message() const { return m_message; }
    /// The HTTP status for badStatus, else 0.
    int status() const { return m_status; }

private:
    Kind m_kind;
    QString m_message;
    int m_status;
};
