/*
 * Answers HTTP requests on the loopback address from a table of prepared responses. onConnection
 * gathers each socket's bytes, cuts out complete request heads, records them in requests and
 * passes them to serve, which looks up the route and writes the answer. Routes are looked up per
 * request, so they can change while the server runs. listen() has to come before port() and url(),
 * which read the server it creates.
 */
#include "scripted_http_server.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

ScriptedHttpServer::ScriptedHttpServer(QObject *parent) : QObject(parent) {}

ScriptedHttpServer::~ScriptedHttpServer() = default;

bool ScriptedHttpServer::listen(const std::optional<QSslConfiguration> &tls)
{
    if (tls) {
        auto *ssl = new QSslServer(this);
        ssl->setSslConfiguration(*tls);
        m_server = ssl;
        m_tls = true;
    } else {
        m_server = new QTcpServer(this);
    }
    // Both server kinds are handled through QTcpServer; with TLS the signal comes once the
    // handshake is done. The loop empties the queue, as several connections may be waiting.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection())
            onConnection(s);
    });
    return m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
}

quint16 ScriptedHttpServer::port() const
{
    return m_server->serverPort();
}

QString ScriptedHttpServer::url(const QString &path) const
{
    // The path goes in last, so a percent sequence such as %20 in it is not taken for a place
    // marker.
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port()).arg(path);
}

void ScriptedHttpServer::setRoute(const QByteArray &path, const ScriptedResponse &response)
{
    m_routes.insert(path, response);
}

void ScriptedHttpServer::setRedirectChain(const QByteArray &prefix, int hops, const QString &target)
{
    for (int i = 0; i < hops; ++i) {
        ScriptedResponse r;
        r.status = 302;
        // With prefix "/r" and three hops, /r0 leads to /r1, /r1 to /r2 and /r2 to target. Zero
        // hops set no route.
        const QByteArray next = i + 1 < hops ? prefix + QByteArray::number(i + 1) : target.toUtf8();
        r.headers << qMakePair(QByteArrayLiteral("Location"), next);
        setRoute(prefix + QByteArray::number(i), r);
    }
}

void ScriptedHttpServer::onConnection(QTcpSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // One read may hold several requests or part of one. An incomplete head stays in the
        // buffer for the next readyRead.
        for (;;) {
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // Removes the head alone, so requests are expected to carry no body.
            buffer->remove(0, end + 4);
            ReceivedRequest request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                           lines.at(i).mid(colon + 1).trimmed());
            }
            requests.append(request);
            serve(socket, request);
        }
    });
}

void ScriptedHttpServer::serve(QTcpSocket *socket, const ReceivedRequest &request)
{
    // The path includes any query string, so "/a?x=1" needs a route of its own.
    ScriptedResponse r = m_routes.value(request.path, ScriptedResponse{404, {}, "not found"});
    QByteArray body = r.body;
    int status = r.status;
    QList<QPair<QByteArray, QByteArray>> headers = r.headers;
    const QByteArray range = request.headers.value("range");
    // Handles open-ended ranges only. For "bytes=100-" and a 250-byte body, from is 100 and the
    // answer is 206 with "bytes 100-249/250" and 150 bytes. A start at or past the end gets the
    // scripted status and whole body.
    if (r.honourRange && range.startsWith("bytes=") && range.endsWith('-')) {
        const qint64 from = range.mid(6, range.size() - 7).toLongLong();
        if (from < body.size()) {
            status = 206;
            headers << qMakePair(QByteArrayLiteral("Content-Range"),
                                 QByteArray("bytes ") + QByteArray::number(from) + '-'
                                     + QByteArray::number(body.size() - 1) + '/' + QByteArray::number(body.size()));
            body = body.mid(from);
        }
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
    bool hasLength = false;
    for (const auto &h : std::as_const(headers)) {
        head += h.first + ": " + h.second + "\r\n";
        // A scripted Content-Length takes precedence, so a route can announce a length that
        // differs from its body.
        hasLength = hasLength || h.first.toLower() == "content-length";
    }
    if (!hasLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);

    if (r.dropAfter >= 0) {
        socket->write(body.left(r.dropAfter));
        socket->flush();
        QPointer<QTcpSocket> s = socket;
        // abort() discards unsent data, so the pause gives the partial body time to go out first.
        QTimer::singleShot(50, socket, [s] {
            if (s)
                s->abort();
        });
        return;
    }
    if (r.chunkDelayMs <= 0) {
        socket->write(body);
        return;
    }
    // Slow server: one piece per tick.
    auto offset = std::make_shared<qint64>(0);
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, timer, offset, body, chunk = r.chunkSize] {
        // The timer belongs to the socket and ends with it. A 150 KiB body in 64 KiB pieces takes
        // three ticks, and the fourth stops the timer.
        if (socket->state() != QAbstractSocket::ConnectedState || *offset >= body.size()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        socket->write(body.mid(*offset, chunk));
        *offset += chunk;
    });
    timer->start(r.chunkDelayMs);
}
