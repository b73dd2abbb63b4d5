#pragma once

#include <QByteArray>
#include <QUrl>

/// An answer that HttpClient accepted.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QUrl url; ///< after redirects

    /// True when the answer declares JSON ("application/json", "…+json").
    bool declaresJson() const
    {
        const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
        return type == "application/json" || type.endsWith("+json") || type == "text/json";
    }
};
