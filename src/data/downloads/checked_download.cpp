/*
 * Starts a download and follows its redirects by hand, so that each address is checked before it
 * is requested. Every pass of the loop checks the address, sends the request and either hands the
 * reply to the caller or works out the next address from the Location header. Blocked addresses
 * and bad redirects end in StateError, while failures of the extra header check become
 * DownloadHttpError.
 */
#include "data/downloads/checked_download.h"

#include "core/cancel_token.h"
#include "core/http_error.h"
#include "core/response_head_reader.h"
#include "core/state_error.h"
#include "core/tls_config.h"
#include "data/downloads/download_http_client.h"
#include "data/downloads/download_http_error.h"

#include <QNetworkReply>
#include <QUrl>

namespace {

// Counts requests, not redirects: the first request is included, so at most nine redirects are
// followed.
constexpr int kMaxRequests = 10;

// A missing port counts as the scheme's default, so an https address without a port equals the
// same host with port 443. The same host under http and https is a different origin.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    auto defaultPort = [](const QUrl &u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

/// Qt shows only the last of several Location headers; read the hop's head
/// ourselves so an answer naming two targets is refused, not half-followed.
QCoro::Task<> confirmOneLocation(const DownloadHttpClient &client, QUrl url, QByteArray seen, CancelToken *token)
{
    try {
        co_await ResponseHeadReader::confirmOneLocation(url, client.headers(), TlsConfig::configuration(),
                                                        client.connectTimeoutMs, seen, token);
    } catch (const HttpError &e) {
        // Cancellation is tested first, so a canceled request is reported as such whatever kind of
        // error it surfaced as.
        if (token && token->isCanceled())
            throw DownloadHttpError(DownloadHttpError::Kind::cancel, QStringLiteral("The request was canceled"));
        if (e.kind() == HttpError::Kind::Redirect)
            throw StateError(QStringLiteral("Некорректное перенаправление загрузки"));
        throw DownloadHttpError(e.kind() == HttpError::Kind::ConnectTimeout ? DownloadHttpError::Kind::timeout
                                                                            : DownloadHttpError::Kind::connection,
                                e.message());
    }
}

} // namespace

// The client and token are used across suspensions, so both must outlive the task; address and
// rules are copied in. The returned reply has not been discarded, which leaves that to the caller.
QCoro::Task<QNetworkReply *> checkedDownload(DownloadHttpClient &client, QString address, RequestRules rules, CancelToken *token)
{
    // 416: a partial file that already reaches the end; the transfer decides.
    static const QSet<int> accepted{200, 206, 301, 302, 303, 307, 308, 416};
    QUrl current(address);
    QString currentText = address;
    for (int request = 0; request < kMaxRequests; ++request) {
        // Runs for redirect targets as well, before anything is sent to them. The rules see the
        // address as text: first as the caller gave it, later as the resolved URL.
        const QString scheme = current.scheme().toLower();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || current.host().isEmpty()
            || rules.blocks(currentText))
            throw StateError(QStringLiteral("Ссылка заблокирована настройками приложения"));

        QNetworkReply *reply = co_await client.get(current, accepted, token);
        const int status = DownloadHttpClient::statusOf(reply);
        if (status == 200 || status == 206 || status == 416)
            co_return reply;

        // The header is copied out before discard, because the reply is not to be used afterwards.
        const QByteArray location = reply->rawHeader("location");
        const bool hasLocation = reply->hasRawHeader("location");
        DownloadHttpClient::discard(reply);
        if (!hasLocation || location.trimmed().isEmpty())
            throw StateError(QStringLiteral("Некорректное перенаправление загрузки"));
        co_await confirmOneLocation(client, current, location, token);
        // A relative target is resolved against the current hop, not the first address.
        const QUrl next = current.resolved(QUrl::fromEncoded(location.trimmed()));
        if (scheme == QLatin1String("https") && next.scheme().toLower() != QLatin1String("https"))
            throw StateError(QStringLiteral("Сервер перенаправил загрузку на незащищённый адрес"));
        // The headers are removed from the client itself, so they stay off for later hops, even
        // one that returns to the first host, and for the caller's further use of this client.
        if (!sameOrigin(current, next))
            client.removeHeaders({QByteArrayLiteral("cookie"), QByteArrayLiteral("authorization")});
        current = next;
        currentText = next.toString();
    }
    throw StateError(QStringLiteral("Слишком много перенаправлений загрузки"));
}
