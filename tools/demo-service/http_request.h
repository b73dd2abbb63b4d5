#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QUrlQuery>

// One parsed request as the handlers see it. Header names are lower-cased.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // raw request target, path plus query
    QString path; // percent-decoded path
    QUrlQuery query; // decoded with the usual form rules
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
    QHostAddress localAddress; // which loopback address the client called
    quint16 localPort = 0;

    QByteArray header(const QByteArray &name) const { return headers.value(name); }
    bool hasQueryItem(const QString &key) const { return query.hasQueryItem(key); }
    QString queryValue(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};
