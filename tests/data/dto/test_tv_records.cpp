/*
 * Checks how TV channel records are read, written and copied, and how an address template becomes
 * a stream address. The channel tests parse JSON into TvChannel and look at its members and at the
 * answers it derives from them. The address tests call formatTvStreamUrl in two forms: with a
 * filled TvStreamContext, or with the server list, settings and account from which tokens and
 * server are chosen. The clock is a member of the context, which gives time-shifted addresses an
 * exact expected value.
 */
#include "await_task.h"
#include "parse_json.h"
#include "data/dto/tv_channel.h"
#include "data/dto/tv_channel_category.h"
#include "data/prefs/preferences.h"
#include "player/tv_url_utils.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sorting keeps the comparisons free of the order in which the object stores its keys.
QStringList sortedKeys(const Json &j)
{
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out << QString::fromStdString(it.key());
    out.sort();
    return out;
}

// The last 123 milliseconds must be dropped when the time is turned into seconds for an address.
constexpr qint64 kNowMs = 1797240000123; // fixed clock: 1797240000 s
// The scheme is http while the expected addresses begin with https, so rows that use this template
// also check the change of scheme.
const QString kTemplate = QStringLiteral("http://{server}/play/101/{tv_token}/{user_token}/video.m3u8");

} // namespace

// Lets Qt Test hold an optional text in the jumpto column of streamUrl_data and fetch it again.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTvRecords : public QObject {
    Q_OBJECT

