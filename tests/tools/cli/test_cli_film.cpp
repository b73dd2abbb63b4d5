// "vyx-cli film-page" and "vyx-cli watch-links": the film page's derived data without a window.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs the built vyx-cli as a child process and compares its exit code, JSON output and error text
// with the values expected for a film record. Tests hand arguments to run() and get a Result back;
// texts() and labels() then flatten JSON arrays into string lists that one comparison can check.
// Input is the shared series record or a file that write() puts into a temporary directory of the
// test, so no test depends on another. The season plan test starts its own processes because it
// needs the raw output lines.
struct Result {
    // -1 stands for giving up in run(). The tests expect 0 or 1, so a timeout matches neither.
    int code;
    // Empty when standard output is not one JSON object: a failed parse gives a null document, and
    // object() of that is empty.
    QJsonObject json;
    QString err;
};

Result run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), args);
    // Keeps a hanging command from blocking the whole test run. waitForFinished() also returns
    // false when the program could not be started, so a missing binary ends here with the same
    // text.
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(),
            QString::fromUtf8(p.readAllStandardError())};
}

// Shared by the film page, watch links and season plan tests; a change to this record touches the
// expected values of all three.
const QString kSeries = QStringLiteral(VYX_TEST_DATA_DIR "/details/series.json");

// A value that is not an array gives an empty list. An element that is not text becomes an empty
// string and keeps its place, so sizes and positions still follow the JSON.
QStringList texts(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out << v.toString();
    return out;
}

QStringList labels(const QJsonValue &items)
{
    QStringList out;
    for (const QJsonValue &v : items.toArray())
        out << v.toObject().value(QStringLiteral("label")).toString();
    return out;
}

// Returns the full path, or an empty string if the file cannot be opened. Destroying f on return
// flushes and closes the file, so a command started afterwards reads all of it. The directory must
// outlive that command, because its destructor deletes the contents.
QString write(QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text);
    return f.fileName();
}
} // namespace

class TestCliFilm : public QObject {
    Q_OBJECT
private slots:
    void filmPage()
    {
        const Result r = run({QStringLiteral("film-page"), kSeries});
        QCOMPARE(r.code, 0);
        QStringList tabs;
        // Folds label and state into one string, "Видео" with enabled true becoming "Видео+", so a
        // single comparison covers names, order and state.
        for (const QJsonValue &t : r.json.value(QStringLiteral("tabs")).toArray())
            tabs << t[QStringLiteral("label")].toString() + (t[QStringLiteral("enabled")].toBool() ? "+" : "-");
        QCOMPARE(tabs, (QStringList{"Синопсис+", "Видео+", "Торрент+", "Трейлеры+", "Комментарии+"}));
        const QJsonArray ratings = r.json.value(QStringLiteral("ratings")).toArray();
        QCOMPARE(ratings.size(), 3);
        // Whole objects are compared, so an extra or absent key fails as well. A lacking vote
        // count has to be an explicit null, and a present one is text, not a number.
        QCOMPARE(ratings[0].toObject(), (QJsonObject{{"label", "VYX"}, {"value", "—"}, {"votes", QJsonValue::Null}}));
        QCOMPARE(ratings[1].toObject(), (QJsonObject{{"label", "КП"}, {"value", "8.4"}, {"votes", "152003"}}));
        QCOMPARE(ratings[2].toObject(), (QJsonObject{{"label", "IMDb"}, {"value", "8.1"}, {"votes", QJsonValue::Null}}));
        QCOMPARE(texts(r.json.value(QStringLiteral("tags"))), (QStringList{"Завершен", "ЛГБТ", "18+"}));
        QCOMPARE(texts(r.json.value(QStringLiteral("facts"))), (QStringList{"2026", "Россия", "фантастика, детектив"}));
        // "false" is no next episode.
        QCOMPARE(texts(r.json.value(QStringLiteral("lines"))),
                 (QStringList{"Продолжительность: 52 мин.", "Премьера в мире: 2026-02-13"}));
        const QJsonArray crew = r.json.value(QStringLiteral("crew")).toArray();
        QCOMPARE(crew.size(), 3);
        QCOMPARE(crew[0].toObject(), (QJsonObject{{"id", 10}, {"name", "Анна"}, {"role", "Сценарист"}}));
        QCOMPARE(crew[2].toObject().value(QStringLiteral("role")).toString(), QStringLiteral("Композитор"));
    }

