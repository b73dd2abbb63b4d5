/*
 * Produces a demo line-up of TV channels, their programme guides and their HLS playlists, all
 * worked out from the clock. The constructor fills the channel table once, and the other methods
 * answer from that table, the current time and a seeded generator, without storing anything.
 * schedule() feeds both the channel records and the secondary guide, so the two agree on what is
 * shown when. play() turns a request path into a playlist or into one segment file of a loop that
 * repeats endlessly.
 */
#include "live_tv.h"

#include "sample_accounts.h"
#include "sample_rng.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

using nlohmann::json;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// Titles are picked from this list by the seeded generator, so changing its entries or their order
// changes the line-ups.
const QStringList kShows = {QStringLiteral("Утренние новости"), QStringLiteral("Погода"),
                            QStringLiteral("Большое кино"),     QStringLiteral("Сериал «Маяк»"),
                            QStringLiteral("Мультсеанс"),       QStringLiteral("Вечерний разговор"),
                            QStringLiteral("Спортивный обзор"), QStringLiteral("Документальный цикл «Планета»"),
                            QStringLiteral("Концерт"),          QStringLiteral("Ток-шоу «Вопрос дня»"),
                            QStringLiteral("Ночной эфир"),      QStringLiteral("Кулинарный поединок")};

QString templ(const QString &prefix, int id, const QString &tail)
{
    return prefix + QStringLiteral("{server}/play/%1/{tv_token}/{user_token}/").arg(id) + tail;
}

} // namespace

