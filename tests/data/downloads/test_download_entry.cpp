/*
 * Checks how DownloadEntry builds ids, computes progress and subtitles, copies itself, maps its
 * status to a voice state, and converts lists to and from JSON text. Most tests start from the
 * same fixed sample and change only the fields they are about, while functions ending in _data
 * supply the rows for the test of the same name. The JSON tests pin two different attitudes: the
 * written form is exact to the byte, whereas reading tolerates odd elements and values but throws
 * on broken JSON and on non-numeric values in number fields.
 */
#include "data/downloads/download_entry.h"

#include <QTest>

class TestDownloadEntry : public QObject {
    Q_OBJECT

    static DownloadEntry sample()
    {
        // Status, byte counts and speed keep their defaults, which the exact-form test relies on.
        // The quotes in the title force escaping in the JSON.
        DownloadEntry e;
        e.id = DownloadEntry::makeId(QStringLiteral("42"), QStringLiteral("Дубляж"), QStringLiteral("1"), QStringLiteral("2"));
        e.movieId = QStringLiteral("42");
        e.movieTitle = QStringLiteral("Фильм \"x\"");
        e.voice = QStringLiteral("Дубляж");
        e.season = QStringLiteral("1");
        e.episode = QStringLiteral("2");
        e.url = QStringLiteral("https://h/f.mp4");
        e.savePath = QStringLiteral("/tmp/f.mp4");
        e.cookie = QStringLiteral("secret=1");
        // Twelve milliseconds must be written as .012, and the zero below as .000, so the padding
        // is covered.
        e.updatedAt = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
        e.createdAt = QDateTime(QDate(2024, 3, 4), QTime(1, 2, 3, 0));
        return e;
    }

private Q_SLOTS:
    void makeId_data()
    {
        // The column types have to match the QFETCH types exactly, or Qt Test aborts on the
        // mismatch.
        QTest::addColumn<std::optional<QString>>("season");
        QTest::addColumn<std::optional<QString>>("episode");
        QTest::addColumn<QString>("id");
        // A missing season or episode leaves its separator in place, so the id keeps four fields.
        QTest::addRow("film") << std::optional<QString>() << std::optional<QString>() << "m|v||";
        QTest::addRow("season only") << std::optional<QString>("2") << std::optional<QString>() << "m|v|2|";
        QTest::addRow("episode") << std::optional<QString>("2") << std::optional<QString>("7") << "m|v|2|7";
    }
    void makeId()
    {
        QFETCH(std::optional<QString>, season);
        QFETCH(std::optional<QString>, episode);
        QFETCH(QString, id);
        QCOMPARE(DownloadEntry::makeId(QStringLiteral("m"), QStringLiteral("v"), season, episode), id);
    }

    void progressAndSubtitle()
    {
        DownloadEntry e = sample();
        // With a total of zero there is nothing to divide by, so both values are absent even
        // though 10 bytes have arrived.
        e.totalBytes = 0;
        e.bytesReceived = 10;
        QVERIFY(!e.progress());
        QVERIFY(!e.progressPercent());
        // Ten bytes of five would be 2.0; the result is capped at 1.0.
        e.totalBytes = 5;
        QCOMPARE(*e.progress(), 1.0);
        e.totalBytes = 200;
        e.bytesReceived = 1; // 0.5 % rounds away from zero
        QCOMPARE(*e.progressPercent(), 1);

        QCOMPARE(e.displaySubtitle(), QStringLiteral("Дубляж · S1 E2"));
        // Without an episode the season is dropped from the subtitle as well.
        e.episode.reset();
        QCOMPARE(e.displaySubtitle(), QStringLiteral("Дубляж"));
        e.episode = QStringLiteral("2");
        // An empty voice does not remove the separator, so the text starts with a space and a dot.
        e.voice.clear();
        QCOMPARE(e.displaySubtitle(), QStringLiteral(" · S1 E2"));
    }

    void copyWithKeepsOrClearsError()
    {
        DownloadEntry e = sample();
        e.error = QStringLiteral("old");
        // Setting only the status keeps the error and the creation time but renews updatedAt. The
        // sample's date lies in 2024, so the comparison needs no waiting.
        const DownloadEntry a = e.copyWith({.status = DownloadStatus::failed});
        QCOMPARE(a.error, std::optional<QString>(QStringLiteral("old")));
        QCOMPARE(a.createdAt, e.createdAt);
        QVERIFY(a.updatedAt > e.updatedAt);
        // When a new error and clearError are both given, clearing wins.
        const DownloadEntry b = e.copyWith({.error = QStringLiteral("new"), .clearError = true});
        QVERIFY(!b.error);
    }

    void voiceState()
    {
        QCOMPARE(DownloadEntry::voiceState(std::nullopt), DownloadVoiceState::available);
        DownloadEntry e = sample();
        e.status = DownloadStatus::downloading;
        QCOMPARE(DownloadEntry::voiceState(e), DownloadVoiceState::inProgress);
        e.status = DownloadStatus::completed;
        QCOMPARE(DownloadEntry::voiceState(e), DownloadVoiceState::downloaded);
        // A canceled download counts like no entry at all: the voice is available again.
        e.status = DownloadStatus::canceled;
        QCOMPARE(DownloadEntry::voiceState(e), DownloadVoiceState::available);
    }

