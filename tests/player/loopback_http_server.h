/*
 * Answers HTTP requests on a loopback address from a table of fixed replies, then from a folder,
 * and otherwise with 404. Each connection has its own buffer, which serve() fills as bytes arrive
 * and empties one request at a time. Everything runs in the event loop of the owning thread, so a
 * test must keep that loop turning while it waits for an answer.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

/// A tiny HTTP/1.1 server on one loopback address: fixed routes, files from a
/// folder, and a log of the paths asked for.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    // Port 0 lets the system pick a free port, so servers can run side by side. origin() reports
    // the port chosen, and is useful only once isListening() is true.
    explicit LoopbackHttpServer(const QString &address)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
        m_ok = m_server.listen(QHostAddress(address), 0);
        m_address = address;
    }
    bool isListening() const { return m_ok; }
    QString origin() const { return QStringLiteral("http://%1:%2").arg(m_address).arg(m_server.serverPort()); }
    QStringList requests;  // "path?query"
    QString fileRoot;

    void route(const QString &path, Reply reply) { m_routes.insert(path, std::move(reply)); }
    void page(const QString &path, const QString &html) { route(path, {200, "text/html; charset=utf-8", html.toUtf8(), {}}); }

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting connections, so all of them are
        // taken.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Bytes need not arrive in whole requests. With one and a half requests in the buffer, the
    // loop answers the first and keeps the half until readyRead brings the rest. Requests are
    // expected to have no body.
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (true) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            const QString target = QString::fromUtf8(requestLine.value(1));
            requests << target;
            const QString path = target.section(QLatin1Char('?'), 0, 0);
            Reply reply;
            // A fixed route wins over a file of the same path. The query plays no part in the
            // choice but stays in the log.
            if (m_routes.contains(path)) {
                reply = m_routes.value(path);
            } else if (!fileRoot.isEmpty() && QFile::exists(QDir(fileRoot).filePath(path.mid(1)))) {
                // mid(1) drops the leading slash; with it, QDir would take the path as absolute
                // and ignore fileRoot.
                QFile f(QDir(fileRoot).filePath(path.mid(1)));
                f.open(QIODevice::ReadOnly);
                reply.body = f.readAll();
                reply.contentType = path.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl"
                    : path.endsWith(QLatin1String(".ts"))                  ? "video/mp2t"
                                                                           : "video/mp4";
            } else {
                reply = {404, "text/plain", "not found", {}};
            }
            // Content-Length marks where the body ends, so the connection can stay open for the
            // next request. The open origin header lets pages from other addresses read the reply,
            // and no-store makes repeated requests reach the log.
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType
                + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                + "\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: no-store\r\n";
            for (const auto &[name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            socket->write(out + "\r\n" + reply.body);
        }
    }

    QTcpServer m_server;
    QString m_address;
    bool m_ok = false;
    QHash<QString, Reply> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
