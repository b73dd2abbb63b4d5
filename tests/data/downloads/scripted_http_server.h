#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

/// What the server answers on one path.
struct ScriptedResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Answers "Range: bytes=N-" with 206, the rest of body and a content-range.
    bool honourRange = false;
    /// Closes the connection after this many body bytes (a full length is announced).
    qint64 dropAfter = -1;
    /// Sends the body in pieces of chunkSize with this pause between them.
    int chunkDelayMs = 0;
    qint64 chunkSize = 64 * 1024;
};

struct ReceivedRequest {
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  ///< lower-case names
};

/// Loopback HTTP/1.1 server for the download tests, plain or TLS, scripted
/// per path and able to misbehave (drop mid-body, send slowly).
class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedHttpServer(QObject *parent = nullptr);
    ~ScriptedHttpServer() override;

    /// Listens on 127.0.0.1 at a free port; with tls set, speaks HTTPS.
    bool listen(const std::optional<QSslConfiguration> &tls = std::nullopt);
    quint16 port() const;
    QString url(const QString &path) const;

    void setRoute(const QByteArray &path, const ScriptedResponse &response);
    /// A chain of redirects path0 -> path1 -> ... ending at target.
    void setRedirectChain(const QByteArray &prefix, int hops, const QString &target);

    QList<ReceivedRequest> requests;

private:
    void onConnection(QTcpSocket *socket);
    void serve(QTcpSocket *socket, const ReceivedRequest &request);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QByteArray, ScriptedResponse> m_routes;
};
