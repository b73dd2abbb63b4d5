#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslServer>
#include <QString>
#include <functional>

/// A scripted HTTPS/1.1 server on 127.0.0.1 for the installer download
/// tests. Each route answers with raw status, headers and body; every reply
/// closes the connection. The certificate is made with the openssl command.
class LoopbackHttpsServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool sendLength = true;
        bool hang = false;  ///< never answer
        bool trickle = false;  ///< send the body in two parts 200 ms apart
    };
    using Route = std::function<Reply(const QByteArray &path)>;

    /// Writes key and certificate into dir; returns false when openssl fails.
    bool start(const QString &dir);
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const;
    QString certificateFile() const { return m_certFile; }
    /// Routes by path prefix; the longest matching prefix wins.
    void route(const QByteArray &prefix, Route r) { m_routes.insert(prefix, std::move(r)); }
    int requestCount() const { return m_requests; }
    void resetCount() { m_requests = 0; }

private:
    void serve(QSslSocket *socket);

    QSslServer m_server;
    QString m_certFile;
    QHash<QByteArray, Route> m_routes;
    int m_requests = 0;
};
