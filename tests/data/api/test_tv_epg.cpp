/*
 * Tests how TvEpg builds a programme guide from a secondary source, tidies a channel's own guide
 * and picks the better of the two. The building tests pass a fixed "now" and compare compact text
 * lines, so their results do not depend on the clock. The merging tests have no such parameter and
 * generate entries around the real time instead. Both guides end up in the same form: one current
 * programme, the past ones, and at most two future ones.
 */
#include "api_test_env.h"
#include "data/api/tv_epg.h"

#include <QTest>

namespace {

// Text without a zone is read as local time and a trailing Z as UTC, which one of the rows below
// relies on.
QDateTime at(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

// One line per programme, current first, then future, then past.
QStringList describe(const std::optional<TvEpg::Guide> &guide)
{
    // Gives a missing guide its own line, so it cannot be confused with a guide that has no
    // entries.
    if (!guide)
        return {QStringLiteral("none")};
    QStringList lines;
    const auto add = [&lines](const char *kind, const TvProgram &p) {
        // The line is kind, start, title and jump target, with a dash when there is no target. The
        // arguments are filled in a single pass, so a percent sign in a title is left alone.
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(QLatin1String(kind), p.startText, p.title, p.jumpto.value_or(QStringLiteral("-")));
    };
    if (guide->current)
        add("current", *guide->current);
    for (const auto &p : guide->future)
        add("future", p);
    for (const auto &p : guide->past)
        add("past", p);
    return lines;
}

// The end is derived from the length: 60 minutes give a stop 3600 seconds after the start.
TvProgram program(const QString &title, const QDateTime &start, int minutes)
{
    return TvProgram{title, start.toString(Qt::ISODate), start.addSecs(minutes * 60).toString(Qt::ISODate), std::nullopt};
}

/// An answer of the secondary guide around the real clock: past entries of
/// an hour each, one on air, and future entries.
QByteArray liveAnswer(int past, bool current, int future)
{
    // All times are shifted by half an hour: the newest past entry ends 30 minutes ago, where the
    // current one begins, and that one ends 30 minutes from now. A slow run therefore does not
    // change which programme is on air.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList items;
    const auto add = [&items](const QDateTime &start, const QString &title) {
        items << QStringLiteral("{\"start\":\"%1\",\"stop\":\"%2\",\"title\":\"%3\"}")
                     .arg(start.toString(Qt::ISODate), start.addSecs(3600).toString(Qt::ISODate), title);
    };
    // Counts down so that the oldest entry comes first.
    for (int i = past; i >= 1; --i)
        add(now.addSecs(-3600 * i - 1800), QStringLiteral("P%1").arg(i));
    if (current)
        add(now.addSecs(-1800), QStringLiteral("Now"));
    for (int i = 0; i < future; ++i)
        add(now.addSecs(1800 + 3600 * i), QStringLiteral("F%1").arg(i));
    return "{\"programs\":[" + items.join(QLatin1Char(',')).toUtf8() + "]}";
}

// Builds a guide with past entries only. The newest starts an hour ago and ends now, and with no
// current programme set, normalizing has to promote it.
TvChannel channelWithOwnGuide(int past, const QString &tvg)
{
    TvChannel c;
    c.id = 9;
    c.name = QStringLiteral("Demo");
    c.online = QStringLiteral("true");
    c.rawTvProgramString = tvg;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = past; i >= 1; --i)
        c.past << program(QStringLiteral("own %1").arg(i), now.addSecs(-3600 * i), 60);
    return c;
}

} // namespace

