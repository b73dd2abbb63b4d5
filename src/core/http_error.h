#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>

/// A failed HTTP exchange: no answer (connection, TLS, time-out) or an
/// answer whose status the request does not accept. Keeps the status and
/// body so that callers can tell 401 from other failures.
class HttpError : public std::runtime_error {
public:
    enum class Kind {
        Connection, ///< refused, reset, DNS, hang-up before the answer was complete
        Tls, ///< handshake or certificate verification failed
        ConnectTimeout, ///< no response bytes within the connect time-out
        ReceiveTimeout, ///< the transfer stalled longer than the receive time-out
        Redirect, ///< a redirect that is not followed (insecure, too many, no location)
        Status, ///< an answer with a status the request does not accept
    };

    HttpError(Kind kind, const QString &message, const QUrl &url, std::optional<int> status = std::nullopt, QByteArray body = {});

    Kind kind() const { return m_kind; }
    /// The answer's status; none when no answer arrived.
    std::optional<int> status() const { return m_status; }
    QByteArray body() const { return m_body; }
    /// The address without query or user information (queries may hold tokens).
    QUrl url() const { return m_url; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
    std::optional<int> m_status;
    QByteArray m_body;
    QUrl m_url;
};
