#pragma once

#include <QString>
#include <stdexcept>

/// A failure of the installer download's HTTP client: connection, time-out,
/// an unaccepted status or a cancellation through the token.
class UpdateHttpError : public std::runtime_error {
public:
    enum class Kind { ConnectionError, ConnectionTimeout, ReceiveTimeout, BadResponse, Cancel };

    UpdateHttpError(Kind kind, const QString &message, int status = 0)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_status(status)
    { }
    Kind kind() const { return m_kind; }
    bool isCancel() const { return m_kind == Kind::Cancel; }
    /// 0 when no response arrived.
    int status() const { return m_status; }
    /// The kind as a word, for log lines ("connectionError", "cancel", ...).
    QString kindName() const
    {
        switch (m_kind) {
        case Kind::ConnectionError:
            return QStringLiteral("connectionError");
        case Kind::ConnectionTimeout:
            return QStringLiteral("connectionTimeout");
        case Kind::ReceiveTimeout:
            return QStringLiteral("receiveTimeout");
        case Kind::BadResponse:
            return QStringLiteral("badResponse");
        case Kind::Cancel:
            return QStringLiteral("cancel");
        }
        return {};
    }

private:
    Kind m_kind;
    int m_status;
};