LiveTv::LiveTv(const DemoConfig &config, SampleAccounts &accounts, QString hlsDir)
    : m_config(config), m_accounts(accounts), m_hlsDir(std::move(hlsDir))
{
    const QString https = QStringLiteral("https://");
    const QString live = QStringLiteral("video.m3u8");
    auto add = [&](SampleChannel c) { m_channels << c; };
    SampleChannel c;

    // The same variable is reused for each channel. Without this reset, a field that is not set
    // below would keep the previous channel's value.
    c = {};
    c.id = 101;
    c.category = 1;
    c.name = QStringLiteral("Первый демо");
    c.online = QStringLiteral("true");
    c.tvgId = QStringLiteral("demo-first");
    // This value goes to the client unchanged and takes many forms across the channels: true, "1",
    // 1, "yes", "on", "no", 0. The service itself goes by timeshiftOn.
    c.timeshift = true;
    c.timeshiftOn = true;
    c.pastCount = 8;
    c.fullDay = true;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    add(c);

    c = {};
    c.id = 102;
    c.category = 2;
    c.name = QStringLiteral("Новости 24");
    c.online = QStringLiteral("true");
    c.timeshift = "1";
    c.timeshiftOn = true;
    // The channel record then carries an empty guide, with no current programme either.
    c.ownGuide = false;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    add(c);

    c = {};
    c.id = 103;
    c.category = 3;
    c.name = QStringLiteral("Детский мир");
    c.online = QStringLiteral("append");
    c.timeshift = false;
    // Leaves "current" null while past and future programmes are still listed.
    c.dropCurrent = true;
    c.futureCount = 5;
    c.timeFormat = 1;
    c.fullDay = true;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    add(c);

    c = {};
    c.id = 104;
    c.category = 4;
    c.name = QStringLiteral("Кино HD");
    c.online = QStringLiteral("false");
    c.timeshift = "no";
    c.urlTemplate = templ(https, c.id, live);
    add(c);

    c = {};
    c.id = 105;
    c.category = 1;
    c.name = QStringLiteral("Спорт Арена");
    c.timeshift = 0;
    c.fullDay = true;
    c.futureCount = 5;
    c.urlTemplate = templ(https, c.id, live);
    add(c);

    c = {};
    c.id = 106;
    c.category = 1;
    c.name = QStringLiteral("Музыка");
    c.online = QStringLiteral("true");
    // This channel's record has no guide of its own, so its programmes come only from
    // secondaryGuide() under this key.
    c.tvgId = QStringLiteral("demo-music");
    c.timeshift = "yes";
    c.timeshiftOn = true;
    c.ownGuide = false;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    add(c);

    c = {};
    c.id = 107;
    c.category = 4;
    c.name = QStringLiteral("Наука");
    c.online = QStringLiteral("true");
    c.tvgId = QStringLiteral("demo-science");
    c.timeshift = true;
    c.timeshiftOn = true;
    c.pastCount = 6;
    c.timeFormat = 2;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    add(c);

    c = {};
    c.id = 108;
    c.category = 2;
    c.name = QStringLiteral("Погода");
    c.online = QStringLiteral("true");
    // secondaryGuide() has no entry for this key and answers 404.
    c.tvgId = QStringLiteral("demo-unknown");
    c.timeshift = 1;
    c.timeshiftOn = true;
    c.pastCount = 2;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    add(c);

    // An http template without a playlist name: the client adds both.
    c = {};
    c.id = 109;
    c.category = 3;
    c.name = QStringLiteral("Путешествия");
    c.online = QStringLiteral("true");
    c.timeshift = "on";
    c.timeshiftOn = true;
    c.urlTemplate = QStringLiteral("http://{server}/play/109/{tv_token}/{user_token}/");
    c.hasVideo = true;
    add(c);

    c = {};
    c.id = 110;
    c.category = 4;
    c.name = QStringLiteral("Архив");
    // The same word as on channel 103, but in capitals; it is sent as written.
    c.online = QStringLiteral("APPEND");
    c.timeshift = true;
    c.timeshiftOn = true;
    c.urlTemplate = templ(https, c.id, live);
    add(c);

    c = {};
    c.id = 111;
    c.category = 4;
    c.name = QStringLiteral("Ретро");
    c.online = QStringLiteral("true");
    c.tvgId = QStringLiteral("demo-utc");
    c.timeshift = true;
    c.timeshiftOn = true;
    c.pastCount = 1;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    add(c);

    // Playlist part in capitals with its own query: the client cuts it off.
    c = {};
    c.id = 112;
    c.category = 2;
    c.name = QStringLiteral("Утро");
    c.online = QStringLiteral("true");
    // secondaryGuide() answers this key with an empty programme list, which differs from the 404
    // for an unknown one.
    c.tvgId = QStringLiteral("demo-empty");
    c.timeshift = false;
    c.timeFormat = 1;
    c.urlTemplate = templ(https, c.id, QStringLiteral("VIDEO.M3U8?quality=hd"));
    c.hasVideo = true;
    add(c);

    // The TV token's segment is missing from the template: the address never resolves.
    c = {};
    c.id = 113;
    c.category = 1;
    c.name = QStringLiteral("Регион");
    c.online = QStringLiteral("true");
    c.timeshift = true;
    c.timeshiftOn = true;
    c.hasLogo = false;
    c.urlTemplate = QStringLiteral("https://{server}/play/113//{user_token}/video.m3u8");
    add(c);

    // No logo; plays the segments of 101 with its own guide and catch-up.
    c = {};
    c.id = 114;
    c.category = 1;
    c.name = QStringLiteral("Кухня ТВ");
    c.online = QStringLiteral("true");
    c.timeshift = true;
    c.timeshiftOn = true;
    c.pastCount = 4;
    c.hasLogo = false;
    c.fullDay = true;
    c.futureCount = 5;
    c.urlTemplate = templ(https, c.id, live);
    c.hasVideo = true;
    c.videoOf = 101;
    add(c);
}

const SampleChannel *LiveTv::channel(int id) const
{
    // The result points into m_channels and stays valid as long as that list is not changed. An
    // unknown number gives null.
    for (const SampleChannel &c : m_channels)
        if (c.id == id)
            return &c;
    return nullptr;
}

json LiveTv::categories() const
{
    // One id is a string and the others are numbers, so a client has to accept both. The values 1
    // to 4 are those used as category in the channel table.
    return json::array({{{"id", 1}, {"name", s(QStringLiteral("Общие"))}},
                        {{"id", "2"}, {"name", s(QStringLiteral("Новости"))}},
                        {{"id", 3}, {"name", s(QStringLiteral("Детские"))}},
                        {{"id", 4}, {"name", s(QStringLiteral("Кино и наука"))}}});
}