    // Exact bytes of the registry form: key order, compactness, null cookie,
    // 0.0 for a zero speed, milliseconds in the times.
    void encodeExactForm()
    {
        // QJsonDocument would sort the keys and write a zero speed as 0, so output from it would
        // not match this text.
        const QByteArray text = DownloadEntry::encodeList({sample()});
        const QByteArray expected =
            "[{\"id\":\"42|Дубляж|1|2\",\"movieId\":\"42\",\"movieTitle\":\"Фильм \\\"x\\\"\",\"poster\":null,"
            "\"voice\":\"Дубляж\",\"season\":\"1\",\"episode\":\"2\",\"url\":\"https://h/f.mp4\","
            "\"savePath\":\"/tmp/f.mp4\",\"referer\":null,\"cookie\":null,\"status\":\"downloading\","
            "\"bytesReceived\":0,\"totalBytes\":0,\"speedBps\":0.0,\"error\":null,"
            "\"updatedAt\":\"2024-03-05T07:08:09.012\",\"createdAt\":\"2024-03-04T01:02:03.000\"}]";
        QCOMPARE(QString::fromUtf8(text), QString::fromUtf8(expected));

        const auto back = DownloadEntry::decodeList(text);
        QCOMPARE(back.size(), 1);
        DownloadEntry expectedBack = sample();
        // The sample has a cookie but the text holds null for it, so this is the one field that
        // must be reset before comparing.
        expectedBack.cookie.reset();
        QCOMPARE(back.first(), expectedBack);
    }

    void decodeLenient_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::addRow("object instead of array") << QByteArray(R"({"id":"a"})") << 0;
        // Four of the five elements are not objects and are skipped; the fifth counts although it
        // has nothing but an id.
        QTest::addRow("junk elements") << QByteArray(R"([1,"x",null,[],{"id":"a"}])") << 1;
        QTest::addRow("empty array") << QByteArray("[]") << 0;
    }
    void decodeLenient()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QCOMPARE(DownloadEntry::decodeList(text).size(), count);
    }

    void readOneEntryLeniently()
    {
        // Taken before decoding because an unreadable createdAt is replaced by the current time,
        // which can then be no earlier than this.
        const QDateTime before = QDateTime::currentDateTime();
        const auto list = DownloadEntry::decodeList(
            R"([{"id":7,"season":3,"status":"paused","bytesReceived":12.9,"speedBps":5,
                 "cookie":"c=1","updatedAt":"2024-01-02T03:04:05.123456","createdAt":"yesterday"}])");
        QCOMPARE(list.size(), 1);
        const DownloadEntry &e = list.first();
        QCOMPARE(e.id, QStringLiteral("7"));
        QCOMPARE(e.season, std::optional<QString>(QStringLiteral("3")));
        QVERIFY(!e.episode);
        QCOMPARE(e.movieTitle, QString());
        // The unknown status name "paused" is read as failed instead of rejecting the entry.
        QCOMPARE(e.status, DownloadStatus::failed);
        // The fraction is cut, not rounded: 12.9 becomes 12. The absent totalBytes below becomes
        // 0.
        QCOMPARE(e.bytesReceived, 12);
        QCOMPARE(e.totalBytes, 0);
        QCOMPARE(e.speedBps, 5.0);
        // A cookie present in the text is still read, although encoding writes null.
        QCOMPARE(e.cookie, std::optional<QString>(QStringLiteral("c=1")));
        // Microseconds are cut to milliseconds, .123456 to 123.
        QCOMPARE(e.updatedAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 123)));
        QVERIFY(e.createdAt >= before);
    }

    void statusNames()
    {
        for (auto s : {DownloadStatus::downloading, DownloadStatus::completed, DownloadStatus::failed, DownloadStatus::canceled})
            QCOMPARE(downloadStatusFromName(downloadStatusName(s)), std::optional<DownloadStatus>(s));
    }

    void wrongNumberTypeFailsTheRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        // An absent number is read as zero, but one of the wrong type makes the whole list fail,
        // even when the string holds digits.
        QTest::addRow("bytesReceived") << QByteArray(R"([{"bytesReceived":"5"}])");
        QTest::addRow("totalBytes") << QByteArray(R"([{"totalBytes":true}])");
        QTest::addRow("speedBps") << QByteArray(R"([{"speedBps":"fast"}])");
        QTest::addRow("not json") << QByteArray("[{");
    }
    void wrongNumberTypeFailsTheRead()
    {
        QFETCH(QByteArray, text);
        // Exceptions derived from std::exception are accepted too, so the test does not fix the
        // concrete type.
        QVERIFY_THROWS_EXCEPTION(std::exception, DownloadEntry::decodeList(text));
    }
};

QTEST_GUILESS_MAIN(TestDownloadEntry)
#include "test_download_entry.moc"
