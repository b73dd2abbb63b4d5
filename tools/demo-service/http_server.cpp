/*
 * Serves HTTPS requests on loopback addresses and passes each complete request to one handler
 * function. listen() opens a TLS server per address, accept() wires up new sockets, and readFrom()
 * gathers bytes in a buffer kept on the socket until handleOne() can cut a request out of it.
 * send() writes the answer, applies byte ranges and logs a line. Everything is driven by signals,
 * so an event loop must run, and a slow handler holds up the other connections.
 */
#include "http_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr qsizetype kMaxHeader = 64 * 1024;
constexpr qsizetype kMaxBody = 4 * 1024 * 1024;
// Idle keep-alive connections are closed so a long run does not gather sockets.
constexpr int kIdleMs = 60000;
// Names the dynamic property that keeps a socket's unfinished input between reads; it disappears
// together with the socket.
const char *kBufferProperty = "vyxBuffer";

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// "bytes=a-b", "bytes=a-" or "bytes=-n"; false when unusable.
bool parseRange(const QByteArray &value, qint64 size, qint64 *from, qint64 *to)
{
    // A list of several ranges is treated as unusable, which send() answers with 416.
    if (!value.startsWith("bytes=") || value.contains(','))
        return false;
    const QByteArray rangeText = value.mid(6).trimmed();
    const int dash = rangeText.indexOf('-');
    if (dash < 0)
        return false;
    const QByteArray a = rangeText.left(dash).trimmed();
    const QByteArray b = rangeText.mid(dash + 1).trimmed();
    bool ok = true;
    // The suffix form counts from the end: "bytes=-200" of 1000 bytes gives 800 to 999. A suffix
    // longer than the body starts at 0.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&ok);
        if (!ok || n <= 0)
            return false;
        *from = qMax<qint64>(0, size - n);
        *to = size - 1;
    } else {
        *from = a.toLongLong(&ok);
        // The flag is tested here because converting the end value below overwrites it.
        if (!ok)
            return false;
        *to = b.isEmpty() ? size - 1 : qMin(size - 1, b.toLongLong(&ok));
        if (!ok)
            return false;
    }
    // Both ends are inclusive. Of 1000 bytes, "900-5000" has been cut to 900 to 999, while "1000-"
    // fails because it starts behind the last byte. An empty body fails for every range.
    return *from <= *to && *from < size;
}

} // namespace

HttpServer::HttpServer(QSslConfiguration tls, Handler handler, QObject *parent)
    : QObject(parent), m_tls(std::move(tls)), m_handler(std::move(handler))
{ }

bool HttpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // The IPv6 loopback address is refused as well, by the protocol test. The caller must pass a
    // valid error pointer.
    if (!address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("refusing non-loopback address ") + address.toString();
        return false;
    }
    auto *server = new QSslServer(this);
    server->setSslConfiguration(m_tls);
    server->setHandshakeTimeout(10000);
    server->setMaxPendingConnections(512);
    if (!server->listen(address, port)) {
        *error = address.toString() + QLatin1Char(':') + QString::number(port) + QStringLiteral(": ") + server->errorString();
        delete server;
        return false;
    }
    connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] { accept(server); });
    // A client that does not trust the CA shows up here, not as a request.
    connect(server, &QSslServer::errorOccurred, this, [address](QSslSocket *socket, QAbstractSocket::SocketError) {
        const QByteArray line = "DemoService: TLS handshake failed on " + address.toString().toLatin1() + ": "
            + socket->errorString().toUtf8() + '\n';
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
    });
    m_servers << server;
    return true;
}

void HttpServer::accept(QSslServer *server)
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(kIdleMs);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
        idle->start();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
            // The idle time counts from the last bytes received, so each arrival starts it afresh.
            idle->start();
            readFrom(socket);
        });
        // Deletion is deferred because the socket can disconnect while readFrom() is still using
        // it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came in before the connection to readyRead was made may not be signalled
        // again.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void HttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer += socket->readAll();
    // One read can hold several requests, which are answered in order. Once an answer closes the
    // connection, the state test ends the loop.
    while (socket->state() == QAbstractSocket::ConnectedState && handleOne(socket, buffer)) { }
    socket->setProperty(kBufferProperty, buffer);
}