json LiveTv::channelList(int category) const
{
    // An unknown category gives JSON null rather than an empty array.
    if (category < 1 || category > 4)
        return nullptr;
    json list = json::array();
    for (const SampleChannel &c : m_channels)
        if (c.category == category)
            list.push_back(channelRecord(c, false));
    return list;
}

QList<LiveTv::Programme> LiveTv::schedule(int channelId, const QDateTime &from, const QDateTime &to) const
{
    // Each local day has its own fixed line-up, so any window reads the same.
    QList<Programme> out;
    QDate day = from.date().addDays(-1);
    while (QDateTime(day, QTime(0, 0)) < to) {
        // Neighbouring channels have seeds 100003 apart, so on the same day they get different
        // seeds.
        SampleRng rng(std::uint64_t(channelId) * 100003ULL + std::uint64_t(day.toJulianDay()));
        QDateTime t(day, QTime(0, 0));
        const QDateTime end(day.addDays(1), QTime(0, 0));
        while (t < end) {
            const int minutes = QList<int>{30, 45, 60, 90}.at(rng.range(0, 3));
            // The last programme is cut at midnight, as the next day starts its own line-up: 90
            // minutes from 23:30 end at 00:00.
            QDateTime stop = qMin(t.addSecs(minutes * 60), end);
            // The title is drawn even for a programme outside the window. Skipping the draw would
            // shift the later ones and make the line-up depend on the window asked for.
            const QString title = rng.pick(kShows);
            // A programme that is running at either edge of the window is kept with its full
            // times, so the first one may start before "from".
            if (stop > from && t < to)
                out << Programme{t, stop, title};
            t = stop;
        }
        day = day.addDays(1);
    }
    return out;
}

