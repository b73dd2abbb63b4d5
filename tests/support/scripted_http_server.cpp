/*
 * Runs a small HTTP/1.1 server inside the test process, which records requests and plays out
 * scripted replies, broken or slow ones included. A Listener passes each new socket descriptor to
 * the callback made in listen(), which wraps it, with TLS if asked for, and attaches a
 * ScriptedConnection. The connection collects bytes until a request is complete, gets its reply
 * from ScriptedHttpServer::answer() and sends it before it looks at the next one. Everything
 * happens on the event loop, so a test that blocks its thread also blocks the server living there.
 */
#include "scripted_http_server.h"

#include "test_certificates.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <memory>

// Tells a missing header from an empty one, which header() returns alike. process() stores names
// in lower case, so only the argument needs folding.
bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &h : headers)
        if (h.first == lower)
            return true;
    return false;
}

// The first of several headers with the same name wins.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &h : headers)
        if (h.first == lower)
            return h.second;
    return {};
}

// Keeps order and repeats: "a=1&b&a=2" gives a, b, a.
QStringList RecordedRequest::queryKeys() const
{
    QStringList keys;
    // Splitting an empty query would yield one empty piece, and with it an empty key.
    if (rawQuery.isEmpty())
        return keys;
    for (const QByteArray &pair : rawQuery.split('&'))
        keys << QUrl::fromPercentEncoding(pair.split('=').value(0));
    return keys;
}

// No value means that the key is absent; "b" and "b=" both give an empty string. The first match
// wins.
std::optional<QString> RecordedRequest::queryValue(const QString &key) const
{
    if (rawQuery.isEmpty())
        return std::nullopt;
    for (const QByteArray &pair : rawQuery.split('&')) {
        // Cuts at the first '=' only, so "k=a=b" has the value "a=b". Decoding comes after the
        // cut, so an encoded '=' or '&' never splits anything.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray k = eq < 0 ? pair : pair.left(eq);
        if (QUrl::fromPercentEncoding(k) == key)
            return eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1));
    }
    return std::nullopt;
}

ScriptedResponse ScriptedResponse::json(const QByteArray &body, int status)
{
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    r.headers << qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    return r;
}

ScriptedResponse ScriptedResponse::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    r.headers << qMakePair(QByteArrayLiteral("Content-Type"), contentType);
    return r;
}

ScriptedResponse ScriptedResponse::empty(int status)
{
    ScriptedResponse r;
    r.status = status;
    return r;
}

ScriptedResponse ScriptedResponse::redirect(const QByteArray &location, int status)
{
    ScriptedResponse r;
    r.status = status;
    r.headers << qMakePair(QByteArrayLiteral("Location"), location);
    return r;
}

// The client sees its connection closed without a single byte of an answer.
ScriptedResponse ScriptedResponse::hangUp()
{
    ScriptedResponse r;
    r.action = Action::HangUp;
    return r;
}

// The connection stays open and silent, so the client has to end the wait by itself.
ScriptedResponse ScriptedResponse::stall()
{
    ScriptedResponse r;
    r.action = Action::Stall;
    return r;
}

namespace {

// Clients go by the number. Codes not listed get a filler, so a 206 from withRange() goes out as
// "206 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

/// Reads requests off one socket and answers them one at a time.
class ScriptedConnection : public QObject {
public:
    // The connection is a child of its socket: when the client goes, the socket deletes itself and
    // this object with it. Timers that use this object as context then no longer fire.
    ScriptedConnection(QTcpSocket *socket, ScriptedHttpServer *server) : QObject(socket), m_socket(socket), m_server(server)
    {
        connect(socket, &QIODevice::readyRead, this, &ScriptedConnection::process);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    }

    // Called for every arrival of bytes. An incomplete request stays in the buffer, and parsing
    // starts over from its head at the next call.
    void process()
    {
        // Bytes that come during a reply are left in the socket; finish() calls back here for
        // them, since readyRead is not repeated for old data.
        if (m_busy)
            return;
        m_buffer += m_socket->readAll();
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splits at '\n' alone; trimming each line removes the '\r'.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qint64 contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers << qMakePair(name, value);
            if (name == "content-length")
                contentLength = value.toLongLong();
        }
        // The 4 is the blank line that ends the head. With headEnd at 40 and a Content-Length of
        // 5, 49 bytes have to be there.
        if (m_buffer.size() < headEnd + 4 + contentLength)
            return;
        request.body = m_buffer.mid(headEnd + 4, contentLength);
        // Removes this request only; whatever follows already belongs to the next one.
        m_buffer.remove(0, headEnd + 4 + contentLength);
        const qsizetype q = request.target.indexOf('?');
        // The path is decoded, so routes are matched in plain text. The query stays encoded until
        // it has been split into pairs.
        request.path = QUrl::fromPercentEncoding(q < 0 ? request.target : request.target.left(q));
        request.rawQuery = q < 0 ? QByteArray() : request.target.mid(q + 1);
        // Tells which of the listening addresses the client called, as they may share a port.
        request.localAddress = m_socket->localAddress();

