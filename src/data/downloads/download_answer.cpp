/*
 * Turns the status and the length and range headers of an answer into a plan for the partial file,
 * without touching the file or the network. The headers are parsed first, with malformed ones
 * becoming "unknown" or none, and the status then selects the rules they must meet. An answer that
 * does not fit the bytes already held leads to a restart, or to a failure when nothing is held, so
 * that mismatched pieces are not joined.
 */
#include "data/downloads/download_answer.h"

namespace {

// Digits only, no sign; saturates instead of wrapping.
std::optional<qint64> digits(QByteArrayView text, bool *overflow = nullptr)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    bool over = false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int d = c - '0';
        // Tests before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a next digit 7 still fits and gives the maximum, while 8 sets the flag. The
        // loop goes on after that, so a later non-digit still rejects the text.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            over = true;
        else
            value = value * 10 + d;
    }
    // Written only once the whole text has proved to be digits; callers start their flag at false.
    if (overflow)
        *overflow = over;
    return over ? std::numeric_limits<qint64>::max() : value;
}

DownloadAnswer::Plan restartOrFail(qint64 offset, const QString &reason)
{
    DownloadAnswer::Plan p;
    // Without a partial file there is nothing to discard: asking again would
    // get the same answer.
    p.action = offset > 0 ? DownloadAnswer::Action::restart : DownloadAnswer::Action::fail;
    p.reason = reason;
    return p;
}

} // namespace

qint64 DownloadAnswer::parseLength(QByteArrayView text)
{
    const auto v = digits(text.trimmed());
    return v ? *v : -1;
}

std::optional<ContentRange> DownloadAnswer::parseContentRange(QByteArrayView text)
{
    text = text.trimmed();
    if (!text.startsWith("bytes "))
        return std::nullopt;
    text = text.sliced(6).trimmed();
    const qsizetype slash = text.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const QByteArrayView span = text.first(slash);
    const QByteArrayView totalText = text.sliced(slash + 1);
    ContentRange r;
    if (totalText != "*") {
        bool over = false;
        const auto t = digits(totalText, &over);
        if (!t || over)
            return std::nullopt;
        r.total = *t;
    }
    if (span == "*")
        return r.total >= 0 ? std::optional(r) : std::nullopt;
    const qsizetype dash = span.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool overFirst = false;
    bool overLast = false;
    const auto first = digits(span.first(dash), &overFirst);
    const auto last = digits(span.sliced(dash + 1), &overLast);
    if (!first || !last || overFirst || overLast || *last < *first)
        return std::nullopt;
    // The last byte is inclusive: "0-499/500" passes, "0-500/500" does not.
    if (r.total >= 0 && *last >= r.total)
        return std::nullopt;
    r.first = *first;
    r.last = *last;
    return r;
}

DownloadAnswer::Plan DownloadAnswer::plan(int status, const std::optional<QByteArray> &contentRange,
                                          const std::optional<QByteArray> &contentLength, qint64 offset, qint64 knownTotal)
{
    const qint64 length = contentLength ? parseLength(*contentLength) : -1;
    const std::optional<ContentRange> range = contentRange ? parseContentRange(*contentRange) : std::nullopt;
    Plan p;
    switch (status) {
    // A 200 carries the whole file even when a range was asked for, so start stays 0 and the
    // offset is ignored.
    case 200:
        p.action = Action::write;
        p.bodyLength = length;
        // An overflowing length stays in bodyLength as a huge announcement but is not recorded as
        // the file's size.
        p.total = length == kHugeLength ? -1 : length;
        return p;
    case 206: {
        if (!range || range->first < 0)
            return restartOrFail(offset, QStringLiteral("the server answered a range without saying which"));
        if (range->first != offset)
            return restartOrFail(offset,
                                 QStringLiteral("the server continued from byte %1 instead of %2").arg(range->first).arg(offset));
        const qint64 span = range->last - range->first + 1;
        if (length >= 0 && length != span)
            return restartOrFail(offset, QStringLiteral("the answer's length does not match its range"));
        // With a "*" total the sizes can't be compared, so the range must at least end below the
        // known total.
        if (knownTotal > 0 && (range->total >= 0 ? range->total != knownTotal : range->last >= knownTotal))
            return restartOrFail(offset, QStringLiteral("the file on the server changed size"));
        // For offset 100, "bytes 100-199/200" gives an append of 100 bytes with a total of 200.
        p.action = offset > 0 ? Action::append : Action::write;
        p.start = offset;
        p.bodyLength = span;
        p.total = range->total >= 0 ? range->total : (knownTotal > 0 ? knownTotal : -1);
        return p;
    }
    case 416: {
        // The partial file reaches or passes the end of the file.
        const qint64 total = range && range->first < 0 ? range->total : -1;
        if (offset > 0 && total == offset && (knownTotal <= 0 || knownTotal == total)) {
            p.action = Action::finish;
            p.start = offset;
            p.total = total;
            p.bodyLength = 0;
            return p;
        }
        return restartOrFail(offset, QStringLiteral("the server refused the range"));
    }
    default:
        p.reason = QStringLiteral("unexpected status %1").arg(status);
        return p;
    }
}