QString LiveTv::timeText(const QDateTime &t, int format) const
{
    // For 12:00 UTC, format 1 gives 15:00:00+03:00 and format 2 gives 12:00:00Z. Any other value
    // gives local time without an offset.
    switch (format) {
    case 1:
        return t.toTimeZone(QTimeZone(3 * 3600)).toString(Qt::ISODate);
    case 2:
        return t.toUTC().toString(Qt::ISODate);
    default:
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
}

json LiveTv::programmeJson(const SampleChannel &c, const Programme &p, const QString &jumpto) const
{
    json j{{"title", s(p.title)}, {"start", s(timeText(p.start, c.timeFormat))}, {"stop", s(timeText(p.stop, c.timeFormat))}};
    if (!jumpto.isEmpty())
        j["jumpto"] = s(jumpto);
    return j;
}

json LiveTv::channelRecord(const SampleChannel &c, bool withGuide) const
{
    json j;
    // Even ids go out as numbers and odd ones as strings: 102 stays 102, 101 becomes "101".
    j["id"] = c.id % 2 == 0 ? json(c.id) : json(s(QString::number(c.id)));
    j["name"] = s(c.name);
    if (c.hasLogo)
        j["logo"] = s(m_config.origin(m_config.catalogueHost) + QStringLiteral("/img/logo/%1.png").arg(c.id));
    j["url"] = s(c.urlTemplate);
    if (!c.online.isEmpty())
        j["online"] = s(c.online);
    if (!c.tvgId.isEmpty())
        j["tvg-id"] = s(c.tvgId);
    j["timeshift"] = c.timeshift;
    // These three keys are present in every record, also when the method returns early below.
    j["past"] = json::array();
    j["future"] = json::array();
    j["current"] = nullptr;
    if (!c.ownGuide)
        return j;
    const QDateTime now = QDateTime::currentDateTime();
    // One day each way is the most the guide can show, whatever the counts in the channel table
    // say.
    const QList<Programme> all = schedule(c.id, now.addDays(-1), now.addDays(1));
    qsizetype cur = -1;
    // The end is exclusive, so at the moment of a change only the new programme matches.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].start <= now && now < all[i].stop)
            cur = i;
    if (cur < 0)
        return j;
    if (!c.dropCurrent)
        j["current"] = programmeJson(c, all[cur], QStringLiteral("video.m3u8"));
    // Channel lists stop here and carry no more than the current programme.
    if (!withGuide)
        return j;
    // With the current programme at index 20 and a pastCount of 8, the list starts at 12. Near the
    // start of the window it is held at 0.
    qsizetype first = qMax<qsizetype>(0, cur - c.pastCount);
    // A full day overrides pastCount: the start moves back as long as the previous programme began
    // within the last 24 hours.
    if (c.fullDay)
        for (first = cur; first > 0 && all[first - 1].start >= now.addDays(-1); --first) { }
    for (qsizetype i = first; i < cur; ++i) {
        QString jump;
        // Without catch-up the text stays empty, and programmeJson() then leaves the "jumpto" key
        // out.
        if (c.timeshiftOn) {
            // The start in epoch seconds is what play() reads back from "utc". Only the latest
            // past programme of 107 and of 101 gets one of the two special address forms.
            const qint64 utc = all[i].start.toSecsSinceEpoch();
            // Both a leading "/" and an absolute address occur in the wild.
            if (c.id == 107 && i == cur - 1)
                jump = QStringLiteral("/video.m3u8?utc=%1").arg(utc);
            else if (c.id == 101 && i == cur - 1)
                jump = m_config.origin(m_config.catalogueHost) + QStringLiteral("/archive/101/video.m3u8?utc=%1").arg(utc);
            else
                jump = QStringLiteral("video.m3u8?utc=%1").arg(utc);
        }
        j["past"].push_back(programmeJson(c, all[i], jump));
    }
    // The list ends early when the one-day window holds fewer programmes than futureCount.
    for (qsizetype i = cur + 1; i <= cur + c.futureCount && i < all.size(); ++i)
        j["future"].push_back(programmeJson(c, all[i], QString()));
    return j;
}

QString LiveTv::segmentFile(const SampleChannel &channel, int index) const
{
    // A channel with videoOf set reads another channel's files but keeps its own id in addresses
    // and guides: 114 reads from the folder "ch101".
    const int id = channel.videoOf ? channel.videoOf : channel.id;
    return QDir(m_hlsDir).filePath(QStringLiteral("ch%1/seg%2.ts").arg(id).arg(index));
}

// Both ends are inclusive. The numbers are epoch seconds divided by the segment length, so one
// number means the same moment in every playlist.
QByteArray LiveTv::playlist(qint64 first, qint64 last, bool event) const
{
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(kSegmentSeconds) + '\n';
    // Catch-up playlists ask the player to begin at the first segment instead of near the live
    // edge.
    if (event)
        out += "#EXT-X-PLAYLIST-TYPE:EVENT\n#EXT-X-START:TIME-OFFSET=0\n";
    out += "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + '\n';
    // The loop restarts its timestamps; every restart is a discontinuity.
    out += "#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(first / kLoopSegments) + '\n';
    for (qint64 seq = first; seq <= last; ++seq) {
        // If the loop had 10 segments, a list from 18 to 23 would start with discontinuity
        // sequence 1 and mark 20. A list that starts at 20 has that restart in its sequence number
        // already, so the first entry gets no mark.
        if (seq != first && seq % kLoopSegments == 0)
            out += "#EXT-X-DISCONTINUITY\n";
        // The relative address resolves against the playlist's own, so segment requests keep its
        // "/play" or "/archive" prefix and any tokens in it.
        out += "#EXTINF:" + QByteArray::number(kSegmentSeconds) + ".000,\nseg/" + QByteArray::number(seq) + ".ts\n";
    }
    return out;
}

HttpResponse LiveTv::play(const HttpRequest &request) const
{
    // Absolute catch-up addresses in guides cannot carry the user's tokens,
    // so "/archive/<id>/" serves the same playlists without them.
    static const QRegularExpression re(
        QStringLiteral("^/(?:play/(\\d+)/([^/]*)/([^/]*)|archive/(\\d+))/(video\\.m3u8|seg/(\\d+)\\.ts)$"));
    // Groups 1 to 3 hold the channel and the two tokens of "/play", group 4 the channel of
    // "/archive", and group 6 the number of a segment. Group 6 is empty for a playlist.
    const auto m = re.match(request.path);
    if (!m.hasMatch())
        return HttpResponse::text("no such stream\n", "text/plain", 404);
    const bool archive = !m.captured(4).isEmpty();
    const SampleChannel *c = channel((archive ? m.captured(4) : m.captured(1)).toInt());
    if (!c || !c->hasVideo)
        return HttpResponse::text("channel offline\n", "text/plain", 404);
    if (!archive && (!m_accounts.knowsTvToken(m.captured(2)) || !m_accounts.find(m.captured(3))))
        return HttpResponse::text("bad stream token\n", "text/plain", 403);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // This is the last segment whose time has fully passed. With 4-second segments and a clock at
    // 1003, slot 250 is still running, so the result is 249.
    const qint64 liveLast = now / kSegmentSeconds - 1;
    if (!m.captured(6).isEmpty()) {
        const qint64 seq = m.captured(6).toLongLong();
        // The slot still running is served too; anything later is refused, which keeps a player
        // from getting ahead of the clock.
        if (seq > liveLast + 1)
            return HttpResponse::text("segment not yet available\n", "text/plain", 404);
        // Segment numbers grow without end while the files repeat: in a loop of 10, number 23
        // reads file 3.
        QFile f(segmentFile(*c, int(seq % kLoopSegments)));
        if (!f.open(QIODevice::ReadOnly))
            return HttpResponse::text("segment missing\n", "text/plain", 404);
        return HttpResponse::text(f.readAll(), "video/mp2t");
    }
    const QString utcText = request.queryValue(QStringLiteral("utc"));
    if (!utcText.isEmpty()) {
        bool ok = false;
        const qint64 utc = utcText.toLongLong(&ok);
        if (!ok)
            return HttpResponse::text("bad utc\n", "text/plain", 400);
        if (!c->timeshiftOn)
            return HttpResponse::text("no catch-up on this channel\n", "text/plain", 404);
        if (utc < now - 4 * 86400)
            return HttpResponse::text("outside the catch-up window\n", "text/plain", 404);
        // A time less than two segments back, or in the future, falls through to the live playlist
        // below.
        if (utc < now - 2 * kSegmentSeconds) {
            // Playback starts with the segment that contains the requested time. Until the cap is
            // reached, the last number follows the live edge, so each reload returns a longer
            // list.
            const qint64 first = utc / kSegmentSeconds;
            const qint64 last = qMin(liveLast, first + 1799); // two hours per playlist
            return HttpResponse::text(playlist(first, last, true), "application/vnd.apple.mpegurl");
        }
    }
    // The live playlist is a sliding window of the six latest finished segments.
    return HttpResponse::text(playlist(liveLast - 5, liveLast, false), "application/vnd.apple.mpegurl");
}

HttpResponse LiveTv::secondaryGuide(const QString &tvgId) const
{
    const QDateTime now = QDateTime::currentDateTime();
    // Each guide below picks its own window and time format, but the programmes come from
    // schedule() with the channel's number and so match its record.
    auto programs = [&](int channelId, const QDateTime &from, const QDateTime &to, int format) {
        json list = json::array();
        for (const Programme &p : schedule(channelId, from, to))
            list.push_back({{"start", s(timeText(p.start, format))},
                            {"stop", s(timeText(p.stop, format))},
                            {"title", s(p.title)},
                            {"desc", s(QStringLiteral("Описание передачи «%1».").arg(p.title))}});
        return list;
    };
    // Four days back is as far as play() accepts a catch-up time.
    if (tvgId == QLatin1String("demo-first"))
        return HttpResponse::json({{"programs", programs(101, now.addSecs(-4 * 86400), now.addDays(1), 1)}});
    if (tvgId == QLatin1String("demo-music"))
        return HttpResponse::json({{"programs", programs(106, now.addSecs(-2 * 86400), now.addSecs(12 * 3600), 0)}});
    if (tvgId == QLatin1String("demo-science"))
        // Shorter than the service's own guide, so the merge keeps the service's.
        return HttpResponse::json({{"programs", programs(107, now.addSecs(-3600), now.addSecs(3600), 2)}});
    if (tvgId == QLatin1String("demo-utc"))
        return HttpResponse::json({{"programs", programs(111, now.addSecs(-86400), now.addSecs(6 * 3600), 2)}});
    if (tvgId == QLatin1String("demo-empty"))
        return HttpResponse::json({{"programs", json::array()}});
    return HttpResponse::json({{"detail", "unknown channel"}}, 404);
}
