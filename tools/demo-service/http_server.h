#pragma once

#include "http_request.h"
#include "http_response.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>

#include <functional>

class QSslServer;
class QTcpSocket;

// A small HTTPS/1.1 server with keep-alive, one listener per loopback address.
// Handlers run on the event loop thread; every request gets one log line.
class HttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    HttpServer(QSslConfiguration tls, Handler handler, QObject *parent = nullptr);

    // Refuses addresses outside 127.0.0.0/8.
    bool listen(const QHostAddress &address, quint16 port, QString *error);

private:
    void accept(QSslServer *server);
    void readFrom(QTcpSocket *socket);
    bool handleOne(QTcpSocket *socket, QByteArray &buffer);
    void send(QTcpSocket *socket, const HttpRequest &request, HttpResponse response, bool keepAlive);

    QSslConfiguration m_tls;
    Handler m_handler;
    QList<QSslServer *> m_servers;
};
