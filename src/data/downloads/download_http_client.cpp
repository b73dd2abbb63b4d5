#include "data/downloads/download_http_client.h"

#include "core/cancel_token.h"
#include "core/tls_config.h"
#include "data/downloads/download_http_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <coroutine>
#include <memory>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const char *kTimedOut = "vyxTimedOut";

// Resumes the awaiting coroutine at the reply's next event: data, finish,
// (optionally) headers, or its destruction.
class ReplyEvent {
public:
    ReplyEvent(QNetworkReply *reply, bool headers) : m_reply(reply), m_headers(headers) { }

    bool await_ready() const
    {
        if (!m_reply || m_reply->isFinished() || m_reply->bytesAvailable() > 0)
            return true;
        return m_headers && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        struct State {
            std::coroutine_handle<> handle;
            QList<QMetaObject::Connection> connections;
            bool fired = false;
        };
        auto state = std::make_shared<State>();
        state->handle = handle;
        auto fire = [state] {
            if (state->fired)
                return;
            state->fired = true;
            for (const auto &c : std::as_const(state->connections))
                QObject::disconnect(c);
            auto h = state->handle;
            h.resume();
        };
        QNetworkReply *r = m_reply.data();
        state->connections << QObject::connect(r, &QNetworkReply::readyRead, r, fire)
                           << QObject::connect(r, &QNetworkReply::finished, r, fire)
                           << QObject::connect(r, &QObject::destroyed, r, fire);
        if (m_headers)
            state->connections << QObject::connect(r, &QNetworkReply::metaDataChanged, r, fire);
    }

    void await_resume() const { }

private:
    QPointer<QNetworkReply> m_reply;
    bool m_headers;
};

DownloadHttpError errorOf(QNetworkReply *reply, CancelToken *token)
{
    if (token && token->isCanceled())
        return DownloadHttpError(DownloadHttpError::Kind::cancel, QStringLiteral("The request was canceled"));
    if (reply->property(kTimedOut).toBool())
        return DownloadHttpError(DownloadHttpError::Kind::timeout,
                                 QStringLiteral("The connection timed out before the server answered"));
    switch (reply->error()) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout aborts this way
        return DownloadHttpError(DownloadHttpError::Kind::timeout, QStringLiteral("The server sent no data for too long"));
    default:
        return DownloadHttpError(DownloadHttpError::Kind::connection, reply->errorString());
    }
}

// Qt's network thread allocates fresh buffers, up to about twice the read
// buffer size, for every read from the socket. glibc hands freed blocks of
// that size back to the kernel (unmapping them or trimming the heap), so the
// next read faults in new pages: tens of thousands of page faults per GiB,
// costing more CPU than copying the data. Fixed thresholds well above those
// buffers, within the range glibc's adaptive ones may reach anyway, keep the
// memory for reuse; what stays resident is bounded by the trim threshold.
void keepNetworkBuffersResident()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(8 * DownloadHttpClient::readBufferSize));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(32 * DownloadHttpClient::readBufferSize));
    });
#endif
}

} // namespace

DownloadHttpClient::DownloadHttpClient() : m_nam(new QNetworkAccessManager)
{
    keepNetworkBuffersResident();
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DownloadHttpClient::~DownloadHttpClient()
{
    // Replies still owned by the manager go with it. Later, not now: the
    // transfer may end inside one of its replies' signals (a cancel aborts
    // the reply, which resumes the reading coroutine synchronously).
    m_nam->deleteLater();
}

namespace {
std::atomic<int> g_inactivityTimeoutMs{30'000};
} // namespace

int DownloadHttpClient::defaultInactivityTimeoutMs()
{
    return g_inactivityTimeoutMs.load();
}

void DownloadHttpClient::setDefaultInactivityTimeoutMs(int ms)
{
    g_inactivityTimeoutMs.store(ms > 0 ? ms : 30'000);
}

void DownloadHttpClient::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void DownloadHttpClient::removeHeaders(const QSet<QByteArray> &lowerCaseNames)
{
    m_headers.removeIf([&](const Header &h) { return lowerCaseNames.contains(h.first.toLower()); });
}

int DownloadHttpClient::statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void DownloadHttpClient::discard(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

QCoro::Task<QNetworkReply *> DownloadHttpClient::get(const QUrl &url, const QSet<int> &accepted, CancelToken *token)
{
    if (token && token->isCanceled())
        throw DownloadHttpError(DownloadHttpError::Kind::cancel, QStringLiteral("The request was canceled"));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Qt restarts this timer with every byte: it bounds silence, not the transfer.
    request.setTransferTimeout(std::min(receiveTimeoutMs, inactivityTimeoutMs));
    request.setSslConfiguration(TlsConfig::configuration());
    for (const auto &h : std::as_const(m_headers))
        request.setRawHeader(h.first, h.second);

    QPointer<QNetworkReply> reply = m_nam->get(request);
    // Bounds memory whatever the file's size.
    reply->setReadBufferSize(readBufferSize);

    QPointer<QNetworkReply> guard = reply;
    auto *connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [guard] {
        if (guard && !guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            guard->setProperty(kTimedOut, true);
            guard->abort();
        }
    });
    connectTimer->start(connectTimeoutMs);
    QMetaObject::Connection cancelConn;
    if (token)
        cancelConn = QObject::connect(token, &CancelToken::canceled, reply, [guard] {
            if (guard)
                guard->abort();
        });

    while (reply && !reply->isFinished() && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        ReplyEvent event(reply, true);
        co_await event;
    }
    if (!reply)
        throw DownloadHttpError(DownloadHttpError::Kind::cancel, QStringLiteral("The request was canceled"));
    connectTimer->stop();

    const int status = statusOf(reply);
    if (reply->isFinished() && reply->error() != QNetworkReply::NoError && status == 0) {
        const auto err = errorOf(reply, token);
        reply->deleteLater();
        throw err;
    }
    if (!accepted.contains(status)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        discard(reply);
        throw DownloadHttpError(DownloadHttpError::Kind::badStatus,
                                QStringLiteral("The server answered with status %1%2")
                                    .arg(status)
                                    .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
                                status);
    }
    co_return reply.data();
}

QCoro::Task<qint64> DownloadHttpClient::readInto(QNetworkReply *reply, char *buffer, qint64 capacity, CancelToken *token)
{
    QPointer<QNetworkReply> r = reply;
    while (r && r->bytesAvailable() == 0 && !r->isFinished()) {
        ReplyEvent event(r, false);
        co_await event;
    }
    if (!r)
        throw DownloadHttpError(DownloadHttpError::Kind::cancel, QStringLiteral("The request was canceled"));
    if (r->bytesAvailable() > 0) {
        const qint64 n = r->read(buffer, capacity);
        if (n > 0)
            co_return n;
    }
    // A body that is still coming never reads as its end.
    if (!r->isFinished())
        throw DownloadHttpError(DownloadHttpError::Kind::connection, r->errorString());
    // Finished with nothing left: a clean end, or a transfer that broke off.
    if (r->error() != QNetworkReply::NoError)
        throw errorOf(r, token);
    co_return 0;
}