    void watchLinks()
    {
        QTemporaryDir dir;
        // The id joins film, voice, season and episode with "|". The episode is spelled "05" as in
        // the player data, and the voice checked below must carry this same id.
        const QString registry = write(dir, QStringLiteral("downloads.json"),
                                       "[{\"id\":\"77|Дубляж|1|05\",\"movieId\":\"77\",\"movieTitle\":\"С\",\"voice\":\"Дубляж\","
                                       "\"season\":\"1\",\"episode\":\"05\","
                                       "\"url\":\"https://d.test/f.mp4\",\"savePath\":\"/tmp/"
                                       "f.mp4\",\"status\":\"completed\",\"bytesReceived\":10,\"totalBytes\":10}]");
        const Result r = run({QStringLiteral("watch-links"), kSeries, QStringLiteral("--watched"), QStringLiteral("1:5"),
                              QStringLiteral("--registry"), registry});
        QCOMPARE(r.code, 0);
        const QJsonArray video = r.json.value(QStringLiteral("video")).toArray();
        QCOMPARE(labels(video), QStringList{"Сезон №1"});
        const QJsonArray episodes = video[0][QStringLiteral("items")].toArray();
        // "05" of the player data is not the descriptive "5": the player's name shows, the watched mark matches.
        QCOMPARE(labels(episodes), (QStringList{"Эпизод №05: Пятая серия", "Эпизод №6: Шестая"}));
        QCOMPARE(episodes[0][QStringLiteral("watched")].toBool(), true);
        QCOMPARE(episodes[0][QStringLiteral("thumbnail")].toString(), QStringLiteral("https://i.test/p5.png"));
        QCOMPARE(episodes[1][QStringLiteral("watched")].toBool(), false);
        QCOMPARE(episodes[1][QStringLiteral("date")].toString(), QStringLiteral("2026-03-08"));
        // Episode 6 is listed with its name and date although it has no voices to play.
        QVERIFY(episodes[1][QStringLiteral("items")].toArray().isEmpty());
        const QJsonObject voice = episodes[0][QStringLiteral("items")].toArray().at(0).toObject();
        QCOMPARE(voice.value(QStringLiteral("label")).toString(), QStringLiteral("Дубляж"));
        QCOMPARE(voice.value(QStringLiteral("download")).toString(), QStringLiteral("downloaded"));
        QCOMPARE(voice.value(QStringLiteral("downloadId")).toString(), QStringLiteral("77|Дубляж|1|05"));
        QCOMPARE(voice.value(QStringLiteral("season")).toString(), QStringLiteral("1"));

        // Entries without a name are kept under a fallback label instead of being dropped, for
        // torrents here and for trailers below.
        QCOMPARE(labels(r.json.value(QStringLiteral("torrents"))), (QStringList{"Северный сигнал 1080p", "Без имени"}));
        QCOMPARE(texts(r.json.value(QStringLiteral("torrents")).toArray().at(0)[QStringLiteral("lines")]),
                 (QStringList{"MKV", "4 ГБ"}));
        QCOMPARE(labels(r.json.value(QStringLiteral("trailers"))), (QStringList{"Трейлер. (Сезон 1)", "Безымянный трейлер"}));
    }

