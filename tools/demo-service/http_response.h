/*
 * Holds one answer as plain data, with static builders for the common kinds; HttpServer::send()
 * adds the framing headers and cuts byte ranges.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <nlohmann/json.hpp>

// One answer. A body may be served in byte ranges when rangeable is set.
struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Has an effect only together with status 200. The builders leave it false, so a handler sets
    // it on the finished response.
    bool rangeable = false;

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }

    static HttpResponse json(const nlohmann::json &value, int status = 200)
    {
        HttpResponse r;
        r.status = status;
        r.contentType = "application/json; charset=utf-8";
        const std::string text = value.dump();
        // dump() throws on text that is not valid UTF-8; inside a handler, HttpServer turns that
        // into a 500 answer.
        r.body = QByteArray(text.data(), qsizetype(text.size()));
        return r;
    }
    static HttpResponse text(const QByteArray &body, const QByteArray &type, int status = 200)
    {
        HttpResponse r;
        r.status = status;
        r.contentType = type;
        r.body = body;
        return r;
    }
    static HttpResponse error(int status, const QByteArray &message)
    {
        return json({{"success", false}, {"status_message", message.toStdString()}}, status);
    }
    static HttpResponse notFound() { return error(404, "Not found"); }
};