// TvEpg is used only through static functions, so there is no client object to build or tear down
// here.
class TestTvEpg : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<ApiTestEnv>(); }
    void cleanup() { m_env.reset(); }

    // Each expected line also fixes the jump target: the current programme gets the plain live
    // address, past ones get their start as Unix seconds, and future ones get none.
    void buildFromZelmora_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("timeshift");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("expected");
        const QByteArray mixed = ApiTestEnv::fixture(QStringLiteral("zelmora_mixed.json"));
        const QString noon = QStringLiteral("2026-03-10T12:00:00Z");
        // With noon on 10 March the window reaches back to noon on 7 March, so the entry of 8
        // March stays and the one of 6 March, seen in the next row, is dropped. A programme with
        // an empty title is kept.
        QTest::addRow("timeshift keeps three days, future cut to two")
            << mixed << true << noon
            << QStringList{QStringLiteral("current|2026-03-10T11:00:00Z|On air|video.m3u8"),
                           QStringLiteral("future|2026-03-10T13:00:00Z|Next 1|-"),
                           QStringLiteral("future|2026-03-10T14:00:00Z||-"),
                           QStringLiteral("past|2026-03-08T10:00:00Z|Two days ago|video.m3u8?utc=1772964000")};
        QTest::addRow("without timeshift every past entry stays")
            << mixed << false << noon
            << QStringList{QStringLiteral("current|2026-03-10T11:00:00Z|On air|video.m3u8"),
                           QStringLiteral("future|2026-03-10T13:00:00Z|Next 1|-"),
                           QStringLiteral("future|2026-03-10T14:00:00Z||-"),
                           QStringLiteral("past|2026-03-06T10:00:00Z|Four days ago|video.m3u8?utc=1772791200"),
                           QStringLiteral("past|2026-03-08T10:00:00Z|Two days ago|video.m3u8?utc=1772964000")};
        // Listed newest first on purpose: B can only become current if the entries are ordered by
        // start time.
        const QByteArray old = R"({"programs":[
            {"start":"2026-03-05T11:00:00Z","stop":"2026-03-05T12:00:00Z","title":"B"},
            {"start":"2026-03-05T10:00:00Z","stop":"2026-03-05T11:00:00Z","title":"A"}]})";
        // Applying the window here would leave nothing, so the old entries are kept as a whole.
        QTest::addRow("all older than three days: kept, last becomes current")
            << old << true << noon
            << QStringList{QStringLiteral("current|2026-03-05T11:00:00Z|B|video.m3u8"),
                           QStringLiteral("past|2026-03-05T10:00:00Z|A|video.m3u8?utc=1772704800")};
        // At noon "Latest" ended half an hour ago and "Later" starts in an hour, so nothing is on
        // air.
        const QByteArray gap = R"({"programs":[
            {"start":"2026-03-10T10:00:00Z","stop":"2026-03-10T11:00:00Z","title":"Earlier"},
            {"start":"2026-03-10T11:00:00Z","stop":"2026-03-10T11:30:00Z","title":"Latest"},
            {"start":"2026-03-10T13:00:00Z","stop":"2026-03-10T14:00:00Z","title":"Later"},
            {"start":"2026-03-10T14:00:00Z","stop":"2026-03-10T15:00:00Z","title":"Last"}]})";
        // The promoted programme leaves the past list and its target loses the time parameter, so
        // it is not listed twice.
        QTest::addRow("no programme on air: latest past plays live, two future stay two")
            << gap << false << noon
            << QStringList{QStringLiteral("current|2026-03-10T11:00:00Z|Latest|video.m3u8"),
                           QStringLiteral("future|2026-03-10T13:00:00Z|Later|-"),
                           QStringLiteral("future|2026-03-10T14:00:00Z|Last|-"),
                           QStringLiteral("past|2026-03-10T10:00:00Z|Earlier|video.m3u8?utc=1773136800")};
        // 13:00+03:00 is 10:00Z, so "Offset" is over at noon UTC. Compared as plain text it would
        // look like a future programme. Its start text is still passed on unchanged.
        const QByteArray zoned = R"({"programs":[
            {"start":"2026-03-10T13:00:00+03:00","stop":"2026-03-10T14:00:00+03:00","title":"Offset"},
            {"start":"2026-03-10T11:00:00Z","stop":"2026-03-10T13:00:00Z","title":"Zulu"}]})";
        QTest::addRow("zones converted before comparing")
            << zoned << false << noon
            << QStringList{QStringLiteral("current|2026-03-10T11:00:00Z|Zulu|video.m3u8"),
                           QStringLiteral("past|2026-03-10T13:00:00+03:00|Offset|video.m3u8?utc=1773136800")};
        // Neither the entry nor this row's "now" names a zone, so both are read as local time and
        // the result is the same in any time zone.
        const QByteArray local = R"({"programs":[
            {"start":"2026-03-10 11:00:00","stop":"2026-03-10 12:30:00","title":"Local"}]})";
        QTest::addRow("space separator, local time")
            << local << false << QStringLiteral("2026-03-10T12:00:00")
            << QStringList{QStringLiteral("current|2026-03-10 11:00:00|Local|video.m3u8")};
        const QStringList none{QStringLiteral("none")};
        QTest::addRow("empty programs") << QByteArray(R"({"programs":[]})") << true << noon << none;
        QTest::addRow("programs missing") << QByteArray(R"({"items":[1]})") << true << noon << none;
        QTest::addRow("programs not a list") << QByteArray(R"({"programs":{"a":1}})") << true << noon << none;
        QTest::addRow("answer is a list") << QByteArray(R"([{"programs":[]}])") << true << noon << none;
        // Unreadable times, missing times and an element that is no object are all skipped; with
        // none left the result is no guide, not an empty one.
        QTest::addRow("no readable entry") << QByteArray(R"({"programs":[{"start":"x","stop":"y"},{"title":"t"},7]})") << true
                                           << noon << none;
    }

    void buildFromZelmora()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, timeshift);
        QFETCH(QString, now);
        QFETCH(QStringList, expected);
        // Parsing can fail, so the result is checked before it is dereferenced.
        const auto json = parseJson(answer);
        QVERIFY(json);
        QCOMPARE(describe(TvEpg::buildFromZelmora(*json, timeshift, at(now))), expected);
    }

    // The dates lie years back, which shows that this step applies no age limit: it only promotes
    // the latest past entry and cuts the future.
    void normalizeGuideTrimsTheOwnGuideWithoutTheWindow()
    {
        TvChannel c;
        const QDateTime old = at(QStringLiteral("2020-01-01T10:00:00Z"));
        c.past = {program(QStringLiteral("p1"), old, 60), program(QStringLiteral("p2"), old.addSecs(3600), 60)};
        // Gives the entry to be promoted a catch-up target, to show that promotion replaces it
        // with the live one.
        c.past[1].jumpto = QStringLiteral("video.m3u8?utc=1");
        for (int i = 0; i < 5; ++i)
            c.future << program(QStringLiteral("f%1").arg(i), old.addDays(1).addSecs(3600 * i), 60);
        const TvChannel n = TvEpg::_normalizeGuide(c);
        // Two past and five future entries. The count is taken from the untrimmed channel, which
        // the call above must have left unchanged.
        QCOMPARE(TvEpg::_count(c), 7);
        // p1 stays in the past and p2 has moved to current.
        QCOMPARE(n.past.size(), 1);
        QCOMPARE(n.current->title, QStringLiteral("p2"));
        QCOMPARE(n.current->jumpto, std::optional<QString>(QStringLiteral("video.m3u8")));
        QCOMPARE(n.future.size(), 2);
        QCOMPARE(n.future[1].title, QStringLiteral("f1"));

        // A programme on air is kept as it is.
        c.current = program(QStringLiteral("now"), old.addSecs(7200), 60);
        // With a current programme set, nothing is promoted and both past entries remain.
        QCOMPARE(TvEpg::_normalizeGuide(c).past.size(), 2);
        QCOMPARE(TvEpg::_normalizeGuide(c).current, c.current);
    }

    // The guide with more entries wins, and a tie goes to the secondary one. Its length is its
    // past, current and remaining future entries together.
    void mergeBestPicksTheLongerGuide_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("secondaryWins");
        // Own guide: 12 past entries.
        QTest::addRow("10 against 12 loses") << liveAnswer(9, true, 0) << 200 << false;
        QTest::addRow("12 against 12 wins") << liveAnswer(11, true, 0) << 200 << true;
        // Raw it has 8 + 1 + 5 = 14 entries and would win. With the future cut to two it has 11
        // and loses against 12.
        QTest::addRow("counted after cutting the future") << liveAnswer(8, true, 5) << 200 << false;
        // With 23 entries it would win by length, so only the status can be the reason it loses.
        QTest::addRow("HTTP error") << liveAnswer(20, true, 2) << 500 << false;
        QTest::addRow("empty programs") << QByteArray("{\"programs\":[]}") << 200 << false;
        QTest::addRow("not JSON") << QByteArray("<html>") << 200 << false;
    }

    void mergeBestPicksTheLongerGuide()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, secondaryWins);
        m_env->server.setHandler([&](const RecordedRequest &) { return ScriptedResponse::json(answer, status); });
        // The identifier has outer spaces, an inner space and a slash: the outer ones must be
        // trimmed and the rest escaped into a single path segment.
        const TvChannel own = channelWithOwnGuide(12, QStringLiteral(" demo 1/x "));

        const TvChannel merged = awaitTask(TvEpg::mergeBest(own));

        // value(0) gives a default request if none was recorded, so the size check below reports
        // the problem instead of an out-of-range access.
        const RecordedRequest r = m_env->server.requests().value(0);
        QCOMPARE(m_env->server.requests().size(), 1);
        QCOMPARE(r.localAddress, QHostAddress(QStringLiteral("127.0.0.7")));
        QCOMPARE(r.target, QByteArray("/channels/api/data/channels/demo%201%2Fx.json"));
        QCOMPARE(r.header("accept"), QByteArray("application/json"));
        QCOMPARE(r.header("user-agent"), QByteArray("VYX/Windows"));
        // The guide comes from another host, so the account and authorization headers must not be
        // sent there.
        QVERIFY(!r.hasHeader("authorization"));
        QVERIFY(!r.hasHeader("userkey"));

        // Only the guide may be replaced; the channel's identity stays its own whichever side
        // wins.
        QCOMPARE(merged.id, own.id);
        QCOMPARE(merged.rawTvProgramString, own.rawTvProgramString);
        if (secondaryWins) {
            QCOMPARE(merged.current->title, QStringLiteral("Now"));
            QCOMPARE(merged.past.size(), 11);
        } else {
            // Losing does not mean the input is returned as it was: the own guide still goes
            // through normalization, which promotes its newest past entry to current.
            QCOMPARE(merged, TvEpg::_normalizeGuide(own));
        }
    }

    // An identifier made of spaces is empty after trimming. No address can be built from it, so
    // the own guide is normalized without contacting the server.
    void channelWithoutGuideIdentifierMakesNoRequest()
    {
        const TvChannel own = channelWithOwnGuide(3, QStringLiteral("   "));
        QCOMPARE(awaitTask(TvEpg::mergeBest(own)), TvEpg::_normalizeGuide(own));
        QVERIFY(m_env->server.requests().isEmpty());
    }
};

// Awaited requests need an application object and its event loop, but no GUI.
QTEST_GUILESS_MAIN(TestTvEpg)
#include "test_tv_epg.moc"
