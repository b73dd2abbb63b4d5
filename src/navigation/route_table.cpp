/*
 * Turns a location text into a RouteEntry: the screen to show, its decoded parameters and the
 * callbacks it gets. resolve() drops the fragment, splits off the query and tries the path against
 * rows() in order. matchPattern() compares the still encoded segments, and paramsFor() decodes the
 * values for the row that matched. Decoding comes last so that an encoded slash inside a value
 * can't split a segment. A location that matches nothing still yields an entry, for the not-found
 * screen.
 */
#include "navigation/route_table.h"

#include "data/dto/tv_channel.h"

#include <QUrl>
#include <cmath>
#include <limits>

namespace {

const QString kCollectionTitle = QStringLiteral("Коллекция");

// A missing number becomes an invalid QVariant, which keeps "none" apart from 0.
QVariant optionalInt(const std::optional<qint64> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// A value of the "/k" extra map counts as an integer when it holds one;
// QML hands whole numbers over as doubles, so those count too.
std::optional<qint64> integerValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // The bound stays below 2^53 (about 9.007e15), where a double still holds every whole
        // number exactly and the cast can't overflow. 7.0 gives 7; 7.5, NaN and infinity give
        // none.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e15)
            return static_cast<qint64>(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Matches the raw (still encoded) segments against a pattern; fills the
// raw values of its ":name" parameters.
bool matchPattern(const QString &pattern, const QStringList &segments, QHash<QString, QString> &raw)
{
    // The leading slash is dropped, so "/p/c/:id" compares as "p", "c", ":id". Requiring equal
    // counts also keeps segments[i] in range below.
    const QStringList parts = pattern.mid(1).split(QLatin1Char('/'));
    if (parts.size() != segments.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.startsWith(QLatin1Char(':'))) {
            // A doubled slash yields an empty segment, which no parameter accepts: "/p//Best" does
            // not match "/p/:id/:title".
            if (segments[i].isEmpty())
                return false;
            found.insert(part.mid(1), segments[i]);
        } else if (part != segments[i]) {
            return false;
        }
    }
    // Written only on a full match, so a row that fails halfway leaves the caller's hash as it
    // was.
    raw = found;
    return true;
}

// The query gives the defaults and a map in extra overrides them key by key. With "/k?o=3&p=5" and
// extra {o: 4}, categoryId is 4 and channelId stays 5. An extra that is not a map is ignored.
QVariantMap liveParams(const QVariantMap &query, const QVariant &extra)
{
    QString u = query.value(QStringLiteral("u")).toString();
    QVariant o = optionalInt(RouteTable::parseInt(query.value(QStringLiteral("o")).toString()));
    QVariant p = optionalInt(RouteTable::parseInt(query.value(QStringLiteral("p")).toString()));
    QVariant channel;
    QVariant programmeStart;

    const bool isMap = extra.typeId() == QMetaType::QVariantMap || extra.typeId() == QMetaType::QVariantHash;
    if (isMap) {
        const QVariantMap map = extra.toMap();
        // Tries a number first, then text holding a number; a value that is neither, such as 7.5
        // or "abc", keeps the fallback instead of clearing it.
        const auto fromMap = [&map](const QString &key, const QVariant &fallback) -> QVariant {
            const QVariant v = map.value(key);
            if (const auto i = integerValue(v))
                return QVariant::fromValue(*i);
            if (v.isValid() && !v.isNull()) {
                if (const auto parsed = RouteTable::parseInt(v.toString()))
                    return QVariant::fromValue(*parsed);
            }
            return fallback;
        };
        const QVariant mu = map.value(QStringLiteral("u"));
        if (mu.isValid() && !mu.isNull())
            u = mu.toString();
        o = fromMap(QStringLiteral("o"), o);
        p = fromMap(QStringLiteral("p"), p);
        const QVariant ch = map.value(QStringLiteral("channel"));
        // Only a channel record counts; text, numbers or maps mean no channel.
        if (ch.metaType() == QMetaType::fromType<TvChannel>())
            channel = ch;
        programmeStart = fromMap(QStringLiteral("start"), QVariant());
    }
    QVariantMap params{{QStringLiteral("url"), u},
                       {QStringLiteral("categoryId"), o},
                       {QStringLiteral("channelId"), p},
                       {QStringLiteral("channel"), channel}};
    // Only a programme picked in the guide grid carries one.
    if (programmeStart.isValid())
        params.insert(QStringLiteral("programmeStart"), programmeStart);
    return params;
}

// A path segment wins over the query's "url": "/b/X?url=Y" gives X, "/b?url=Y" gives Y. The query
// value was already decoded by decodeQuery(), so only the raw segment is decoded here; a second
// pass would corrupt a text containing a literal percent sequence.
QVariantMap updateParams(const QVariantMap &query, const std::optional<QString> &rawM)
{
    const QString url = query.value(QStringLiteral("url")).toString();
    QString address;
    if (!rawM && !url.isEmpty())
        address = url;
    else if (rawM)
        address = RouteTable::decodePathComponent(*rawM);
    // A key missing from the query stays null, while "sha256=" with nothing after it becomes an
    // empty text.
    const QVariant sha = query.value(QStringLiteral("sha256"));
    const QVariant signature = query.value(QStringLiteral("signature"));
    return {{QStringLiteral("url"), address},
            {QStringLiteral("sha256"), sha.isValid() ? QVariant(sha.toString()) : QVariant()},
            {QStringLiteral("signature"), signature.isValid() ? QVariant(signature.toString()) : QVariant()},
            {QStringLiteral("version"), optionalInt(RouteTable::parseInt(query.value(QStringLiteral("version")).toString()))}};
}

// Picks the decoding by the row's path text, so these literals must equal the paths in rows(); a
// path without a branch here, such as "/n", gets an empty map.
QVariantMap paramsFor(const QString &route, const QHash<QString, QString> &raw, const QVariantMap &query, const QVariant &extra)
{
    // A required id that isn't a number becomes -1 rather than none: "/p/abc" gives personId -1.
    const auto intOrMinusOne = [](const QString &text) { return QVariant::fromValue(RouteTable::parseInt(text).value_or(-1)); };
    if (route == QLatin1String("/p/c/:id")) {
        // Only a missing key brings the default title; "title=" keeps the empty text, whereas the
        // path form below replaces an empty title too.
        const QVariant title = query.value(QStringLiteral("title"));
        return {{QStringLiteral("id"), intOrMinusOne(raw.value(QStringLiteral("id")))},
                {QStringLiteral("title"), title.isValid() ? title.toString() : kCollectionTitle}};
    }
    if (route == QLatin1String("/p/:id/:title")) {
        const QString title = RouteTable::decodePathComponent(raw.value(QStringLiteral("title")));
        return {{QStringLiteral("id"), intOrMinusOne(raw.value(QStringLiteral("id")))},
                {QStringLiteral("title"), title.isEmpty() ? kCollectionTitle : title}};
    }
    if (route == QLatin1String("/p/:h"))
        return {{QStringLiteral("personId"), intOrMinusOne(raw.value(QStringLiteral("h")))}};
    if (route == QLatin1String("/u"))
        return {{QStringLiteral("url"), QVariant()}};
    if (route == QLatin1String("/u/:m"))
        return {{QStringLiteral("url"), RouteTable::decodePathComponent(raw.value(QStringLiteral("m")))}};
    if (route == QLatin1String("/k"))
        return liveParams(query, extra);
    // Unlike "/k", this form ignores extra, so its channel is always none.
    if (route == QLatin1String("/k/:m")) {
        return {{QStringLiteral("url"), RouteTable::decodePathComponent(raw.value(QStringLiteral("m")))},
                {QStringLiteral("categoryId"), optionalInt(RouteTable::parseInt(query.value(QStringLiteral("o")).toString()))},
                {QStringLiteral("channelId"), optionalInt(RouteTable::parseInt(query.value(QStringLiteral("p")).toString()))},
                {QStringLiteral("channel"), QVariant()}};
    }
    if (route == QLatin1String("/j/g"))
        return {{QStringLiteral("categoryId"), optionalInt(RouteTable::parseInt(query.value(QStringLiteral("o")).toString()))}};
    if (route == QLatin1String("/b"))
        return updateParams(query, std::nullopt);
    if (route == QLatin1String("/b/:m"))
        return updateParams(query, raw.value(QStringLiteral("m")));
    return {};
}

} // namespace

// extra is not exported: what a route takes from it has to be copied into params, as liveParams()
// does.
QVariantMap RouteEntry::toVariantMap() const
{
    return {{QStringLiteral("location"), location}, {QStringLiteral("route"), route},         {QStringLiteral("screen"), screen},
            {QStringLiteral("params"), params},     {QStringLiteral("callbacks"), callbacks}, {QStringLiteral("found"), found()}};
}

// Order matters because resolve() stops at the first match. "/p/c/7" fits both "/p/c/:id" and
// "/p/:id/:title"; were the latter first, the id "c" would end up as -1 and "7" as the title. The
// table is built on the first call and then shared.
const std::vector<RouteTable::Row> &RouteTable::rows()
{
    static const QString openMovie = QStringLiteral("openMovie");
    static const QString drawer = QStringLiteral("drawerDestination");
    static const QString play = QStringLiteral("play");
    static const std::vector<Row> table = {
        {QStringLiteral("/x"), QStringLiteral("HomeScreen"), {openMovie, drawer, QStringLiteral("openUpdate")}},
        {QStringLiteral("/j"), QStringLiteral("TvChannelsScreen"), {drawer, QStringLiteral("openChannel")}},
        {QStringLiteral("/j/g"), QStringLiteral("TvGuideScreen"), {QStringLiteral("openChannel")}},
        {QStringLiteral("/p"), QStringLiteral("CollectionsScreen"), {drawer, QStringLiteral("openCollection")}},
        {QStringLiteral("/p/c/:id"), QStringLiteral("CollectionScreen"), {openMovie}},
        {QStringLiteral("/p/:id/:title"), QStringLiteral("CollectionScreen"), {openMovie}},
        {QStringLiteral("/s"), QStringLiteral("ProfileScreen"), {QStringLiteral("openMovieById")}},
        {QStringLiteral("/i"), QStringLiteral("HistoryScreen"), {openMovie}},
        {QStringLiteral("/g"), QStringLiteral("SubscriptionsScreen"), {openMovie}},
        {QStringLiteral("/d"), QStringLiteral("PlaylistScreen"), {openMovie, play}},
        {QStringLiteral("/z"), QStringLiteral("FavoritesScreen"), {openMovie}},
        {QStringLiteral("/c"), QStringLiteral("DownloadsScreen"), {openMovie, play}},
        {QStringLiteral("/v"), QStringLiteral("AboutScreen"), {QStringLiteral("openUpdate")}},
        {QStringLiteral("/n"),
         QStringLiteral("DetailsScreen"),
         {play, QStringLiteral("openProfile"), QStringLiteral("openPerson")}},
        {QStringLiteral("/p/:h"), QStringLiteral("CastScreen"), {openMovie}},
        {QStringLiteral("/u"), QStringLiteral("PlayerScreen"), {}},
        {QStringLiteral("/u/:m"), QStringLiteral("PlayerScreen"), {}},
        {QStringLiteral("/k"), QStringLiteral("NativePlayerScreen"), {}},
        {QStringLiteral("/k/:m"), QStringLiteral("NativePlayerScreen"), {}},
        {QStringLiteral("/b"), QStringLiteral("UpdateScreen"), {}},
        {QStringLiteral("/b/:m"), QStringLiteral("UpdateScreen"), {}},
    };
    return table;
}

RouteEntry RouteTable::resolve(const QString &location, const QVariant &extra)
{
    RouteEntry entry;
    entry.location = location;
    entry.extra = extra;

    // The fragment goes first, so a "?" behind a "#" belongs to the fragment and never starts a
    // query.
    QString rest = location;
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest.truncate(hash);
    QString path = rest;
    QString query;
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        path = rest.left(q);
        query = rest.mid(q + 1);
    }
    // "/x/" is the same location as "/x".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);

