#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <limits>
#include <optional>

/// The byte range a 206 or 416 answer names in "Content-Range".
struct ContentRange {
    qint64 first = -1; ///< -1 for "bytes */total"
    qint64 last = -1;
    qint64 total = -1; ///< -1 for "*"
};

/// Reads a download's answer headers and decides what the body means for the
/// partial file. Pure functions: the transfer acts on the plan.
class DownloadAnswer {
public:
    /// A length too large for 63 bits: announced, but more than any body.
    static constexpr qint64 kHugeLength = std::numeric_limits<qint64>::max();

    /// Decimal digits only (blanks around allowed): their value, kHugeLength
    /// when they overflow; -1 for anything else (unknown).
    static qint64 parseLength(QByteArrayView text);
    /// "bytes first-last/total" or "bytes */total"; none when malformed.
    static std::optional<ContentRange> parseContentRange(QByteArrayView text);

    enum class Action {
        write, ///< the body is the file from its first byte
        append, ///< the body continues the partial file at its end
        finish, ///< the partial file is already whole
        restart, ///< discard the partial file and fetch from zero
        fail, ///< give up
    };
    struct Plan {
        Action action = Action::fail;
        qint64 start = 0; ///< file offset of the body's first byte
        qint64 total = -1; ///< size of the whole file, -1 unknown
        qint64 bodyLength = -1; ///< bytes the body must carry, -1 unknown
        QString reason; ///< why restart or fail
    };
    /// status: 200, 206 or 416; offset: bytes in the partial file (the
    /// range asked for starts there, 0 when none was asked); knownTotal:
    /// the total recorded with the partial file, -1 when none.
    static Plan plan(int status, const std::optional<QByteArray> &contentRange, const std::optional<QByteArray> &contentLength,
                     qint64 offset, qint64 knownTotal);
};