// Returns true only after a request has been taken from the buffer and answered. False means that
// more bytes are needed or that the connection is being closed.
bool HttpServer::handleOne(QTcpSocket *socket, QByteArray &buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > kMaxHeader) {
            buffer.clear();
            socket->disconnectFromHost();
        }
        return false;
    }
    HttpRequest request;
    // The addresses are filled in first because the error answers below are logged with them too.
    request.localAddress = socket->localAddress();
    request.localPort = socket->localPort();
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3) {
        buffer.clear();
        send(socket, request, HttpResponse::error(400, "Bad request line"), false);
        return false;
    }
    request.method = first[0];
    request.target = first[1];
    const QByteArray version = first[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A missing or non-numeric length converts to 0, which means no body. The limit is tested on
    // the declared length, before the body has arrived.
    const qint64 length = request.header("content-length").toLongLong();
    if (length < 0 || length > kMaxBody) {
        buffer.clear();
        send(socket, request, HttpResponse::error(413, "Body too large"), false);
        return false;
    }
    // The buffer stays as it is, so the headers are parsed again when more bytes arrive.
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.body = buffer.mid(headerEnd + 4, length);
    // What remains is the start of the next request on this connection.
    buffer.remove(0, headerEnd + 4 + length);

    const qsizetype q = request.target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(q < 0 ? request.target : request.target.left(q));
    if (q >= 0) {
        // Form rules: "+" is a space in query values.
        QByteArray rawQuery = request.target.mid(q + 1);
        // Thus "a+b" becomes "a%20b", while a literal plus, sent as "%2B", is kept.
        rawQuery.replace('+', "%20");
        request.query.setQuery(QString::fromLatin1(rawQuery));
    }
    const QByteArray connection = request.header("connection").toLower();
    // HTTP/1.1 connections stay open unless the client says "close"; for other versions the client
    // has to ask for it.
    const bool keepAlive = version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
    HttpResponse response;
    // An exception must not escape into the event loop, so it becomes a 500 answer with its text.
    try {
        response = m_handler(request);
    } catch (const std::exception &e) {
        response = HttpResponse::error(500, e.what());
    }
    send(socket, request, std::move(response), keepAlive);
    return true;
}

void HttpServer::send(QTcpSocket *socket, const HttpRequest &request, HttpResponse response, bool keepAlive)
{
    QByteArray body = std::move(response.body);
    QByteArray extra;
    if (response.rangeable && response.status == 200) {
        extra += "Accept-Ranges: bytes\r\n";
        const QByteArray range = request.header("range");
        if (!range.isEmpty()) {
            qint64 from = 0, to = 0;
            if (parseRange(range, body.size(), &from, &to)) {
                extra += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                    + QByteArray::number(body.size()) + "\r\n";
                // The extra one is there because both ends count: 800 to 999 is 200 bytes.
                body = body.mid(from, to - from + 1);
                response.status = 206;
            } else {
                extra += "Content-Range: bytes */" + QByteArray::number(body.size()) + "\r\n";
                body.clear();
                response.status = 416;
            }
        }
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    // The length is taken after the range cut. A HEAD request gets the same number although the
    // body is not written.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "Access-Control-Allow-Origin: *\r\n";
    head += extra;
    for (const auto &[name, value] : std::as_const(response.headers))
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (request.method != "HEAD")
        socket->write(body);
    // Qt still sends the bytes already queued before it closes the connection.
    if (!keepAlive)
        socket->disconnectFromHost();

    const QByteArray line = "DemoService: " + QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1() + ' '
        + request.localAddress.toString().toLatin1() + ' ' + request.method + ' ' + request.target.left(300) + ' '
        + QByteArray::number(response.status) + ' ' + QByteArray::number(body.size()) + '\n';
    // DemoServiceProcess reads this output through a pipe while the service runs; without the
    // flush, lines would wait in the stdio buffer.
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}
