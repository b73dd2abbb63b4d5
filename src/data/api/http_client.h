#pragma once

#include "data/api/http_request.h"
#include "data/api/http_response.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;

/// Asynchronous HTTP(S) over one shared QNetworkAccessManager: base address,
/// connect and receive time-outs, a request interceptor, redirects that are
/// followed hop by hop (the interceptor runs again for every host) and TLS
/// with full verification. Failures raise HttpError.
class HttpClient : public QObject {
    Q_OBJECT
public:
    /// Called for every request sent, redirects included; decides by the request's url.
    using Interceptor = std::function<void(QNetworkRequest &)>;

    struct Options {
        QUrl baseUrl;
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds receiveTimeout{30000};
        Interceptor interceptor;
    };

    explicit HttpClient(Options options, QObject *parent = nullptr);
    ~HttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request);

    QUrl resolve(const QUrl &url) const;
    const Options &options() const { return m_options; }
    /// For later requests; tests shorten them to meet a stalled peer.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
    {
        m_options.connectTimeout = connect;
        m_options.receiveTimeout = receive;
    }

private:
    Options m_options;
    QNetworkAccessManager *m_nam;
};