        const ScriptedResponse response = withRange(m_server->answer(request), request);
        // Set before the delay starts, so a second request on this connection can't overtake a
        // delayed answer.
        m_busy = true;
        QTimer::singleShot(response.delayMs, this, [this, response] { send(response); });
    }

private:
    // Handles only the open form "bytes=N-". For a body of 10 bytes, "bytes=4-" has 8 characters,
    // so mid(6, 1) reads "4"; the reply is a 206 with "bytes 4-9/10" and the last 6 bytes. A start
    // at or past the end gets the full reply.
    static ScriptedResponse withRange(ScriptedResponse r, const RecordedRequest &request)
    {
        const QByteArray range = request.header("range");
        if (!r.honourRange || !range.startsWith("bytes=") || !range.endsWith('-'))
            return r;
        const qint64 from = range.mid(6, range.size() - 7).toLongLong();
        if (from >= r.body.size())
            return r;
        r.status = 206;
        // Needs the full size, so it is written before the body is cut.
        r.headers << qMakePair(QByteArrayLiteral("Content-Range"),
                               "bytes " + QByteArray::number(from) + '-' + QByteArray::number(r.body.size() - 1) + '/'
                                   + QByteArray::number(r.body.size()));
        r.body = r.body.mid(from);
        return r;
    }

    // Tries the special endings first and the plain reply last. The stalling and dropping paths
    // don't call finish(), so the connection stays busy and reads no further request.
    void send(const ScriptedResponse &response)
    {
        using Action = ScriptedResponse::Action;
        if (response.action == Action::Stall)
            return;
        if (response.action == Action::HangUp) {
            m_socket->disconnectFromHost();
            return;
        }
        // Without a length only the end of the connection tells the client where the body ends, so
        // it has to be closed.
        const bool close = response.closeAfter || !response.sendLength || response.action == Action::RespondAndClose;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        bool hasLength = false;
        for (const auto &[name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
            hasLength = hasLength || name.toLower() == "content-length";
        }
        // A Content-Length set by the script is kept, so a test can announce a size other than the
        // real one.
        if (response.sendLength && !hasLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        if (response.action == Action::StallBody) {
            // The head announces the whole body but half of it follows: 4 bytes of 9. The client
            // is left waiting for the rest.
            m_socket->write(head + response.body.left(response.body.size() / 2));
            return;
        }
        // A negative value means no drop; 0 sends the head alone.
        if (response.dropAfter >= 0) {
            m_socket->write(head + response.body.left(response.dropAfter));
            // abort() throws away unsent data, so the bytes are pushed out first and the client
            // gets 50 ms to read them.
            m_socket->flush();
            QPointer<QTcpSocket> socket = m_socket;
            QTimer::singleShot(50, this, [socket] {
                if (socket)
                    socket->abort();
            });
            return;
        }
        if (response.chunkDelayMs > 0) {
            // A slow server: the head now, then one piece per tick.
            m_socket->write(head);
            // Shared, because the lambda can't change what it captured by value, and the position
            // has to last from one tick to the next.
            auto offset = std::make_shared<qint64>(0);
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer, offset, response, close] {
                if (m_socket->state() != QAbstractSocket::ConnectedState) {
                    // deleteLater, because this code runs inside the timer's own signal.
                    timer->deleteLater();
                    return;
                }
                // mid() stops at the end of the body: 10 bytes in pieces of 4 go out as 4, 4 and
                // 2.
                m_socket->write(response.body.mid(*offset, response.chunkSize));
                *offset += response.chunkSize;
                if (*offset >= response.body.size()) {
                    timer->deleteLater();
                    finish(close);
                }
            });
            timer->start(response.chunkDelayMs);
            return;
        }
        m_socket->write(head + response.body);
        finish(close);
    }

