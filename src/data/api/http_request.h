#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <functional>

/// One request for HttpClient. A relative url resolves against the client's
/// base address; an absolute one is used unchanged.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    /// Sent with this request; kept across redirects only on the same origin.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray contentType;
    /// Which statuses count as an answer; default 200–299.
    std::function<bool(int)> acceptStatus;

    static bool isSuccess(int status) { return status >= 200 && status <= 299; }
};