    // "@" marks the place of the temporary input file, whose path is known only when the test
    // runs. Rows without it name a path of their own and ignore the file.
    void badInputFailsClearly_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addRow("missing file") << QStringList{"film-page", "/nonexistent/film.json"} << QByteArray() << "cannot read";
        QTest::addRow("not json") << QStringList{"watch-links", "@"} << QByteArray("{oops") << "is not JSON";
        QTest::addRow("array") << QStringList{"film-page", "@"} << QByteArray("[1,2]") << "no film record";
        // The outer document is valid; playerUrls is text that itself holds broken JSON, so the
        // message has to name the field.
        QTest::addRow("player urls text") << QStringList{"watch-links", "@"} << QByteArray("{\"playerUrls\":\"{oops\"}")
                                          << "playerUrls";
        // The input parses here and in the next row, so the complaint has to come from the option:
        // "1" lacks the episode after the colon.
        QTest::addRow("watched pair") << QStringList{"watch-links", "@", "--watched", "1"} << QByteArray("{}")
                                      << "SEASON:EPISODE";
        QTest::addRow("registry") << QStringList{"watch-links", "@", "--registry", "/nonexistent/downloads.json"}
                                  << QByteArray("{}") << "cannot read";
    }
    void badInputFailsClearly()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("input.json"), file);
        // Replaces the mark inside every argument, so a row cannot use "@" for anything else.
        args.replaceInStrings(QStringLiteral("@"), path);
        const Result r = run(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void oddValuesDoNotCrash()
    {
        QTemporaryDir dir;
        // Valid JSON with wrong types throughout: a list as id, an object as title, null among the
        // episodes, a number among the voices.
        const QString path =
            write(dir, QStringLiteral("odd.json"),
                  "{\"id\":[1],\"title\":{\"a\":1},\"seasons\":\"x\",\"actors\":[1,null,\"a\"],\"playerUrls\":{\"seasons\":[{"
                  "\"episodes\":[null,{\"voices\":[3]}]}],\"trailers\":{}},\"torrents\":[null,7]}");
        for (const QString &command : {QStringLiteral("film-page"), QStringLiteral("watch-links")}) {
            const Result r = run({command, path});
            QCOMPARE(r.code, 0);
            // The exit code alone would not show that an object was printed.
            QVERIFY(!r.json.isEmpty());
        }
    }

    // One line per episode that offers the voice, named as single downloads;
    // what the registry holds as done (file present) or running is marked.
    void seasonPlanListsEpisodesAndSkips()
    {
        QTemporaryDir dir;
        // One byte on disk agrees with the 1 of 1 bytes in the record below.
        const QString done = write(dir, QStringLiteral("done.mp4"), "x");
        const QString registry =
            write(dir, QStringLiteral("downloads.json"),
                  "[{\"id\":\"77|Дубляж|1|05\",\"movieId\":\"77\",\"movieTitle\":\"С\",\"voice\":\"Дубляж\",\"season\":\"1\","
                  "\"episode\":\"05\",\"url\":\"https://d.test/f.mp4\",\"savePath\":\""
                      + done.toUtf8()
                      + "\",\"status\":\"completed\","
                        "\"bytesReceived\":1,\"totalBytes\":1}]");
        const QString folder = dir.filePath(QStringLiteral("season 1"));
        const QStringList base{QStringLiteral("season-plan"), kSeries,
                               QStringLiteral("--season"),    QStringLiteral("1"),
                               QStringLiteral("--voice"),     QStringLiteral("Дубляж"),
                               QStringLiteral("--to"),        folder};
        // The two runs differ only in the registry, so a change in "skip" can come from nothing
        // else.
        for (const bool withRegistry : {false, true}) {
            QProcess p;
            p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"),
                    withRegistry ? base + QStringList{QStringLiteral("--registry"), registry} : base);
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            // Without trimmed() the final newline would add an empty entry and the count of one
            // would fail.
            const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
            // Episode 6 has no player address: nothing to download.
            QCOMPARE(lines.size(), 1);
            const QJsonObject line = QJsonDocument::fromJson(lines.first()).object();
            // keys() returns the names sorted, so this list is alphabetical whatever order the
            // command prints.
            QCOMPARE(line.keys(), (QStringList{"episode", "fileName", "id", "season", "skip", "url"}));
            QCOMPARE(line.value(QStringLiteral("id")).toString(), QStringLiteral("77|Дубляж|1|05"));
            QCOMPARE(line.value(QStringLiteral("episode")).toString(), QStringLiteral("05"));
            QCOMPARE(line.value(QStringLiteral("fileName")).toString(), QStringLiteral("Северный сигнал_S1_E05_Дубляж.mp4"));
            // Only the start of the address is fixed. It asks for e=5 while the episode field
            // keeps "05".
            QVERIFY(
                line.value(QStringLiteral("url")).toString().startsWith(QStringLiteral("https://p.test/embed/movie/1?s=1&e=5")));
            // isNull() is false for an absent key, so the run without a registry must print an
            // explicit null.
            if (withRegistry)
                QCOMPARE(line.value(QStringLiteral("skip")).toString(), QStringLiteral("downloaded"));
            else
                QVERIFY(line.value(QStringLiteral("skip")).isNull());
        }
        const Result wrongVoice = run({QStringLiteral("season-plan"), kSeries, QStringLiteral("--season"), QStringLiteral("1"),
                                       QStringLiteral("--voice"), QStringLiteral("Оригинал"), QStringLiteral("--to"), folder});
        QCOMPARE(wrongVoice.code, 1);
        QVERIFY2(wrongVoice.err.contains(QStringLiteral("offers no voice")), qPrintable(wrongVoice.err));
        // Holds after two successful plans and one refusal: planning does not create the target
        // folder.
        QVERIFY(!QFileInfo::exists(folder));
    }
};

// Runs with QCoreApplication, so no display is needed. The .moc include supplies the meta-object
// code of a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCliFilm)
#include "test_cli_film.moc"
