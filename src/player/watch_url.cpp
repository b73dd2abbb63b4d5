/*
 * Wraps a player address, form-encoded, in the conclusion parameter of a watch page address. The
 * input may also be a watch page address already, in which case the player address inside it is
 * unpacked first. The player's query is decoded into pairs, cleared of the keys this code sets,
 * extended with its own values and encoded again. Each address passes the same check of scheme and
 * host, and refusals leave as exceptions, so no partial address is returned.
 */
#include "player/watch_url.h"
#include "core/hex_digit.h"

#include "core/app_config.h"
#include "core/state_error.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <stdexcept>

namespace {

const QString kWatchPath = QStringLiteral("/video.watch.php");

using QueryItems = QList<QPair<QString, QString>>;

// Judges single UTF-8 bytes, not characters. The bytes of a non-ASCII character match none of
// these ranges, so they get percent-encoded.
bool isFormUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'
        || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}

// Expects a query that is still encoded. Splitting first and decoding each piece afterwards keeps
// an encoded "&" or "=" inside a value from acting as a separator. Order and repeated keys are
// kept.
QueryItems splitQuery(const QString &query)
{
    QueryItems items;
    for (const QString &part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first "=" separates: "a=b=c" gives the key "a" with the value "b=c".
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            items.append({formDecodeComponent(part), QString()});
        else
            items.append({formDecodeComponent(part.left(eq)), formDecodeComponent(part.mid(eq + 1))});
    }
    return items;
}

QString joinQuery(const QueryItems &items)
{
    QStringList parts;
    parts.reserve(items.size());
    // An empty value loses its "=", so "a=" and "a" both come out as "a".
    for (const auto &[key, value] : items)
        parts << (value.isEmpty() ? formEncodeComponent(key)
                                  : formEncodeComponent(key) + QLatin1Char('=') + formEncodeComponent(value));
    return parts.join(QLatin1Char('&'));
}

// Removes every pair whose decoded key matches in any case, so that a differently spelled
// duplicate does not remain beside the value the caller appends next.
void removeKeys(QueryItems &items, std::initializer_list<QLatin1String> keys)
{
    items.removeIf([&](const QPair<QString, QString> &item) {
        for (const auto &key : keys) {
            if (item.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    });
}

// scheme://authority/path, without query and fragment.
QString baseOf(const QUrl &url)
{
    return url.scheme() + QLatin1String("://") + url.authority(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded);
}

} // namespace

QString formEncodeComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    // Three characters per byte is the worst case, a percent sign and two digits.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (isFormUnreserved(c)) {
            out += QLatin1Char(c);
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            // char may be signed, and a negative value would index outside the digit table. As
            // unsigned, the byte 0xC3 splits into 0xC and 0x3 and is written "%C3".
            const auto b = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString formDecodeComponent(const QString &text)
{
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('+')))
        return text;
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%') {
            // Both digits must lie within the text, and the second is read only after the first
            // proved valid. A text ending in "%4" is therefore refused without reading past its
            // end.
            const int hi = i + 2 < in.size() ? hexDigitValue(in[i + 1]) : -1;
            const int lo = hi >= 0 ? hexDigitValue(in[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                throw std::invalid_argument("Illegal percent encoding in URI");
            out.append(char(hi * 16 + lo));
            i += 2;
        } else {
            out.append(c);
        }
    }
    // The bytes are decoded together once all escapes are undone, because one character can be
    // spread over several of them: "%C3%A9" is a single letter.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to the QString, so hasError() has to be
    // asked after this line.
    QString decoded = decoder.decode(out);
    if (decoder.hasError())
        throw std::invalid_argument("Invalid UTF-8 in percent encoding");
    return decoded;
}

QUrl httpUri(const QString &text)
{
    const QUrl url(text);
    if (!url.isValid())
        throw std::invalid_argument(("Invalid URL: " + url.errorString()).toStdString());
    const QString scheme = url.scheme();
    // QUrl lower-cases the scheme, so plain comparisons also accept "HTTPS". Text without a
    // scheme, such as "abc", parses as a relative address and is refused here.
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        throw StateError(QStringLiteral("Некорректная ссылка на плеер"));
    return url;
}

// In both branches q becomes the player address to wrap and base the watch page that will carry
// it.
QString createWatchUrl(const std::optional<QString> &mainDomain, const QString &playerUrl, const std::optional<QString> &voice,
                       const std::optional<QString> &watchLink)
{
    const QUrl p = httpUri(playerUrl);
    QUrl q;
    QString base;
    if (p.path().endsWith(kWatchPath)) {
        static const QRegularExpression conclusionRe(QStringLiteral("[?&]conclusion="));
        const auto match = conclusionRe.match(playerUrl);
        if (!match.hasMatch())
            throw StateError(QStringLiteral("В ссылке просмотра отсутствует conclusion"));
        // Takes all the text behind the marker up to the end of the address and undoes one level
        // of encoding to reach the inner address, which must pass the same check as the outer one.
        q = httpUri(formDecodeComponent(playerUrl.mid(match.capturedEnd())));
        base = baseOf(p);
    } else {
        q = p;
        QString site;
        if (watchLink && !watchLink->trimmed().isEmpty())
            site = watchLink->trimmed();
        else if (mainDomain)
            site = mainDomain->trimmed();
        if (site.isEmpty())
            throw StateError(QStringLiteral("Сервер не передал адрес страницы просмотра"));
        if (!site.contains(QLatin1String("://")))
            site.prepend(QLatin1String("https://"));
        const QUrl s = httpUri(site);
        // The site's own path is kept only when it already names the watch page; otherwise just
        // its scheme and authority are used.
        if (s.path().endsWith(kWatchPath))
            base = baseOf(s);
        else
            base = s.scheme() + QLatin1String("://") + s.authority(QUrl::FullyEncoded) + kWatchPath;
    }

    QueryItems items = splitQuery(q.query(QUrl::FullyEncoded));
    // Old values go before the new ones are appended, so each of these four keys occurs once in
    // the result.
    removeKeys(items,
               {QLatin1String("host"), QLatin1String("autoplay"), QLatin1String("episodesopen"), QLatin1String("sharing")});
    items.append({QStringLiteral("host"), AppConfig::instance().catalogueHost});
    items.append({QStringLiteral("autoplay"), QStringLiteral("1")});
    items.append({QStringLiteral("episodesOpen"), QStringLiteral("false")});
    items.append({QStringLiteral("sharing"), QStringLiteral("false")});
    // Without a voice, a oneSound value already in the player address stays as it is.
    if (voice && !voice->isEmpty()) {
        removeKeys(items, {QLatin1String("onesound")});
        items.append({QStringLiteral("oneSound"), *voice});
    }

    QString inner = baseOf(q) + QLatin1Char('?') + joinQuery(items);
    if (q.hasFragment())
        inner += QLatin1Char('#') + q.fragment(QUrl::FullyEncoded);
    // The inner address is encoded as a whole, fragment included, so its "&", "=" and "#" are not
    // read as parts of the outer one. Its values are thus encoded twice: a space in the voice
    // becomes "+" and then "%2B".
    return base + QStringLiteral("?conclusion=") + formEncodeComponent(inner);
}
