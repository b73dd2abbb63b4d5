#include "loopback_https_server.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

bool LoopbackHttpsServer::start(const QString &dir)
{
    const QString key = dir + QStringLiteral("/key.pem");
    m_certFile = dir + QStringLiteral("/cert.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_certFile,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Also false when openssl could not be started at all.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return false;
    QFile kf(key), cf(m_certFile);
    if (!kf.open(QIODevice::ReadOnly) || !cf.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(QSslCertificate(cf.readAll()));
    ssl.setPrivateKey(QSslKey(kf.readAll(), QSsl::Rsa));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(ssl);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (auto *s = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
            serve(s);
    });
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackHttpsServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LoopbackHttpsServer::serve(QSslSocket *socket)
{
    // Held by the handler below, so it lasts as long as the connection and joins a request that
    // arrives in pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n"))
            return;
        ++m_requests;
        // "GET /a/b HTTP/1.1" gives "/a/b"; value(1) yields an empty path when there is no second
        // word.
        const QByteArray path = buffer->split(' ').value(1);
        buffer->clear();
        Route handler;
        // Starting at -1 lets an empty prefix match too. For "/a/b/c", "/a/b" (4) beats "/a" (2)
        // in whatever order the hash yields them.
        qsizetype best = -1;
        for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
            if (path.startsWith(it.key()) && it.key().size() > best) {
                best = it.key().size();
                handler = it.value();
            }
        }
        Reply r = handler ? handler(path) : Reply{404, {}, "no route", true, false};
        if (r.hang)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n";
        for (const auto &[name, value] : r.headers)
            out += name + ": " + value + "\r\n";
        if (r.sendLength)
            out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        out += "\r\n";
        if (r.trickle) {
            const qsizetype half = r.body.size() / 2;
            socket->write(out + r.body.left(half));
            // With the socket as context, the timer's call is dropped if the socket is deleted
            // within the 200 ms.
            QTimer::singleShot(200, socket, [socket, rest = r.body.mid(half)] {
                socket->write(rest);
                socket->disconnectFromHost();
            });
            return;
        }
        socket->write(out + r.body);
        socket->disconnectFromHost();
    });
}
