#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;
class TestCertificates;

/// One request as the scripted server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; ///< as sent: path and query, still encoded
    QString path; ///< decoded path
    QByteArray rawQuery; ///< still encoded, "" without a query
    QList<QPair<QByteArray, QByteArray>> headers; ///< names in lower case
    QByteArray body;
    QHostAddress localAddress;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    /// Keys of the query in their order.
    QStringList queryKeys() const;
    /// The decoded value of a query key ("+" is not a space); none when absent.
    std::optional<QString> queryValue(const QString &key) const;
};

/// What the scripted server does with one request.
struct ScriptedResponse {
    enum class Action {
        Respond, ///< status, headers and body
        HangUp, ///< close the connection without answering
        Stall, ///< keep the connection open and never answer
        StallBody, ///< send the status, headers and half the body, then nothing
        RespondAndClose, ///< status, headers and body, then close the connection
    };
    Action action = Action::Respond;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; ///< "Content-Length" is added unless headers carry one
    int delayMs = 0; ///< wait before sending anything
    /// Answers "Range: bytes=N-" with 206, the rest of body and a Content-Range.
    bool honourRange = false;
    /// Closes the connection after this many body bytes (the full length is announced).
    qint64 dropAfter = -1;
    /// Sends the body in pieces of chunkSize, one every chunkDelayMs.
    int chunkDelayMs = 0;
    qint64 chunkSize = 64 * 1024;
    /// Without a Content-Length the body ends when the server closes the connection.
    bool sendLength = true;
    /// Closes the connection after the answer ("Connection: close").
    bool closeAfter = false;

    static ScriptedResponse json(const QByteArray &body, int status = 200);
    static ScriptedResponse text(const QByteArray &body, const QByteArray &contentType = "text/html; charset=utf-8",
                                 int status = 200);
    static ScriptedResponse empty(int status);
    static ScriptedResponse redirect(const QByteArray &location, int status = 302);
    static ScriptedResponse hangUp();
    static ScriptedResponse stall();
};

/// A small loopback HTTP/1.1 server (optionally HTTPS) that answers from a
/// script, for tests of client behaviour against misbehaving services. One
/// server may listen on several loopback addresses with the same port.
class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest &)>;

    explicit ScriptedHttpServer(QObject *parent = nullptr);
    ~ScriptedHttpServer() override;

    /// Serve TLS with the given server certificate (call before listen()).
    void useTls(const TestCertificates &certificates);
    /// Listens on address; port 0 takes the port of an earlier listen(), or a free one.
    bool listen(const QHostAddress &address, quint16 port = 0);
    /// Stops listening: new connections to the port are refused.
    void close();
    quint16 port() const { return m_port; }
    /// "http(s)://127.0.0.1:<port>" + path.
    QString url(const QString &path) const;
    QString errorString() const { return m_error; }

    /// Answers by exact decoded path first, then by the handler, else 404.
    void route(const QString &path, const ScriptedResponse &response);
    void setHandler(Handler handler);
    /// A chain of hops redirects prefix0 -> prefix1 -> ... ending at target.
    void setRedirectChain(const QString &prefix, int hops, const QString &target);

    QList<RecordedRequest> requests() const { return m_requests; }
    /// The last request for a decoded path, or none.
    std::optional<RecordedRequest> lastRequest(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived();

private:
    friend class ScriptedConnection;
    ScriptedResponse answer(const RecordedRequest &request);

    QList<QTcpServer *> m_servers;
    quint16 m_port = 0;
    QString m_error;
    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QString, ScriptedResponse> m_routes;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
};
