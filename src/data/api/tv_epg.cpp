/*
 * Chooses between the guide a channel arrived with and one downloaded for its guide identifier,
 * the trimmed rawTvProgramString. mergeBest drives it: _fetchZelmora downloads and decodes the
 * answer, buildFromZelmora sorts the entries and splits them around the present moment, and _count
 * weighs the two results. An absent identifier, a failed download or a shorter guide leads back to
 * the channel's own entries through _normalizeGuide. Both routes keep at most two future entries
 * and turn the last past entry into the current one when none is on air. No state is kept between
 * calls.
 */
#include "data/api/tv_epg.h"

#include "core/app_config.h"
#include "data/api/http_client.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcTvEpg, "vyx.tvepg")

namespace {

// Applies only to downloaded guides of channels with timeshift, measured back from now to an
// entry's start.
constexpr qint64 kPastWindowSeconds = 259200; // 3 days
constexpr qsizetype kMaxFuture = 2;

// The jump target of whatever counts as current; past entries of a downloaded guide add a utc
// query to the same name.
const QString kLive = QStringLiteral("video.m3u8");

// One downloaded entry while it is being sorted. The dates serve ordering and classification only;
// the original texts are what goes into the TvProgram.
struct Prog {
    QString startText;
    QString stopText;
    QString title;
    QDateTime start;
    QDateTime stop;
};

TvProgram toProgram(const Prog &p, std::optional<QString> jumpto)
{
    return TvProgram{p.title, p.startText, p.stopText, std::move(jumpto)};
}

// Keeps the front of the list, so the list must already run from earliest to latest. The size test
// matters because resize would pad a shorter list with empty programmes.
void keepFirstFuture(QList<TvProgram> &future)
{
    if (future.size() > kMaxFuture)
        future.resize(kMaxFuture);
}

} // namespace

int TvEpg::_count(const TvChannel &channel)
{
    return int(channel.past.size()) + (channel.current ? 1 : 0) + int(channel.future.size());
}

TvChannel TvEpg::_normalizeGuide(const TvChannel &channel)
{
    QList<TvProgram> past = channel.past;
    QList<TvProgram> future = channel.future;
    keepFirstFuture(future);
    std::optional<TvProgram> current = channel.current;
    // Relies on past running from oldest to newest: with past A, B and nothing current, the result
    // is past A and current B. B then points to the live stream instead of its old jump target.
    if (!current && !past.isEmpty()) {
        current = past.takeLast();
        current->jumpto = kLive;
    }
    return channel.copyWithTvProgram(past, current, future);
}

std::optional<TvEpg::Guide> TvEpg::buildFromZelmora(const Json &answer, bool timeshift, const QDateTime &now)
{
    const Json &programs = lenient::_at(answer, "programs");
    if (!programs.is_array() || programs.empty())
        return std::nullopt;

    std::vector<Prog> entries;
    entries.reserve(programs.size());
    for (const Json &element : programs) {
        if (!element.is_object())
            continue;
        Prog p;
        p.startText = lenient::_strOr(lenient::_at(element, "start"));
        p.stopText = lenient::_strOr(lenient::_at(element, "stop"));
        p.title = lenient::_strOr(lenient::_at(element, "title"));
        const auto start = parseTvDate(p.startText);
        const auto stop = parseTvDate(p.stopText);
        // An entry needs both dates to be placed before, around or after now, so one unreadable
        // date drops that entry but not the guide.
        if (!start || !stop)
            continue;
        p.start = *start;
        p.stop = *stop;
        entries.push_back(std::move(p));
    }
    if (entries.empty())
        return std::nullopt;
    // Later steps depend on this order: takeLast must find the newest past entry and
    // keepFirstFuture the nearest coming ones. Entries with equal starts stay in the order
    // received.
    std::stable_sort(entries.begin(), entries.end(), [](const Prog &a, const Prog &b) { return a.start < b.start; });

    Guide guide;
    for (const Prog &p : entries) {
        // The start is inclusive and the stop exclusive: at 11:00 a programme from 10:00 to 11:00
        // is past and the one starting at 11:00 is current.
        if (p.start <= now && now < p.stop)
            guide.current = toProgram(p, kLive);
        else if (now >= p.stop)
            guide.past.append(toProgram(p, QStringLiteral("video.m3u8?utc=%1").arg(p.start.toSecsSinceEpoch())));
        else
            guide.future.append(toProgram(p, std::nullopt));
    }

    if (timeshift && !guide.past.isEmpty()) {
        const QDateTime earliest = now.addSecs(-kPastWindowSeconds);
        QList<TvProgram> recent;
        for (const TvProgram &p : std::as_const(guide.past)) {
            // The start decides, not the stop: an entry that began just over three days ago is
            // dropped even if it ended inside the window.
            const auto start = p.start();
            if (start && *start >= earliest)
                recent.append(p);
        }
        // An old guide is still better than none.
        if (!recent.isEmpty())
            guide.past = recent;
    }
    keepFirstFuture(guide.future);
    // Runs after the window has been applied, so the promoted entry comes from the list that is
    // kept. As a result current stays empty only when all entries lie in the future.
    if (!guide.current && !guide.past.isEmpty()) {
        guide.current = guide.past.takeLast();
        guide.current->jumpto = kLive;
    }
    return guide;
}

