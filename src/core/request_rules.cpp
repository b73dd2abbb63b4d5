/*
 * Turns host rules and exact addresses into two lookup tables on construction, then answers
 * blocks() from those tables alone. The exact set is tried first, without parsing the address; the
 * host table follows, keyed by lower-cased host and holding decoded path prefixes. Rules and
 * addresses go through the same decodedPath(), so different percent-encodings of one path compare
 * equal.
 */
#include "core/request_rules.h"
#include "core/hex_digit.h"

#include <QRegularExpression>
#include <QStringDecoder>

RequestRules::RequestRules(QStringList domains, QStringList urls) : m_domains(std::move(domains)), m_urls(std::move(urls))
{
    for (const QString &u : std::as_const(m_urls))
        m_exact.insert(u.trimmed());
    for (const QString &rule : std::as_const(m_domains)) {
        const auto parsed = parseDomain(rule);
        if (!parsed)
            continue;
        // A rule without a path stores an empty prefix, which every path starts with, so it covers
        // the whole host.
        m_hostRules[parsed->host().toLower()].push_back(decodedPath(*parsed));
    }
}

std::optional<QUrl> RequestRules::parseDomain(const QString &rule)
{
    QString text = rule.trimmed();
    if (text.startsWith(QLatin1String("*.")))
        text.remove(0, 2);
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString RequestRules::decodedPath(const QUrl &url)
{
    const QString raw = url.path(QUrl::FullyEncoded);
    if (!raw.contains(QLatin1Char('%')))
        return raw;
    const QByteArray in = raw.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.append(in[i]);
            continue;
        }
        // A cut-off escape such as "%4" at the end, or a non-hex digit below, returns the raw path
        // instead of a half-decoded one.
        if (i + 2 >= in.size())
            return raw;
        const int hi = hexDigitValue(in[i + 1]);
        const int lo = hexDigitValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return raw;
        out.append(char(hi * 16 + lo));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of input kept for a later
    // call. The conversion runs on assignment to QString, so hasError() has to be asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(out);
    if (decoder.hasError())
        return raw;
    return decoded;
}

QStringList RequestRules::nativeDomains() const
{
    QStringList out;
    for (const QString &rule : m_domains) {
        if (const auto parsed = parseDomain(rule))
            out << parsed->host().toLower() + decodedPath(*parsed);
    }
    return out;
}

bool RequestRules::blocks(const QString &address) const
{
    if (!m_exact.isEmpty()) {
        // The fragment is cut off before the lookup, so "x.example/a#top" matches the entry
        // "x.example/a".
        const qsizetype hash = address.indexOf(QLatin1Char('#'));
        if (m_exact.contains(hash < 0 ? address : address.left(hash)))
            return true;
    }
    if (m_hostRules.isEmpty())
        return false;
    const QUrl url(address);
    if (!url.isValid())
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    std::optional<QString> path;
    // H equals R, or H ends with "." + R: try H and every suffix after a dot.
    qsizetype from = 0;
    while (true) {
        const auto it = m_hostRules.constFind(QStringView(host).mid(from).toString());
        if (it != m_hostRules.constEnd()) {
            if (!path)
                path = decodedPath(url);
            for (const QString &prefix : it.value()) {
                if (path->startsWith(prefix))
                    return true;
            }
        }
        const qsizetype dot = host.indexOf(QLatin1Char('.'), from);
        if (dot < 0)
            break;
        // For "a.ads.example" the lookups are "a.ads.example", "ads.example" and "example";
        // "bads.example" never reaches "ads.example".
        from = dot + 1;
    }
    return false;
}
