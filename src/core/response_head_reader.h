#pragma once

#include "core/response_head.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>

class CancelToken;

/// Reads only the head of a GET answer over a connection of its own.
/// Qt's HTTP layer folds repeated headers and keeps the last Location of a
/// redirect, so a redirect with two targets looks like one; this reader sees
/// what the server actually sent.
class ResponseHeadReader {
public:
    using Header = QPair<QByteArray, QByteArray>;

    /// The longest header block accepted.
    static constexpr int maxHeadBytes = 64 * 1024;

    /// Sends GET url with headers and returns the answer's head; the body is
    /// never read. Throws HttpError (Connection, Tls, ConnectTimeout) when
    /// no well-formed head arrives within timeoutMs, or the token cancels.
    static QCoro::Task<ResponseHead> read(QUrl url, QList<Header> headers, QSslConfiguration ssl, int timeoutMs,
                                          CancelToken *token = nullptr);

    /// Reads the redirect answer at url once more and checks it names exactly
    /// one target, the one Qt reported (seen). Throws HttpError(Redirect) for
    /// several or changed Location headers, and read()'s errors.
    static QCoro::Task<> confirmOneLocation(QUrl url, QList<Header> headers, QSslConfiguration ssl, int timeoutMs,
                                            QByteArray seen, CancelToken *token = nullptr);
};