    void finish(bool close)
    {
        if (close) {
            // Data already written is still sent before the connection closes. It stays busy, so
            // leftover requests go unanswered.
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        // The next request may have arrived during the reply. The zero timer starts it from the
        // event loop and not from deep inside this call.
        if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &ScriptedConnection::process);
    }

    // The parent of this object, so it is valid for as long as the object lives.
    QTcpSocket *m_socket;
    ScriptedHttpServer *m_server;
    QByteArray m_buffer;
    bool m_busy = false;
};

namespace {

// Hands over the bare descriptor in place of a ready QTcpSocket, so that listen() can choose
// between a plain and a TLS socket.
class Listener : public QTcpServer {
public:
    Listener(ScriptedHttpServer *owner, std::function<void(qintptr)> accept) : QTcpServer(owner), m_accept(std::move(accept)) { }

protected:
    void incomingConnection(qintptr handle) override { m_accept(handle); }

private:
    std::function<void(qintptr)> m_accept;
};

} // namespace

ScriptedHttpServer::ScriptedHttpServer(QObject *parent) : QObject(parent) { }

ScriptedHttpServer::~ScriptedHttpServer() = default;

void ScriptedHttpServer::useTls(const TestCertificates &certificates)
{
    // Read for each new connection and by url(), so it has to be set before clients connect.
    m_tls = true;
    m_certificate = certificates.serverCertificate();
    m_key = certificates.serverKey();
}

// Can be called once per address. Port 0 takes the port of the listener before, so several
// addresses share one; while m_port is still 0, the system picks a free port. On failure
// errorString() has the reason and earlier listeners go on.
bool ScriptedHttpServer::listen(const QHostAddress &address, quint16 port)
{
    auto *listener = new Listener(this, [this](qintptr handle) {
        if (m_tls) {
            auto *socket = new QSslSocket(this);
            if (!socket->setSocketDescriptor(handle)) {
                socket->deleteLater();
                return;
            }
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(m_certificate);
            config.setPrivateKey(m_key);
            // Clients are not asked for a certificate of their own.
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->setSslConfiguration(config);
            // A client that refuses the certificate simply goes away.
            connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError> &) { socket->abort(); });
            // Attached before the handshake starts, so the first decrypted bytes find a reader.
            new ScriptedConnection(socket, this);
            socket->startServerEncryption();
        } else {
            auto *socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(handle)) {
                socket->deleteLater();
                return;
            }
            new ScriptedConnection(socket, this);
        }
    });
    const quint16 wanted = port != 0 ? port : m_port;
    if (!listener->listen(address, wanted)) {
        m_error = listener->errorString();
        delete listener;
        return false;
    }
    m_port = listener->serverPort();
    m_servers << listener;
    return true;
}

// Only stops new connections; open ones are still answered. The port is remembered, so url() still
// names the address, now with nobody listening.
void ScriptedHttpServer::close()
{
    for (QTcpServer *server : m_servers)
        server->close();
}

// Replaces an earlier reply for the same path. A reply that is already waiting out its delay is a
// copy and doesn't change.
void ScriptedHttpServer::route(const QString &path, const ScriptedResponse &response)
{
    m_routes.insert(path, response);
}

void ScriptedHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

QString ScriptedHttpServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(path);
}

// With prefix "/r", 3 hops and target "/end", /r0 leads to /r1, /r1 to /r2 and /r2 to /end. The
// client starts at prefix + "0"; 0 hops set up nothing.
void ScriptedHttpServer::setRedirectChain(const QString &prefix, int hops, const QString &target)
{
    for (int i = 0; i < hops; ++i) {
        const QString next = i + 1 < hops ? prefix + QString::number(i + 1) : target;
        route(prefix + QString::number(i), ScriptedResponse::redirect(next.toUtf8()));
    }
}

// Searches from the newest request back and returns a copy, which later requests don't touch.
std::optional<RecordedRequest> ScriptedHttpServer::lastRequest(const QString &path) const
{
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it)
        if (it->path == path)
            return *it;
    return std::nullopt;
}

// Records first, then signals, then looks up the reply, so a directly connected slot can still set
// the route for this very request. A fixed route goes before the handler; with neither, the client
// gets a 404.
ScriptedResponse ScriptedHttpServer::answer(const RecordedRequest &request)
{
    m_requests << request;
    emit requestReceived();
    const auto it = m_routes.constFind(request.path);
    if (it != m_routes.constEnd())
        return *it;
    if (m_handler)
        return m_handler(request);
    return ScriptedResponse::text("not found", "text/plain", 404);
}