private slots:
    void channelFromFixture()
    {
        QFile f(QStringLiteral(VYX_TEST_DATA_DIR "/dto/fixtures/tv_channel.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const TvChannel c = TvChannel::fromJson(parse(f.readAll()));
        QCOMPARE(c.id, 101);
        QCOMPARE(c.name, u"Первый"_qs);
        QVERIFY(c.timeshift);
        QVERIFY(c.isOnline());
        // A failed check returns from the test, so this one protects the indexing below, as the
        // check of c.current protects the uses of its pointer syntax.
        QCOMPARE(c.past.size(), 1);
        QCOMPARE(c.past[0].jumpto, u"video.m3u8?utc=1797238800"_qs);
        // This entry's times are expected as local time just as they stand, while the current
        // entry's start is 07:00 UTC converted to local time. Both sides of that later comparison
        // are local, so it does not depend on the time zone of the machine.
        QCOMPARE(c.past[0].start(), QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        QCOMPARE(c.past[0].stop(), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QVERIFY(c.current);
        QCOMPARE(c.current->stopText, u"20261214"_qs);
        QCOMPARE(c.current->start(), QDateTime(QDate(2026, 12, 14), QTime(7, 0), Qt::UTC).toLocalTime());
        QVERIFY(c.future.isEmpty());

        const Json written = c.toJson();
        // The full set of keys is pinned: "future" is written although its list is empty.
        QCOMPARE(sortedKeys(written),
                 (QStringList{u"current"_qs, u"future"_qs, u"id"_qs, u"logo"_qs, u"name"_qs, u"online"_qs, u"past"_qs,
                              u"timeshift"_qs, u"tvg-id"_qs, u"url"_qs}));
        // The current programme has no "jumpto" key, while the past entry checked next does have
        // one.
        QCOMPARE(sortedKeys(written["current"]), (QStringList{u"start"_qs, u"stop"_qs, u"title"_qs}));
        QVERIFY(written["past"][0].contains("jumpto"));
        // Reading back what was written must give an equal channel, so no member that takes part
        // in the comparison may be lost on the way.
        QCOMPARE(TvChannel::fromJson(written), c);
        // A channel without a current programme still writes the key, with null.
        QVERIFY(TvChannel{}.toJson()["current"].is_null());
    }

    void channelFields_data()
    {
        // Most rows set one key, and the other columns then show that the remaining members keep
        // their defaults.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("timeshift");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("hasProgram");
        QTest::addRow("empty") << QByteArray("{}") << qint64(0) << false << false << false;
        QTest::addRow("numeric text id") << QByteArray(R"({"id":" 12 "})") << qint64(12) << false << false << false;
        // Digits are not picked out of mixed text: "x1" gives 0, not 1.
        QTest::addRow("unreadable id") << QByteArray(R"({"id":"x1"})") << qint64(0) << false << false << false;
        QTest::addRow("timeshift true") << QByteArray(R"({"timeshift":true})") << qint64(0) << true << false << false;
        QTest::addRow("timeshift 2") << QByteArray(R"({"timeshift":2})") << qint64(0) << true << false << false;
        // Blanks and letter case do not matter for the words that switch timeshift on.
        QTest::addRow("timeshift on") << QByteArray(R"({"timeshift":" On"})") << qint64(0) << true << false << false;
        // The text is read as a number, so "0.0" is false although it is not empty.
        QTest::addRow("timeshift 0.0 text") << QByteArray(R"({"timeshift":"0.0"})") << qint64(0) << false << false << false;
        QTest::addRow("timeshift word") << QByteArray(R"({"timeshift":"maybe"})") << qint64(0) << false << false << false;
        QTest::addRow("online true") << QByteArray(R"({"online":"true"})") << qint64(0) << false << true << false;
        QTest::addRow("online bool") << QByteArray(R"({"online":true})") << qint64(0) << false << true << false;
        QTest::addRow("online append") << QByteArray(R"({"online":"append"})") << qint64(0) << false << true << false;
        // The online word is matched with its exact case, and "1" in the next row does not count
        // either, so this member follows stricter rules than timeshift.
        QTest::addRow("online APPEND") << QByteArray(R"({"online":"APPEND"})") << qint64(0) << false << false << false;
        QTest::addRow("online 1") << QByteArray(R"({"online":"1"})") << qint64(0) << false << false << false;
        // A guide id of blanks counts as none; otherwise the channel would claim to have a
        // programme.
        QTest::addRow("blank guide id") << QByteArray(R"({"tvg-id":"  "})") << qint64(0) << false << false << false;
        QTest::addRow("guide id") << QByteArray(R"({"tvg-id":"x"})") << qint64(0) << false << false << true;
        // The 5 is no object, yet it still makes a list entry, and one entry is enough for
        // hasTvProgram().
        QTest::addRow("one past entry") << QByteArray(R"({"past":[5]})") << qint64(0) << false << false << true;
        // A value that is not null sets the current programme even if it is not an object. In the
        // next row null leaves it unset, and an object in place of the "future" list gives an
        // empty list.
        QTest::addRow("current only") << QByteArray(R"({"current":"now"})") << qint64(0) << false << false << true;
        QTest::addRow("null current") << QByteArray(R"({"current":null,"future":{}})") << qint64(0) << false << false << false;
        QTest::addRow("future entry") << QByteArray(R"({"future":[{}]})") << qint64(0) << false << false << true;
    }

    void channelFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(bool, timeshift);
        QFETCH(bool, online);
        QFETCH(bool, hasProgram);
        const TvChannel c = TvChannel::fromJson(parse(json));
        QCOMPARE(c.id, id);
        QCOMPARE(c.timeshift, timeshift);
        QCOMPARE(c.isOnline(), online);
        QCOMPARE(c.hasTvProgram(), hasProgram);
    }

    void copyWithNewGuide()
    {
        // Every member that is compared later starts with a value of its own, so a kept value
        // cannot be mistaken for a default.
        TvChannel c = TvChannel::fromJson(parse(R"({"id":1,"name":"n","url":"u","online":"true","timeshift":1,
            "tvg-id":"g","past":[{"title":"a"}],"current":{"title":"b"},"future":[{"title":"c"}]})"));
        const QList<TvProgram> past{TvProgram{u"p"_qs, {}, {}, {}}};
        // The arguments differ in what "empty" means: an empty list replaces the old one, so "c"
        // disappears from future, while std::nullopt for the current programme keeps "b".
        const TvChannel kept = c.copyWithTvProgram(past, std::nullopt, {});
        QCOMPARE(kept.past, past);
        QVERIFY(kept.future.isEmpty());
        QCOMPARE(kept.current, c.current);
        // With no guide id passed, the old one stays.
        QCOMPARE(kept.rawTvProgramString, u"g"_qs);
        QCOMPARE(kept.name, c.name);
        QVERIFY(kept.timeshift);

        const TvChannel replaced = c.copyWithTvProgram({}, TvProgram{u"x"_qs, {}, {}, {}}, {}, u"h"_qs);
        QCOMPARE(replaced.current->title, u"x"_qs);
        QCOMPARE(replaced.rawTvProgramString, u"h"_qs);

        // Because std::nullopt means "keep", clearing needs the separate last argument, and that
        // wins even over a programme passed in the same call.
        const TvChannel cleared = c.copyWithTvProgram({}, TvProgram{u"x"_qs, {}, {}, {}}, {}, std::nullopt, true);
        QVERIFY(!cleared.current);
    }

    void category()
    {
        // The same conversions apply here: an id may come as text and a name as a number.
        QCOMPARE(TvChannelCategory::fromJson(parse(R"({"id":"3","name":7})")), (TvChannelCategory{3, u"7"_qs}));
        QCOMPARE(TvChannelCategory::fromJson(parse("[]")), TvChannelCategory{});
    }

    // --- stream addresses ------------------------------------------------

    void streamUrl_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<std::optional<QString>>("jumpto");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("server"); // "" = no server
        QTest::addColumn<QString>("tvToken");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("unresolved");
        // A column accepts its declared type alone, and a bare std::nullopt has a type of its own,
        // so the rows use this typed empty value.
        const std::optional<QString> none;
        QTest::addRow("live") << kTemplate << none << qint64(0) << u"a.tv"_qs << u"tt"_qs
                              << u"https://a.tv/play/101/tt/uu/video.m3u8"_qs << false;
        // 1797240000123 ms becomes 1797240000 s, and an offset of -3600 gives utc=1797236400.
        QTest::addRow("time-shifted") << kTemplate << none << qint64(-3600) << u"a.tv"_qs << u"tt"_qs
                                      << u"https://a.tv/play/101/tt/uu/video.m3u8?utc=1797236400"_qs << false;
        QTest::addRow("positive offset is live")
            << kTemplate << none << qint64(60) << u"a.tv"_qs << u"tt"_qs << u"https://a.tv/play/101/tt/uu/video.m3u8"_qs << false;
        // The jumpto is trimmed, loses its leading slash and is joined to the play directory. Its
        // own utc=100 stands; the offset of -50 adds nothing.
        QTest::addRow("relative jumpto") << kTemplate << std::optional<QString>(u" /video.m3u8?utc=100 "_qs) << qint64(-50)
                                         << u"a.tv"_qs << u"tt"_qs << u"https://a.tv/play/101/tt/uu/video.m3u8?utc=100"_qs
                                         << false;
        // An absolute jumpto replaces the template altogether, and its scheme still becomes https.
        QTest::addRow("absolute jumpto") << kTemplate << std::optional<QString>(u"http://b.tv/x/video.m3u8"_qs) << qint64(0)
                                         << u"a.tv"_qs << u"tt"_qs << u"https://b.tv/x/video.m3u8"_qs << false;
        QTest::addRow("blank jumpto") << kTemplate << std::optional<QString>(u"  "_qs) << qint64(0) << u"a.tv"_qs << u"tt"_qs
                                      << u"https://a.tv/play/101/tt/uu/video.m3u8"_qs << false;
        // Blanks around the template are trimmed, the playlist name is found whatever its case and
        // is written in lower case, and the old query is dropped.
        QTest::addRow("capital playlist with query")
            << u" https://{server}/play/7/{tv_token}/VIDEO.M3U8?token=abc "_qs << none << qint64(0) << u"a.tv"_qs << u"tt"_qs
            << u"https://a.tv/play/7/tt/video.m3u8"_qs << false;
        // The missing slash is put in before the playlist name; without it the name would run into
        // the token.
        QTest::addRow("no playlist, no slash") << u"https://{server}/play/7/{tv_token}"_qs << none << qint64(0) << u"a.tv"_qs
                                               << u"tt"_qs << u"https://a.tv/play/7/tt/video.m3u8"_qs << false;
        // With no server the placeholder is replaced by nothing, which leaves an empty host, and
        // that counts as unresolved.
        QTest::addRow("no server") << kTemplate << none << qint64(0) << QString() << u"tt"_qs
                                   << u"https:///play/101/tt/uu/video.m3u8"_qs << true;
        // The empty token leaves two slashes in a row after /play/101, which marks the address as
        // unresolved.
        QTest::addRow("empty tv token") << kTemplate << none << qint64(0) << u"a.tv"_qs << QString()
                                        << u"https://a.tv/play/101//uu/video.m3u8"_qs << true;
        // Values from the service are never expanded again.
        QTest::addRow("placeholder inside the token")
            << kTemplate << none << qint64(0) << u"a.tv"_qs << u"{tv_token}{user_token}{server}"_qs
            << u"https://a.tv/play/101/{tv_token}{user_token}{server}/uu/video.m3u8"_qs << true;
        // The {tv_token} of the template is replaced, but the same text that arrived inside the
        // server value stays as it is.
        QTest::addRow("placeholder inside the server") << kTemplate << none << qint64(0) << u"{tv_token}.tv"_qs << u"tt"_qs
                                                       << u"https://{tv_token}.tv/play/101/tt/uu/video.m3u8"_qs << true;
        // {start} is not among the replaced names, so it stays in the address and the check
        // reports it.
        QTest::addRow("start placeholder") << u"https://{server}/play/1/{start}/"_qs << none << qint64(0) << u"a.tv"_qs
                                           << u"tt"_qs << u"https://a.tv/play/1/{start}/video.m3u8"_qs << true;
    }

    void streamUrl()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(std::optional<QString>, jumpto);
        QFETCH(qint64, offset);
        QFETCH(QString, server);
        QFETCH(QString, tvToken);
        QFETCH(QString, expected);
        QFETCH(bool, unresolved);
        TvStreamContext ctx;
        // An empty server column leaves ctx.server unset, which differs from a server with an
        // empty address.
        if (!server.isEmpty())
            ctx.server = TvServer{35, u"s"_qs, server};
        ctx.tvToken = tvToken;
        ctx.userToken = u"uu"_qs;
        ctx.nowMs = kNowMs;
        const QString url = formatTvStreamUrl(jumpto, ctx, urlTemplate, offset);
        QCOMPARE(url, expected);
        // The check runs on the address just built, so each row also ties the two functions
        // together.
        QCOMPARE(tvUrlHasUnresolvedPlaceholders(url), unresolved);
    }

    // Long values full of placeholders: the address grows by their length
    // only, however many there are.
    void substitutionIsOnePass()
    {
        // One round of the three placeholders has 30 characters, so this value has 4200 and holds
        // 420 placeholders.
        const QString bomb = QStringLiteral("{tv_token}{user_token}{server}").repeated(140);
        TvStreamContext ctx;
        ctx.server = TvServer{35, u"s"_qs, bomb};
        ctx.tvToken = bomb;
        ctx.userToken = bomb;
        const QString urlTemplate = QStringLiteral("https://{server}/{tv_token}/{user_token}/{tv_token}/");
        const QString out = substituteTvPlaceholders(urlTemplate, ctx);
        // The four placeholders in the template take up 8 + 10 + 12 + 10 = 40 characters and four
        // values take their place: 52 - 40 + 4 * 4200 = 16812. Expanding an inserted value again
        // would give a different length.
        QCOMPARE(out.size(), urlTemplate.size() - 40 + 4 * bomb.size());
        QVERIFY(out.startsWith(QStringLiteral("https://") + bomb + QLatin1Char('/')));
    }

    void unresolvedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("unresolved");
        QTest::addRow("complete") << u"https://a.tv/play/1/t/u/video.m3u8"_qs << false;
        QTest::addRow("server placeholder") << u"https://{server}/x"_qs << true;
        QTest::addRow("user token placeholder") << u"https://a/{user_token}"_qs << true;
        QTest::addRow("scheme only") << u"http://"_qs << true;
        QTest::addRow("empty host") << u"https:///x"_qs << true;
        // An empty path segment counts as unresolved under /play/, where a missing token leaves
        // one, but not in an address like this.
        QTest::addRow("empty segment elsewhere") << u"https://a.tv/live//x"_qs << false;
    }

    void unresolvedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, unresolved);
        QCOMPARE(tvUrlHasUnresolvedPlaceholders(url), unresolved);
    }

    void tokensAndServerFromSettingsAndAccount()
    {
        QTemporaryDir tmp;
        auto prefs = awaitTask(Preferences::open(tmp.filePath(u"settings.json"_qs), std::make_unique<MemorySecretStore>()));
        PlayerInfo info;
        // Server 29 comes first in the list, so getting 35 by default shows a choice by id and not
        // by position.
        info.servers = {TvServer{29, u"a"_qs, u"s29.tv"_qs}, TvServer{35, u"b"_qs, u"s35.tv"_qs}};
        UserDto user;
        user.userKey = u"account-key"_qs;
        user.tvToken = u" account-tv "_qs;

        // Nothing saved: the account's tokens, trimmed, and server 35.
        QCOMPARE(formatTvStreamUrl(std::nullopt, &info, *prefs, kTemplate, &user),
                 u"https://s35.tv/play/101/account-tv/account-key/video.m3u8"_qs);

        // The saved user key wins over the account's; the account's TV token over the saved one.
        prefs->setUserKey(u"saved-key"_qs);
        // Set although the account also has a TV token, so the next address shows which of the two
        // is taken; the signed-out case then falls back to this one.
        prefs->setTvToken(u"saved-tv"_qs);
        prefs->setPreferredTvServerId(29);
        QCOMPARE(formatTvStreamUrl(std::nullopt, &info, *prefs, kTemplate, &user),
                 u"https://s29.tv/play/101/account-tv/saved-key/video.m3u8"_qs);

        // Signed out and no configuration: saved tokens, no server.
        QCOMPARE(formatTvStreamUrl(std::nullopt, nullptr, *prefs, kTemplate, nullptr),
                 u"https:///play/101/saved-tv/saved-key/video.m3u8"_qs);
        // Waits for pending writes while the temporary directory still exists.
        awaitTask(prefs->flush());
    }

    void playDirectory_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("dir");
        QTest::addRow("playlist") << u"https://a/p/video.m3u8"_qs << u"https://a/p/"_qs;
        // The name is recognised without regard to case, and the query goes with it.
        QTest::addRow("mixed case with query") << u"https://a/p/Video.M3u8?x=1"_qs << u"https://a/p/"_qs;
        QTest::addRow("trailing slash") << u"https://a/p/"_qs << u"https://a/p/"_qs;
        QTest::addRow("bare") << u"https://a/p"_qs << u"https://a/p/"_qs;
        // If the dot matched any character, this name would be taken for the playlist and cut off;
        // instead it counts as a directory and gets a slash.
        QTest::addRow("dot must be literal") << u"https://a/p/videoXm3u8"_qs << u"https://a/p/videoXm3u8/"_qs;
    }

    void playDirectory()
    {
        QFETCH(QString, url);
        QFETCH(QString, dir);
        QCOMPARE(tvPlayDirectory(url), dir);
    }
};

QTEST_GUILESS_MAIN(TestTvRecords)
#include "test_tv_records.moc"
