/*
 * Sends a request and follows its redirects by hand, one network request per pass of the loop in
 * send(). Each hop chooses its headers afresh, waits for the reply under two time-outs, and then
 * either throws an HttpError, moves on to the redirect target or returns the answer. The client
 * may be destroyed while a hop is waiting, so send() works on copies and guarded pointers after
 * its first wait.
 */
#include "data/api/http_client.h"

#include "core/http_error.h"
#include "core/tls_config.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kMaxRedirects = 50;
constexpr const char *kConnectTimedOut = "vyxConnectTimedOut";

// The port is compared as written: an explicit 443 differs from one left out, which reads as -1.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors that Qt derives from an answer's status; the answer itself arrived.
bool isStatusError(QNetworkReply::NetworkError e)
{
    // These are values of Qt's enum, not HTTP statuses: a 404 answer is ContentNotFoundError, 203,
    // and a 400 answer is ProtocolInvalidOperationError, 302.
    const int code = static_cast<int>(e);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) || code == 302;
}

// The manager owns its replies; a QPointer sees one deleted with it.
struct ReplyGuard {
    QPointer<QNetworkReply> reply;
    ~ReplyGuard()
    {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

HttpClient::HttpClient(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_nam(new QNetworkAccessManager(this))
{
    // Redirects are followed by send() so that headers are chosen per host.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

QUrl HttpClient::resolve(const QUrl &url) const
{
    if (!url.isRelative() || m_options.baseUrl.isEmpty())
        return url;
    return m_options.baseUrl.resolved(url);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const QUrl first = resolve(request.url);
    QUrl url = first;
    QByteArray method = request.method;
    QByteArray body = request.body;
    QByteArray contentType = request.contentType;
    QPointer<QNetworkAccessManager> nam = m_nam;
    const Options options = m_options;

    for (int hop = 0;; ++hop) {
        QNetworkRequest nr(url);
        nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        nr.setTransferTimeout(static_cast<int>(options.receiveTimeout.count()));
        nr.setSslConfiguration(TlsConfig::configuration());
        // Caller headers may carry credentials, so they go only to the origin first asked; a chain
        // that leaves it and returns sends them again.
        if (sameOrigin(url, first)) {
            for (const auto &[name, value] : std::as_const(request.headers))
                nr.setRawHeader(name, value);
        }
        if (!contentType.isEmpty())
            nr.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (options.interceptor)
            options.interceptor(nr);

        if (!nam)
            throw HttpError(HttpError::Kind::Connection, QStringLiteral("HTTP client is gone"), url);
        // POST and PUT go through the overload with data even when the body is empty, so that they
        // still send a body of length zero.
        ReplyGuard guard{body.isEmpty() && method != "POST" && method != "PUT" ? nam->sendCustomRequest(nr, method)
                                                                               : nam->sendCustomRequest(nr, method, body)};
        QNetworkReply *raw = guard.reply;

        // Until the first response bytes arrive; the transfer time-out covers stalls after that.
        auto *connectTimer = new QTimer(raw);
        connectTimer->setSingleShot(true);
        QObject::connect(connectTimer, &QTimer::timeout, raw, [raw] {
            // Marked before abort(), which finishes the reply: the error left behind looks like a
            // stalled transfer, and this property tells the two apart.
            raw->setProperty(kConnectTimedOut, true);
            raw->abort();
        });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
        QObject::connect(raw, &QIODevice::readyRead, connectTimer, &QTimer::stop);
        connectTimer->start(options.connectTimeout);

        co_await qCoro(raw).waitForFinished();
        // Destroying the client deletes the manager and its reply, so raw is dangling in this case
        // and must not be used.
        if (!guard.reply)
            throw HttpError(HttpError::Kind::Connection, QStringLiteral("request dropped with its client"), url);
        connectTimer->stop();

        const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = raw->error();
        // A status alone is not enough: a connection lost halfway through a 200 body has one too,
        // but its error keeps it from passing as an answer.
        const bool answered = statusAttr.isValid() && (error == QNetworkReply::NoError || isStatusError(error));
        if (!answered) {
            if (raw->property(kConnectTimedOut).toBool())
                throw HttpError(HttpError::Kind::ConnectTimeout,
                                QStringLiteral("no answer within %1 ms").arg(options.connectTimeout.count()), url);
            if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
                throw HttpError(HttpError::Kind::ReceiveTimeout,
                                QStringLiteral("transfer stalled for %1 ms").arg(options.receiveTimeout.count()), url);
            if (error == QNetworkReply::SslHandshakeFailedError)
                throw HttpError(HttpError::Kind::Tls, raw->errorString(), url);
            throw HttpError(HttpError::Kind::Connection, raw->errorString(), url);
        }

        const int status = statusAttr.toInt();
        if (isRedirect(status) && raw->hasRawHeader("Location")) {
            // The count starts at 0, so 50 redirects are followed and the 51st is refused.
            if (hop >= kMaxRedirects)
                throw HttpError(HttpError::Kind::Redirect, QStringLiteral("too many redirects"), url, status);
            // Resolved against the current hop, not the first address: "z" seen at "a.example/x/y"
            // leads to "a.example/x/z".
            const QUrl next = url.resolved(QUrl::fromEncoded(raw->rawHeader("Location")));
            if (!next.isValid() || (next.scheme() != QLatin1String("https") && next.scheme() != QLatin1String("http")))
                throw HttpError(HttpError::Kind::Redirect, QStringLiteral("bad redirect location"), url, status);
            if (url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
                throw HttpError(HttpError::Kind::Redirect, QStringLiteral("redirect to an insecure address refused"), url,
                                status);
            // 303 turns every method but HEAD into GET, 301 and 302 only POST; a PUT under 301, or
            // anything under 307 or 308, is repeated with its method and body.
            if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
                if (method != "HEAD")
                    method = "GET";
                body.clear();
                contentType.clear();
            }
            url = next;
            continue;
        }

        HttpResponse response;
        response.status = status;
        response.body = raw->readAll();
        response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        response.url = url;
        // Also reached by a redirect status without a Location header, which is then judged like
        // any other.
        const bool accepted = request.acceptStatus ? request.acceptStatus(status) : HttpRequest::isSuccess(status);
        // The body travels with the error so that Failure::fromHttpError() can quote the service's
        // own text.
        if (!accepted)
            throw HttpError(HttpError::Kind::Status, QStringLiteral("HTTP status %1").arg(status), url, status, response.body);
        co_return response;
    }
}