QUrl TvEpg::zelmoraUrl(const QString &tvgId)
{
    // Trailing slashes are cut so that the joined path has exactly one. The identifier is
    // percent-encoded, slashes included, to remain a single path segment: "a b/c" becomes
    // "a%20b%2Fc".
    QString base = AppConfig::instance().epgBaseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/channels/api/data/channels/") + QString::fromLatin1(QUrl::toPercentEncoding(tvgId))
                    + QStringLiteral(".json"),
                QUrl::StrictMode);
}

// The channel is taken by value because the coroutine still needs it after co_await, when a
// caller's temporary could be gone.
QCoro::Task<std::optional<TvChannel>> TvEpg::_fetchZelmora(TvChannel channel)
{
    const QString tvg = channel.rawTvProgramString.value_or(QString()).trimmed();
    if (tvg.isEmpty())
        co_return std::nullopt;
    try {
        // A client of its own: no catalogue interceptor, no credentials.
        HttpClient client(HttpClient::Options{QUrl(), std::chrono::seconds(12), std::chrono::seconds(25), {}});
        HttpRequest request;
        request.url = zelmoraUrl(tvg);
        request.headers << qMakePair(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"))
                        << qMakePair(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("VYX/Windows"));
        const HttpResponse response = co_await client.send(std::move(request));
        if (response.body.trimmed().isEmpty())
            co_return std::nullopt;
        // Invalid JSON is thrown to reach the same warning as a network failure, while an empty
        // body or a guide without usable entries returns none silently.
        const auto json = parseJson(response.body);
        if (!json)
            throw std::runtime_error("the answer is not valid JSON");
        const auto guide = buildFromZelmora(*json, channel.timeshift, QDateTime::currentDateTime());
        if (!guide)
            co_return std::nullopt;
        co_return channel.copyWithTvProgram(guide->past, guide->current, guide->future, std::nullopt,
                                            !guide->current.has_value());
    } catch (const std::exception &e) {
        qCWarning(lcTvEpg).noquote() << QStringLiteral("TvEpg: zelmora failed for %1: %2").arg(tvg, QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<TvChannel> TvEpg::mergeBest(TvChannel channel)
{
    const QString tvg = channel.rawTvProgramString.value_or(QString()).trimmed();
    if (tvg.isEmpty())
        co_return _normalizeGuide(channel);
    const std::optional<TvChannel> zelmora = co_await _fetchZelmora(channel);
    if (!zelmora)
        co_return _normalizeGuide(channel);
    const int api = _count(channel);
    const int zelmo = _count(*zelmora);
    qCInfo(lcTvEpg).noquote() << QStringLiteral("TvEpg: merge tvg=%1 api=%2 zelmo=%3 (past %4/cur %5/fut %6)")
                                     .arg(tvg)
                                     .arg(api)
                                     .arg(zelmo)
                                     .arg(zelmora->past.size())
                                     .arg(zelmora->current ? QStringLiteral("true") : QStringLiteral("false"))
                                     .arg(zelmora->future.size());
    // On a tie the downloaded guide wins: 5 against 5 returns it, 4 against 5 keeps the channel's
    // own. The downloaded one needs no further trimming, since buildFromZelmora has done it.
    if (zelmo < api)
        co_return _normalizeGuide(channel);
    co_return *zelmora;
}