    // A lone "/" gives one empty segment, which no row matches. Only one trailing slash was cut,
    // so "/x//" stays unmatched as well.
    if (path.startsWith(QLatin1Char('/'))) {
        const QStringList segments = path.mid(1).split(QLatin1Char('/'));
        for (const Row &row : rows()) {
            QHash<QString, QString> raw;
            if (!matchPattern(row.path, segments, raw))
                continue;
            entry.route = row.path;
            entry.screen = row.screen;
            entry.callbacks = row.callbacks;
            entry.params = paramsFor(row.path, raw, decodeQuery(query), extra);
            return entry;
        }
    }
    // route stays empty, which is what makes found() false.
    entry.screen = QStringLiteral("NotFoundScreen");
    entry.params = {{QStringLiteral("location"), location}};
    return entry;
}

// Splitting comes before decoding, so an encoded "&" or "=" inside a value survives. Only the
// first "=" separates: "u=a=b" gives "a=b". A key without "=" is present with an empty text.
QVariantMap RouteTable::decodeQuery(const QString &query)
{
    QVariantMap out;
    const QStringList pairs = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? pair : pair.left(eq);
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        const auto decode = [](QString s) {
            // Must precede percent-decoding: "%2B" then still turns into a real plus, while a bare
            // "+" is a space.
            s.replace(QLatin1Char('+'), QLatin1Char(' '));
            return QUrl::fromPercentEncoding(s.toUtf8());
        };
        out.insert(decode(key), decode(value));
    }
    return out;
}

QString RouteTable::decodePathComponent(const QString &raw)
{
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

// Encoding the slash keeps a title in a single segment: "a/b" becomes "a%2Fb" and still matches
// one ":name". The result is pure ASCII, so fromLatin1() loses nothing.
QString RouteTable::encodePathComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Spaces are exempted from percent-encoding and swapped afterwards; by then a real plus is already
// "%2B", so the two can't be confused. "a b+c" becomes "a+b%2Bc".
QString RouteTable::encodeQueryComponent(const QString &text)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral(" ")));
    encoded.replace(QLatin1Char(' '), QLatin1Char('+'));
    return encoded;
}

// toLongLong() alone would accept surrounding blanks; the trim comparison rejects them, so "o=+7"
// in a query, decoded to " 7", gives none. Empty text, other characters and values outside 64 bits
// give none too.
std::optional<qint64> RouteTable::parseInt(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed != text)
        return std::nullopt;
    const qint64 v = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}
