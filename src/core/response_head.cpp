/*
 * Finds, checks and splits the head of an HTTP/1.x answer. length() tells a caller with a growing
 * buffer when the head is complete and how many bytes belong to it; parse() then takes that slice
 * and refuses the whole head at the first malformed line. Repeated headers survive as separate
 * entries, which values() collects in order.
 */
#include "core/response_head.h"

bool ResponseHead::isHeaderName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

QList<QByteArray> ResponseHead::values(const QByteArray &name) const
{
    QList<QByteArray> out;
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            out.append(v);
    }
    return out;
}

qsizetype ResponseHead::length(const QByteArray &data)
{
    const qsizetype crlf = data.indexOf("\r\n\r\n");
    const qsizetype lf = data.indexOf("\n\n");
    if (crlf < 0 && lf < 0)
        return 0;
    // The earlier blank line ends the head, since the body may contain the other kind. "HTTP/1.1
    // 200 OK\r\n\r\n" has its blank line at 15 and gives 19.
    if (lf < 0 || (crlf >= 0 && crlf < lf))
        return crlf + 4;
    return lf + 2;
}

std::optional<ResponseHead> ResponseHead::parse(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;

    // "HTTP/1.1 302 Found": the version, three digits, an optional reason.
    const QByteArray &statusLine = lines.first();
    // Twelve characters are the shortest status line: "HTTP/1.1" at 0 to 7, a space at 8 and the
    // code at 9 to 11.
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine.at(8) != ' ')
        return std::nullopt;
    const QByteArray code = statusLine.mid(9, 3);
    if (statusLine.size() > 12 && statusLine.at(12) != ' ')
        return std::nullopt;
    bool ok = false;
    const int status = code.toInt(&ok);
    if (!ok || code.size() != 3 || status < 100 || status > 999 || code.at(0) == '+' || code.at(0) == '-')
        return std::nullopt;

    ResponseHead result;
    result.status = status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // A folded continuation or a line without a name makes the head
        // ambiguous; refuse it rather than guess.
        if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t'))
            return std::nullopt;
        const QByteArray name = line.left(colon);
        if (!isHeaderName(name))
            return std::nullopt;
        result.headers.append({name, line.mid(colon + 1).trimmed()});
    }
    return result;
}
