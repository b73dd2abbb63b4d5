#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QSet>
#include <QUrl>

class CancelToken;
class QNetworkAccessManager;
class QNetworkReply;

/// The HTTP client of one transfer: its own connection manager, default
/// headers sent with every request in their order, no automatic redirects,
/// no cookie jar, a connect timeout (until the response headers) and a
/// receive timeout (the longest pause between two pieces of data).
class DownloadHttpClient {
public:
    DownloadHttpClient();
    ~DownloadHttpClient();
    DownloadHttpClient(const DownloadHttpClient &) = delete;
    DownloadHttpClient &operator=(const DownloadHttpClient &) = delete;

    using Header = QPair<QByteArray, QByteArray>;

    int connectTimeoutMs = 30'000;
    int receiveTimeoutMs = 3'600'000;
    /// The longest time without a byte arriving, headers or body.
    int inactivityTimeoutMs = defaultInactivityTimeoutMs();

    /// Process-wide default of inactivityTimeoutMs (30 s unless configured).
    static int defaultInactivityTimeoutMs();
    static void setDefaultInactivityTimeoutMs(int ms);

    const QList<Header> &headers() const { return m_headers; }
    void setHeader(const QByteArray &name, const QByteArray &value);
    /// Removes every default header whose lower-case name is in names.
    void removeHeaders(const QSet<QByteArray> &lowerCaseNames);

    /// Bytes of body Qt holds for a reply before it stops reading from the
    /// socket. Smaller limits hand over between Qt's network thread and ours
    /// more often, which costs more than the memory saved.
    static constexpr qint64 readBufferSize = 1 << 20;

    /// Sends a GET and completes once the status and headers are in; the
    /// body is left to read with readInto. Throws DownloadHttpError for a
    /// connection failure, a timeout, a cancellation through the token and a
    /// status outside accepted (the reply is then gone).
    QCoro::Task<QNetworkReply *> get(const QUrl &url, const QSet<int> &accepted, CancelToken *token);

    /// Waits for body bytes and moves up to capacity of them into buffer;
    /// returns how many, 0 once the body has ended. Throws DownloadHttpError
    /// when the transfer broke off.
    static QCoro::Task<qint64> readInto(QNetworkReply *reply, char *buffer, qint64 capacity, CancelToken *token);

    /// Stops a reply without reading its body.
    static void discard(QNetworkReply *reply);

    static int statusOf(const QNetworkReply *reply);

private:
    QNetworkAccessManager *m_nam;
    QList<Header> m_headers;
};
