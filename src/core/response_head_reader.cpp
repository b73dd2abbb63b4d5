/*
 * Sends one GET over a socket of its own, collects bytes until the blank line and parses only the
 * head. Socket signals, the time-out and the cancel token race to report an outcome through
 * finish() or fail(); the first one wins and wakes the coroutine, which tears the socket down and
 * returns or throws. confirmOneLocation() repeats a redirect through read() and checks its
 * Location lines.
 */
#include "core/response_head_reader.h"

#include "core/cancel_token.h"
#include "core/http_error.h"

#include <QCoroSignal>
#include <QSslSocket>
#include <QTimer>
#include <memory>

namespace {

QByteArray requestFor(const QUrl &url, const QList<ResponseHeadReader::Header> &headers)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets, but the Host header needs them to set it apart
    // from the port: "::1" on port 8443 becomes "[::1]:8443".
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());

    QByteArray out = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : headers) {
        const QByteArray lower = name.toLower();
        if (lower == "host" || lower == "connection")
            continue;
        // A header that could split the request is not ours to send.
        if (!ResponseHead::isHeaderName(name) || value.contains('\r') || value.contains('\n'))
            continue;
        out += name + ": " + value + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    return out;
}

} // namespace

QCoro::Task<ResponseHead> ResponseHeadReader::read(QUrl url, QList<Header> headers, QSslConfiguration ssl, int timeoutMs,
                                                   CancelToken *token)
{
    const QUrl shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!https && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        throw HttpError(HttpError::Kind::Connection, QStringLiteral("unsupported scheme %1").arg(url.scheme()), shown);
    if (token && token->isCanceled())
        throw HttpError(HttpError::Kind::Connection, QStringLiteral("The request was canceled"), shown);

    auto socket = std::make_unique<QSslSocket>();
    QByteArray received;
    bool done = false;
    std::optional<HttpError> failure;
    QTimer timer;
    timer.setSingleShot(true);
    // Every outcome starts this; the coroutine resumes on its timeout.
    QTimer wake;
    wake.setSingleShot(true);
    // Resuming through a zero timer puts the coroutine on a later turn of the event loop, so the
    // socket is not destroyed inside one of its own signal handlers.
    auto finish = [&] {
        done = true;
        wake.start(0);
    };

    const QByteArray request = requestFor(url, headers);
    auto fail = [&](HttpError::Kind kind, const QString &why) {
        if (done)
            return;
        failure.emplace(kind, why, shown);
        finish();
    };
    QObject::connect(socket.get(), &QSslSocket::connected, socket.get(), [&] {
        if (!https)
            socket->write(request);
    });
    QObject::connect(socket.get(), &QSslSocket::encrypted, socket.get(), [&] { socket->write(request); });
    // Recorded as Tls before the socket reports its general error, which fail() then ignores.
    QObject::connect(socket.get(), &QSslSocket::sslErrors, socket.get(), [&](const QList<QSslError> &errors) {
        fail(HttpError::Kind::Tls, errors.isEmpty() ? QStringLiteral("TLS handshake failed") : errors.first().errorString());
    });
    // The server may close as soon as it has answered; with a complete head in hand that is no
    // failure.
    QObject::connect(socket.get(), &QSslSocket::errorOccurred, socket.get(), [&](QAbstractSocket::SocketError) {
        if (!done && ResponseHead::length(received) == 0)
            fail(HttpError::Kind::Connection, socket->errorString());
    });
    QObject::connect(socket.get(), &QSslSocket::readyRead, socket.get(), [&] {
        // Caps the buffer at 65536 + 4 = 65540 bytes, so the argument never goes negative; past
        // 65536 bytes without a blank line the answer is refused.
        received += socket->read(maxHeadBytes + 4 - received.size());
        if (done)
            return;
        if (ResponseHead::length(received) > 0)
            finish();
        else if (received.size() > maxHeadBytes)
            fail(HttpError::Kind::Connection, QStringLiteral("answer head longer than %1 bytes").arg(maxHeadBytes));
    });
    QObject::connect(&timer, &QTimer::timeout, socket.get(),
                     [&] { fail(HttpError::Kind::ConnectTimeout, QStringLiteral("no answer within %1 ms").arg(timeoutMs)); });
    QMetaObject::Connection cancelConn;
    if (token)
        cancelConn = QObject::connect(token, &CancelToken::canceled, socket.get(),
                                      [&] { fail(HttpError::Kind::Connection, QStringLiteral("The request was canceled")); });

    // One limit for connecting, the handshake and the whole head; partial data does not restart
    // it.
    timer.start(timeoutMs);
    const quint16 port = quint16(url.port(https ? 443 : 80));
    if (https) {
        socket->setSslConfiguration(ssl);
        socket->connectToHostEncrypted(url.host(), port);
    } else {
        socket->connectToHost(url.host(), port);
    }

    co_await qCoro(&wake, &QTimer::timeout);
    // The token is the sender of this connection, so socket->disconnect() below would not remove
    // it.
    QObject::disconnect(cancelConn);
    timer.stop();
    // The handlers capture locals by reference, and abort() or the socket's destructor could still
    // emit signals; cutting them off first keeps the handlers from running during teardown.
    socket->disconnect();
    socket->abort();
    if (failure)
        throw *failure;
    // The buffer may already hold body bytes; only the part through the first blank line is
    // parsed.
    const auto head = ResponseHead::parse(received.left(ResponseHead::length(received)));
    if (!head)
        throw HttpError(HttpError::Kind::Connection, QStringLiteral("malformed answer head"), shown);
    co_return *head;
}

QCoro::Task<> ResponseHeadReader::confirmOneLocation(QUrl url, QList<Header> headers, QSslConfiguration ssl, int timeoutMs,
                                                     QByteArray seen, CancelToken *token)
{
    const ResponseHead head = co_await read(url, std::move(headers), std::move(ssl), timeoutMs, token);
    const QList<QByteArray> locations = head.values("location");
    const QUrl shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (locations.size() > 1)
        throw HttpError(HttpError::Kind::Redirect, QStringLiteral("redirect with %1 location headers").arg(locations.size()),
                        shown, head.status);
    // The comparison is by bytes: a relative and an absolute spelling of the same target count as
    // changed.
    if (head.status < 300 || head.status > 399 || locations.isEmpty() || locations.first().trimmed() != seen.trimmed())
        throw HttpError(HttpError::Kind::Redirect, QStringLiteral("redirect changed between two requests"), shown, head.status);
}
