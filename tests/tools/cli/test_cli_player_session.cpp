// vyx-cli player-session: events in on stdin, one state line out per event.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// What one run of the tool left behind. A run that never started or did not end in time has code
// -1, no states and the reason in err, so it can't be mistaken for the tool's own exit code of 0
// or 1.
struct Result {
    int code;
    // One object per printed line, in output order. Tests index it by event number, counted from
    // 0.
    QList<QJsonObject> states;
    QString err;
};

// Plays a whole script in one go: every event is written before any answer is read, and the output
// is collected after the process has ended. A test that has to react in the middle of a run needs
// its own QProcess, as in positionsSurviveKillAndResume().
Result session(const QStringList &args, const QStringList &events)
{
    QProcess p;
    p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), QStringList{QStringLiteral("player-session")} + args);
    if (!p.waitForStarted(60000))
        return {-1, {}, QStringLiteral("did not start")};
    // The last event needs its newline as well: {"key Left", "key F"} goes out as "key Left\nkey
    // F\n".
    p.write((events.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Ends the tool's input once the pending bytes are written. Without it the tool would go on
    // waiting for events and the wait below would run into its timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("timed out")};
    Result r{p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
    // Splitting "a\nb\n" gives "a", "b" and an empty piece. Dropping the empty one keeps the
    // number of states equal to the number of printed lines.
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            r.states << QJsonDocument::fromJson(line).object();
    }
    return r;
}

// Lets expected states be written as text. The text must be a valid JSON object, as anything else
// becomes an empty one.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

// Each test starts the built tool anew, so nothing carries over between tests. Only the runs
// inside positionsSurviveKillAndResume() are linked, through the database file they share.
class TestCliPlayerSession : public QObject {
    Q_OBJECT
private slots:
    // Frames and the top page's moves: a message counts only from the
    // player's own sites, which "left" shows.
    void framesAndNavigation()
    {
        // The first message comes from a foreign frame and is ignored. The third event is sent by
        // the top page itself, but that page is evil.example by then, so it is ignored too. After
        // the return to p.example, a frame on its subdomain cdn.p.example counts and the session
        // is left.
        const auto r = session({QStringLiteral("--url"), QStringLiteral("https://p.example/video.watch.php?c=1")},
                               {QStringLiteral("message-from https://evil.example {\"vyx\":\"escape\"}"),
                                QStringLiteral("navigate https://evil.example/"), QStringLiteral("message {\"vyx\":\"escape\"}"),
                                QStringLiteral("navigate https://p.example/video.watch.php?c=1"),
                                QStringLiteral("message-from https://cdn.p.example {\"vyx\":\"escape\"}")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.states.size(), 5);
        QList<bool> left;
        for (const QJsonObject &s : r.states)
            left << s.value("left").toBool();
        QCOMPARE(left, (QList<bool>{false, false, false, false, true}));
    }

    // Escape means two things here. While the page reports active controls it becomes the command
    // "back" for the page, and once they are inactive it leaves the player. F turns fullscreen on,
    // and the window event reports that it has ended.
    void transcript()
    {
        // The offer's answer draws on these arguments: movieId, title and poster come from the
        // selected film, and the referer is the --url address.
        const auto r = session(
            {QStringLiteral("--url"), QStringLiteral("https://p.example/video.watch.php?c=1"), QStringLiteral("--selected-film"),
             QStringLiteral("{\"id\":\"42\",\"title\":\"Фильм\",\"poster\":\"https://i.example/42.jpg\"}")},
            {QStringLiteral("key Right"), QStringLiteral("message {\"vyx\":\"controls\",\"active\":true}"),
             QStringLiteral("key Escape"), QStringLiteral("key F"),
             QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"2\"}"),
             QStringLiteral("offer https://dl.example/f.mp4 f.mp4 a=1; b=2"), QStringLiteral("window fullscreen-left"),
             QStringLiteral("message-json {\"vyx\":\"controls\",\"active\":false}"), QStringLiteral("key Escape")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.states.size(), 9);
        // Commands, marked, download and snack belong to a single event and are empty or null
        // again in the next state. Fullscreen and the controls flag persist until an event changes
        // them.
        const QList<QJsonObject> expected{
            json("{\"osFullscreen\":false,\"controlsActive\":false,\"adActive\":false,\"commands\":[\"right\"],\"marked\":null,"
                 "\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null,"
                 "\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":true,\"adActive\":false,\"commands\":[\"back\"],\"marked\":null,"
                 "\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":true,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null,\"download\":"
                 "null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":true,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":{\"collapseId\":"
                 "\"7\",\"season\":\"1\",\"episode\":\"2\"},\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":true,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null,"
                 "\"download\":{\"movieId\":\"42\",\"title\":\"Фильм\",\"poster\":\"https://i.example/"
                 "42.jpg\",\"referer\":\"https://p.example/video.watch.php?c=1\","
                 "\"fileName\":\"f.mp4\",\"url\":\"https://dl.example/f.mp4\",\"cookies\":\"a=1; b=2\"},"
                 "\"left\":false,\"snack\":\"Скачивание началось — смотрите в «Загрузки»\"}"),
            json("{\"osFullscreen\":false,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null,"
                 "\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":false,\"adActive\":false,\"commands\":[],\"marked\":null,"
                 "\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":false,\"adActive\":false,\"commands\":[],\"marked\":null,"
                 "\"download\":null,\"left\":true,\"snack\":null}"),
        };
        // The position fields have their own cases below.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // Goes by the expected keys, so additional fields in the output do no harm. A key
            // missing from the output does fail, even where null is expected, because an undefined
            // value is not equal to null.
            for (const QString &key : expected.at(i).keys())
                QCOMPARE(r.states.at(i).value(key), expected.at(i).value(key));
        }
    }

    // Positions go to the database given, survive the process (even SIGKILL)
    // and resume 5 s early; the continue row lists them.
    void positionsSurviveKillAndResume()
    {
        // Declared before the processes that use it, so the directory is removed only after they
        // are gone.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("p.db"));
        // Shared by all three sessions: the same database and the same film, whose collapse_id 7
        // matches the one in the polls.
        const QStringList args{QStringLiteral("--db"),
                               db,
                               QStringLiteral("--url"),
                               QStringLiteral("https://p.example/video.watch.php?c=1"),
                               QStringLiteral("--selected-film"),
                               QStringLiteral("{\"id\":\"42\",\"title\":\"Фильм\",\"collapse_id\":\"7\"}")};
        {
            // session() would close the input and let the tool end normally. Here it has to be
            // killed while it is still waiting for events.
            QProcess p;
            p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), QStringList{QStringLiteral("player-session")} + args);
            QVERIFY(p.waitForStarted(60000));
            // The poll goes first because it tells which episode the position belongs to. The
            // position is given in seconds, followed by the duration.
            p.write("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"3\",\"voice\":\"VO\"}\n"
                    "position 754 1440\n");
            // Two answers: the poll and the position (saved at once).
            QByteArray out;
            // Output may arrive in pieces, even in half lines, so newlines are counted rather than
            // reads. The loop gives up after 30 s of silence.
            while (out.count('\n') < 2 && p.waitForReadyRead(30000))
                out += p.readAllStandardOutput();
            const QJsonObject saved = QJsonDocument::fromJson(out.split('\n').at(1)).object().value("saved").toObject();
            QCOMPARE(saved.value("position").toDouble(), 754.0);
            p.kill(); // SIGKILL: nothing runs on the way out
            QVERIFY(p.waitForFinished(30000));
        }
        // A process of its own, so what it prints can only have come from the database file.
        QProcess row;
        row.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"),
                  {QStringLiteral("continue-row"), QStringLiteral("--db"), db});
        QVERIFY(row.waitForFinished(60000));
        QCOMPARE(row.exitCode(), 0);
        // The bytes are compared, so key order and the form 754.0 matter as well. Progress is 754
        // / 1440 = 0.5236.
        QCOMPARE(row.readAllStandardOutput().trimmed(),
                 QByteArray("{\"collapseId\":\"7\",\"title\":\"Фильм\",\"season\":\"1\",\"episode\":\"3\",\"voice\":\"VO\","
                            "\"position\":754.0,\"duration\":1440.0,\"progress\":0.5236111111111111}"));

        const auto r = session(args,
                               {QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"3\"}"),
                                QStringLiteral("position 0 1440"), QStringLiteral("position 750 1440"),
                                QStringLiteral("position 770 1440"), QStringLiteral("key Escape")});
        QCOMPARE(r.code, 0);
        // The killed session saved 754, and 754 - 5 = 749.
        QCOMPARE(r.states.at(0).value("resumeAt").toDouble(), 749.0);
        // 749 s is 12 * 60 + 29, hence 12:29.
        QCOMPARE(r.states.at(0).value("resumeMessage").toString(), QStringLiteral("Продолжаем с 12:29 — «Начать сначала»"));
        // The page's 0:00 before the seek took is not saved over the place.
        QCOMPARE(r.states.at(1).value("saved").toObject().value("position").toDouble(), 754.0);
        // Once playback is past the resume point, reports are saved again and the place moves on
        // from 754 to 770.
        QCOMPARE(r.states.at(3).value("saved").toObject().value("position").toDouble(), 770.0);
        // No controls were reported active in this run, so Escape leaves at once.
        QVERIFY(r.states.at(4).value("left").toBool());

        // Leaving saves the last report; 90 % finishes the item, which leaves the row.
        const auto finished = session(args,
                                      {QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"3\"}"),
                                       QStringLiteral("position 1300 1440")});
        // 1300 / 1440 is about 0.903, over the limit, so the place is reset to 0 instead of being
        // kept at 1300.
        QCOMPARE(finished.states.at(1).value("saved").toObject().value("position").toDouble(), 0.0);
        // The finished QProcess is started a second time. Its earlier output has been read, so
        // only the new run's output is left to compare.
        row.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"),
                  {QStringLiteral("continue-row"), QStringLiteral("--db"), db});
        QVERIFY(row.waitForFinished(60000));
        // No trimming here: an empty row prints nothing at all, not even a newline.
        QCOMPARE(row.readAllStandardOutput(), QByteArray());
    }

    // The url column is only tested for being empty. "e2" stands for a move to episode 2 and is
    // not itself compared with anything.
    void startOverAndNextEpisode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("url");
        QTest::addRow("Enter plays the next") << QStringLiteral("key Enter") << QStringLiteral("e2");
        QTest::addRow("countdown plays the next") << QStringLiteral("countdown") << QStringLiteral("e2");
        QTest::addRow("Back cancels") << QStringLiteral("key Back") << QStringLiteral("");
    }

    // Plays episode 1 to its end, which brings the offer of episode 2, then answers that offer in
    // the way the row says.
    void startOverAndNextEpisode()
    {
        QFETCH(QString, key);
        QFETCH(QString, url);
        // Episode 2 has only the voice "B", the one the poll reports for episode 1, so the choice
        // of voice can be followed into the next address.
        const QString film = QStringLiteral(
            "{\"id\":\"5\",\"title\":\"Сериал\",\"collapse_id\":\"9\",\"playerUrls\":{\"seasons\":[{\"season\":\"1\","
            "\"episodes\":["
            "{\"episode\":\"1\",\"iframe_url\":\"https://p.example/embed/movie/9?season=1&episode=1\",\"voices\":[\"A\",\"B\"]},"
            "{\"episode\":\"2\",\"iframe_url\":\"https://p.example/embed/movie/9?season=1&episode=2\",\"voices\":[\"B\"]}]}]}}");
        QStringList events{QStringLiteral("poll {\"collapse_id\":\"9\",\"season\":\"1\",\"episode\":\"1\",\"voice\":\"B\"}"),
                           QStringLiteral("position 1430 1440"), QStringLiteral("ended")};
        // The offer gives 10 seconds and each countdown event takes one, so ten of them run it
        // out. The other rows add ten empty strings here.
        for (int i = 0; i < 10; ++i)
            events << (key == QLatin1String("countdown") ? key : QString());
        // Takes those empty strings out again, otherwise they would reach the tool as blank lines.
        // The key rows end up with 4 events, the countdown row with 13.
        events.removeAll(QString());
        if (key != QLatin1String("countdown"))
            events << key;
        const auto r = session({QStringLiteral("--url"), QStringLiteral("https://p.example/video.watch.php?c=1"),
                                QStringLiteral("--selected-film"), film},
                               events);
        QCOMPARE(r.code, 0);
        // Index 2 is the answer to "ended", before the row's own key or countdown is played.
        QCOMPARE(r.states.at(2).value("nextOffer").toObject(), json("{\"season\":\"1\",\"episode\":\"2\",\"seconds\":10}"));
        const QJsonObject last = r.states.last();
        // The offer is gone whichever way it was answered. The key must be present and null, as
        // isNull() is false for a missing one.
        QVERIFY(last.value("nextOffer").isNull());
        // Back cancels only the offer and doesn't leave the player.
        QVERIFY(!last.value("left").toBool());
        if (url.isEmpty()) {
            QCOMPARE(last.value("url").toString(), QStringLiteral("https://p.example/video.watch.php?c=1"));
        } else {
            // The episode's address is itself a parameter of the new page address, so its
            // "episode=2" shows up encoded as "episode%3D2".
            QVERIFY2(last.value("url").toString().contains(QStringLiteral("episode%3D2")),
                     qPrintable(last.value("url").toString()));
            // The voice may stand in the outer address or inside the encoded one, and both forms
            // are accepted.
            QVERIFY(last.value("url").toString().contains(QStringLiteral("oneSound=B"))
                    || last.value("url").toString().contains(QStringLiteral("oneSound%3DB")));
        }
    }

    // The download is still described in the state, but the message that it has started must not
    // appear.
    void cancelledSaveShowsNothing()
    {
        const auto r = session({QStringLiteral("--cancel-save")}, {QStringLiteral("offer https://dl.example/f.mp4 f.mp4")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.states.size(), 1);
        // Without --selected-film there is no id to use, and "external" takes its place.
        QCOMPARE(r.states.first().value("download").toObject().value("movieId").toString(), QStringLiteral("external"));
        QVERIFY(r.states.first().value("snack").isNull());
    }

    // "printed" is the number of states that came out before the error, and "error" is a part of
    // the text on stderr.
    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("printed");
        QTest::addColumn<QString>("error");
        // Input lines count from 1. The first key is answered, the second line stops the run, and
        // the third is never reached.
        QTest::addRow("unknown event after a good one")
            << QStringList() << QStringList{QStringLiteral("key Left"), QStringLiteral("teleport"), QStringLiteral("key Left")}
            << 1 << "line 2: unknown event: teleport";
        // [1] is valid JSON but no object. The argument is refused before any event is handled, so
        // nothing is printed.
        QTest::addRow("film that is no record")
            << QStringList{QStringLiteral("--selected-film"), QStringLiteral("[1]")} << QStringList{QStringLiteral("key Left")}
            << 0 << "--selected-film needs a JSON record";
        // Seconds have to be plain numbers. A clock time such as 1:20 is refused, and the message
        // repeats the values as given.
        QTest::addRow("position without numbers") << QStringList() << QStringList{QStringLiteral("position 1:20 3600")} << 0
                                                  << "line 1: position needs SECONDS DURATION: 1:20 3600";
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, events);
        QFETCH(int, printed);
        QFETCH(QString, error);
        const auto r = session(args, events);
        // Exactly 1, since the -1 of a failed start in session() must not pass for a refusal.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.states.size(), printed);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCliPlayerSession)
#include "test_cli_player_session.moc"
