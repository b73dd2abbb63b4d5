/*
 * Builds the text and address of a failed exchange from a URL stripped of user information, query
 * and fragment, so "x.example/a?t=1" appears as "x.example/a" in both what() and url().
 */
#include "core/http_error.h"

namespace {
QUrl scrubbed(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

std::string describe(const QString &message, const QUrl &url)
{
    return (message + QStringLiteral(" (") + scrubbed(url).toString() + QLatin1Char(')')).toStdString();
}
} // namespace

HttpError::HttpError(Kind kind, const QString &message, const QUrl &url, std::optional<int> status, QByteArray body)
    : std::runtime_error(describe(message, url)), m_kind(kind), m_status(status), m_body(std::move(body)), m_url(scrubbed(url))
{ }
