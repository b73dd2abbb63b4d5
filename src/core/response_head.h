#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

/// The status line and header block of one HTTP/1.1 answer, every header
/// line kept in order (repeated names included).
struct ResponseHead {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;

    /// Values of every header with this name (any case), in order.
    QList<QByteArray> values(const QByteArray &name) const;

    /// Parses a head up to and including its blank line ("\r\n" or "\n"
    /// line ends); none when it is not a well-formed HTTP/1.x head.
    static std::optional<ResponseHead> parse(const QByteArray &head);

    /// A header name as HTTP allows it (a token: no white space, colon or controls).
    static bool isHeaderName(const QByteArray &name);

    /// Length of the head in data (through the blank line), 0 while incomplete.
    static qsizetype length(const QByteArray &data);
};
