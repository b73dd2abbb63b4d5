// The live TV surfaces of vyx-cli: the channel list's order, what opening a
// channel decides and a scripted live player session.
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Feeds vyx-cli with arguments and, for live sessions, a script of events on standard input, then
// checks the lines it prints. runCli() fixes the time zone and the logging rules, so clock texts
// and error output do not vary with the machine; data() finds the record files and object() parses
// a printed line. Where the clock matters, tests pass --now in Unix seconds, so expected offsets
// and addresses can be worked out by hand. No test relies on another, but within the reminder and
// live session tests each step builds on the state left by the one before.
struct Result {
    int code;
    // Standard output split at line ends; an empty list when nothing was printed.
    QStringList lines;
    QString err;
};

QString data(const char *name)
{
    return QStringLiteral(VYX_TEST_DATA_DIR "/tv/") + QLatin1String(name);
}

// The input is the complete standard input of the command. Logging switches the vyx.* categories
// on, which puts their messages into err.
Result runCli(const QStringList &args, const QByteArray &input = {}, bool logging = false)
{
    QProcess p;
    // Starts from the system environment so the child keeps whatever it needs from there, and
    // overrides just two variables.
    auto env = QProcessEnvironment::systemEnvironment();
    // Status texts show the time of day: 1772366340 has to read 11:59:00, and another zone would
    // change the hour.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // Qt reads this variable when the child starts. With the categories off, their messages do not
    // mix with the error text that tests search.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), logging ? QStringLiteral("vyx.*=true") : QStringLiteral("vyx.*=false"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), args);
    // Can be called before the child is up: QProcess holds the bytes until it can pass them on.
    p.write(input);
    // Signals end of input once the buffered bytes are written. A command that reads events to the
    // end would otherwise wait until the time limit.
    p.closeWriteChannel();
    // Also taken when the program cannot be started, since waitForFinished() returns false then
    // too.
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("timed out")};
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // Splitting an empty string gives a list with one empty string, so silence is turned into zero
    // lines here; badInputIsRefused() depends on that.
    return {p.exitCode(), out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n')),
            QString::fromUtf8(p.readAllStandardError())};
}

// Text that is not a JSON object gives an empty object. Comparing parsed objects leaves key order
// and spacing out of the check.
QJsonObject object(const QString &line)
{
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

} // namespace

class TestCliLiveTv : public QObject {
    Q_OBJECT
private slots:
    void channelOrder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("list order") << QStringList{}
                                    << QStringList{R"({"id":1,"name":"Первый","pinned":false})",
                                                   R"({"id":2,"name":"Новости 24","pinned":false})",
                                                   R"({"id":3,"name":"СПОРТ","pinned":false})",
                                                   R"({"id":4,"name":"Спорт плюс","pinned":false})",
                                                   R"({"id":5,"name":"Музыка","pinned":false})"};
        // Channel 5 is pinned but does not match the query, so it is left out. Pinned 4 moves
        // ahead of 3, and "спорт" finds "СПОРТ", so the search ignores case.
        QTest::addRow("pinned and searched")
            << QStringList{QStringLiteral("--pinned"), QStringLiteral("5,4"), QStringLiteral("--query"), QStringLiteral("спорт")}
            << QStringList{R"({"id":4,"name":"Спорт плюс","pinned":true})", R"({"id":3,"name":"СПОРТ","pinned":false})"};
        // Only the pinned channel moves; the others keep the order of the list.
        QTest::addRow("pins first") << QStringList{QStringLiteral("--pinned"), QStringLiteral("5")}
                                    << QStringList{R"({"id":5,"name":"Музыка","pinned":true})",
                                                   R"({"id":1,"name":"Первый","pinned":false})",
                                                   R"({"id":2,"name":"Новости 24","pinned":false})",
                                                   R"({"id":3,"name":"СПОРТ","pinned":false})",
                                                   R"({"id":4,"name":"Спорт плюс","pinned":false})"};
    }
    void channelOrder()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const Result r = runCli(QStringList{QStringLiteral("tv-channels"), data("channels.json")} + args);
        QCOMPARE(r.code, 0);
        // Compared as text, so key order and spacing count here, unlike in the guide grid test.
        QCOMPARE(r.lines, expected);
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addRow("pinned not a number")
            << QStringList{QStringLiteral("tv-channels"), data("channels.json"), QStringLiteral("--pinned"), QStringLiteral("x")}
            << QStringLiteral("--pinned takes channel ids");
        QTest::addRow("missing file") << QStringList{QStringLiteral("tv-channels"), data("nope.json")}
                                      << QStringLiteral("cannot read");
        // The file is there and can be read, so the refusal is about its content.
        QTest::addRow("not a list") << QStringList{QStringLiteral("tv-channels"), data("user.json")}
                                    << QStringLiteral("not a list of channels");
        QTest::addRow("guide grid without now")
            << QStringList{QStringLiteral("guide-grid"), QStringLiteral("--channels"), data("guide_channels.json")}
            << QStringLiteral("--now");
        // Zero is a whole number but gives an empty window, so it is refused like text would be.
        QTest::addRow("guide grid hours") << QStringList{QStringLiteral("guide-grid"), QStringLiteral("--channels"),
                                                         data("guide_channels.json"),  QStringLiteral("--now"),
                                                         QStringLiteral("1"),          QStringLiteral("--hours"),
                                                         QStringLiteral("0")}
                                          << QStringLiteral("--hours needs a whole number");
        QTest::addRow("open without user file")
            << QStringList{QStringLiteral("tv-open"), data("channel_guide.json"), QStringLiteral("--user"), data("nope.json")}
            << QStringLiteral("cannot read");
    }
    void badInputIsRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Result r = runCli(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refusal must leave standard output empty, so a caller does not take part of a result
        // for a whole one.
        QVERIFY(r.lines.isEmpty());
    }

    void guideGridWindow_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expected");
        // Now is 12:10 UTC: the window starts at 11:40.
        QTest::addRow("three hours")
            << QStringList{}
            << QStringList{
                   R"({"id":1,"name":"Один","cells":[)"
                   R"({"title":"B","start":1767267600,"end":1767268800,"state":"past","catchup":true},)"
                   R"({"title":"C","start":1767268800,"end":1767272400,"state":"now","catchup":false},)"
                   R"({"title":"D","start":1767272400,"end":1767278400,"state":"future","catchup":false}]})",
                   R"({"id":2,"name":"Два","cells":[{"title":"E","start":1767267600,"end":1767269100,"state":"past","catchup":false}]})",
                   R"({"id":3,"name":"Три","cells":[]})"};
        // The window runs from 11:40 to 12:40. C really ends at 1767272400 (13:00) and is cut to
        // 1767271200, while D starts at 13:00 and drops out. A channel with no programme in the
        // window still gets its row with empty cells.
        QTest::addRow("one hour")
            << QStringList{QStringLiteral("--hours"), QStringLiteral("1")}
            << QStringList{
                   R"({"id":1,"name":"Один","cells":[)"
                   R"({"title":"B","start":1767267600,"end":1767268800,"state":"past","catchup":true},)"
                   R"({"title":"C","start":1767268800,"end":1767271200,"state":"now","catchup":false}]})",
                   R"({"id":2,"name":"Два","cells":[{"title":"E","start":1767267600,"end":1767269100,"state":"past","catchup":false}]})",
                   R"({"id":3,"name":"Три","cells":[]})"};
    }
    void guideGridWindow()
    {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expected);
        // 1767269400 is 12:10 UTC. E ends at 1767269100, five minutes earlier, and so counts as
        // past.
        const Result r = runCli(QStringList{QStringLiteral("guide-grid"), QStringLiteral("--channels"),
                                            data("guide_channels.json"), QStringLiteral("--now"), QStringLiteral("1767269400")}
                                + extra);
        QCOMPARE(r.code, 0);
        // Must come before the loop, which indexes the printed lines by the expected count. A
        // failed QCOMPARE leaves the test.
        QCOMPARE(r.lines.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(object(r.lines[i]), object(expected[i]));
    }

    // Each call is a new process, so what one call adds reaches the next only through the database
    // on disk. The calls form one story and cannot be reordered.
    void reminders()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("storage"));
        // Puts the command name and the database path before the arguments, so all calls work on
        // the same store.
        const auto cli = [&db](QStringList args) {
            return runCli(QStringList{QStringLiteral("reminders"), QStringLiteral("--db"), db} + args);
        };
        // Bad arguments change nothing: the database is not even created.
        for (const QStringList &bad : {QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("T"),
                                                   QStringLiteral("1"), QStringLiteral("2")},
                                       QStringList{QStringLiteral("add"), QStringLiteral("1"), QStringLiteral("T"),
                                                   QStringLiteral("5"), QStringLiteral("5")},
                                       QStringList{QStringLiteral("due")}, QStringList{QStringLiteral("snooze")}}) {
            // The four cases are an id that is not a number, an end equal to the start, a due call
            // without a time, and an unknown action.
            const Result r = cli(bad);
            QCOMPARE(r.code, 1);
            QVERIFY(!r.err.isEmpty());
        }
        // Has to stand before the first valid add, after which the database may exist.
        QVERIFY(!QFile::exists(db));

        QCOMPARE(cli({QStringLiteral("add"), QStringLiteral("7"), QStringLiteral("Поздно"), QStringLiteral("3000"),
                      QStringLiteral("4000")})
                     .code,
                 0);
        // Added second but starting earlier, so the list below can show it first only by sorting
        // on the start time. The add before it had no --name, which is listed as an empty name.
        QCOMPARE(cli({QStringLiteral("add"), QStringLiteral("7"), QStringLiteral("Рано"), QStringLiteral("1000"),
                      QStringLiteral("2000"), QStringLiteral("--name"), QStringLiteral("Семь")})
                     .code,
                 0);
        const Result list = cli({QStringLiteral("list")});
        QCOMPARE(list.lines,
                 QStringList{QStringLiteral(R"([{"channelId":7,"channelName":"Семь","end":2000,"start":1000,"title":"Рано"},)"
                                            R"({"channelId":7,"channelName":"","end":4000,"start":3000,"title":"Поздно"}])")});
        // Due from a minute before the start until the start; the passed one goes.
        QCOMPARE(cli({QStringLiteral("due"), QStringLiteral("--now"), QStringLiteral("2939")}).lines,
                 QStringList{QStringLiteral("[]")});
        // The reminder starts at 3000, so it is due from 2940. The call at 2939 found nothing,
        // which fixes the lower limit to the second.
        const Result due = cli({QStringLiteral("due"), QStringLiteral("--now"), QStringLiteral("2940")});
        QCOMPARE(due.lines,
                 QStringList{QStringLiteral(R"([{"channelId":7,"channelName":"","end":4000,"start":3000,"title":"Поздно"}])")});
        // One entry is left: the programme that ended at 2000 is gone, while the one just reported
        // as due is still stored.
        QCOMPARE(cli({QStringLiteral("list")}).lines.first().count(QStringLiteral("channelId")), 1);
        // A reminder is addressed by channel id and start time together.
        QCOMPARE(cli({QStringLiteral("remove"), QStringLiteral("7"), QStringLiteral("3000")}).lines,
                 QStringList{QStringLiteral(R"({"removed":true})")});
        // Removing it again is answered with false, not treated as an error in the output.
        QCOMPARE(cli({QStringLiteral("remove"), QStringLiteral("7"), QStringLiteral("3000")}).lines,
                 QStringList{QStringLiteral(R"({"removed":false})")});
        QCOMPARE(cli({QStringLiteral("list")}).lines, QStringList{QStringLiteral("[]")});
    }

    void openChannel_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // A complete sign-in: server data, an account file and a user key. The rows below leave
        // out or swap one of these to reach the other outcomes.
        const QStringList account{QStringLiteral("--player-info"), data("player_info.json"),
                                  QStringLiteral("--user"),        data("user.json"),
                                  QStringLiteral("--user-key"),    QStringLiteral("ukey")};
        QTest::addRow("opens") << account
                               << R"({"open":"https://tv.example/play/7/tvtok/ukey/video.m3u8","storedTvToken":"tvtok"})";
        // The same address as in the row before, but under "external" instead of "open".
        QTest::addRow("external") << account + QStringList{QStringLiteral("--external")}
                                  << R"({"external":"https://tv.example/play/7/tvtok/ukey/video.m3u8","storedTvToken":"tvtok"})";
        // Without an account the answer is a request to log in, and no address or token is
        // printed.
        QTest::addRow("login") << QStringList{QStringLiteral("--player-info"), data("player_info.json")} << R"({"login":true})";
        // The account file brings no TV token, so the one from --tv-token is used. Its spaces are
        // trimmed both in the address and in the value to store: " kept " becomes "kept".
        QTest::addRow("stored token") << QStringList{QStringLiteral("--player-info"), data("player_info.json"),
                                                     QStringLiteral("--user"),        data("user_without_token.json"),
                                                     QStringLiteral("--user-key"),    QStringLiteral("ukey"),
                                                     QStringLiteral("--tv-token"),    QStringLiteral(" kept ")}
                                      << R"({"open":"https://tv.example/play/7/kept/ukey/video.m3u8","storedTvToken":"kept"})";
        // No token from either source: refused, and nothing to store is printed.
        QTest::addRow("no token") << QStringList{QStringLiteral("--player-info"), data("player_info.json"),
                                                 QStringLiteral("--user"),        data("user_without_token.json"),
                                                 QStringLiteral("--user-key"),    QStringLiteral("ukey")}
                                  << R"({"refused":"Нет TV-токена у аккаунта. Войдите снова или проверьте подписку."})";
        // The token is still reported for storing although opening fails for lack of a server.
        QTest::addRow("no servers") << QStringList{QStringLiteral("--player-info"), data("player_info_no_servers.json"),
                                                   QStringLiteral("--user"),        data("user.json"),
                                                   QStringLiteral("--user-key"),    QStringLiteral("ukey")}
                                    << R"({"refused":"Не удалось получить ТВ-сервер","storedTvToken":"tvtok"})";
    }
    void openChannel()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const Result r = runCli(QStringList{QStringLiteral("tv-open"), data("channel_guide.json"), QStringLiteral("--now"),
                                            QStringLiteral("1772366400")}
                                + args);
        // The refused and login rows exit with 0 as well: a decision against opening is a result,
        // not a command error. QVERIFY2 prints the error text if the code differs.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.lines, QStringList{expected});
    }

    void unavailableChannelIsRefusedFirst()
    {
        // A channel without an address, and no user key: the address is looked at first.
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("c.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The record calls itself online, so the empty address alone has to lead to the refusal.
        f.write(R"({"id":4,"name":"Спорт плюс","url":"","online":"true"})");
        // Writes the buffered text to disk before the child process opens the file.
        f.close();
        // No account is passed either. Were sign-in looked at first, the answer would be a login
        // request.
        const Result r = runCli({QStringLiteral("tv-open"), f.fileName()});
        QCOMPARE(r.lines, QStringList{R"({"refused":"Данный канал временно недоступен"})"});
    }

    // Plays one script from start to end. The command prints the player state after each event, so
    // line i belongs to event i counted from 0, and inserting an event shifts all later indexes.
    void liveSession()
    {
        // Three Left keys give -60, so one press goes back 20 seconds, while a double tap goes
        // back 10. The wait moves the session clock from 1772366400 to 1772366430 for everything
        // after it.
        const QByteArray events = "key Left\nkey Left\nkey Left\n" // -60
                                  "key Space\nwait 30\nkey Space\n" // paused 30 s: -90
                                  "pick 0\n" // the morning's catch-up playlist
                                  "key K\n" // live
                                  "pick 3\n" // a future programme: live
                                  "double-tap left\n" // -10
                                  "key Escape\nkey Escape\nkey Escape\n" // guide, controls, leave
                                  "refresh "
            + data("channel_refreshed.json").toUtf8() + "\n";
        const Result r =
            runCli({QStringLiteral("live-session"), QStringLiteral("--channel"), data("channel_guide.json"),
                    QStringLiteral("--player-info"), data("player_info.json"), QStringLiteral("--user"), data("user.json"),
                    QStringLiteral("--user-key"), QStringLiteral("ukey"), QStringLiteral("--now"), QStringLiteral("1772366400")},
                   events);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Fourteen events, fourteen lines. The check guards the fixed indexes below.
        QCOMPARE(r.lines.size(), 14);
        const QString base = QStringLiteral("https://tv.example/play/7/tvtok/ukey/");
        const QJsonObject third = object(r.lines[2]);
        QCOMPARE(third.value("offset").toInt(), -60);
        QCOMPARE(third.value("status").toString(), QStringLiteral("-01:00"));
        // The address carries the absolute time to play from: 1772366400 - 60 = 1772366340.
        QCOMPARE(third.value("url").toString(), base + QStringLiteral("video.m3u8?utc=1772366340"));
        QCOMPARE(third.value("title").toString(), QStringLiteral("Первый — Новости"));
        // Index of the first programme still to come. The one being watched is 2, just before it,
        // and "pick 3" later in the script therefore hits a future one.
        QCOMPARE(third.value("futureStart").toInt(), 3);
        QCOMPARE(third.value("selected").toInt(), 2);
        QVERIFY(third.value("guideOpen").toBool());

        const QJsonObject paused = object(r.lines[4]);
        QVERIFY(paused.value("paused").toBool());
        // Shows the moment where playback stopped, 12:00:00 less one minute. It does not move
        // during the 30 seconds of waiting.
        QCOMPARE(paused.value("status").toString(), QStringLiteral("Пауза: 11:59:00"));
        const QJsonObject resumed = object(r.lines[5]);
        // The viewer resumes at the same picture while the clock has moved on: -60 - 30 = -90.
        QCOMPARE(resumed.value("offset").toInt(), -90);
        // Unchanged from before the pause, as 1772366430 - 90 is again 1772366340.
        QCOMPARE(resumed.value("url").toString(), base + QStringLiteral("video.m3u8?utc=1772366340"));

        const QJsonObject picked = object(r.lines[6]);
        // 1772359200 is 10:00 UTC, two hours before the session began. jumpto is relative, and the
        // full address is the base followed by it.
        QCOMPARE(picked.value("jumpto").toString(), QStringLiteral("video.m3u8?utc=1772359200"));
        QCOMPARE(picked.value("url").toString(), base + QStringLiteral("video.m3u8?utc=1772359200"));
        QCOMPARE(picked.value("selected").toInt(), 0);
        QCOMPARE(picked.value("title").toString(), QStringLiteral("Первый — Утро"));

        const QJsonObject live = object(r.lines[7]);
        QCOMPARE(live.value("offset").toInt(), 0);
        // Going live has to clear the catch-up position to an explicit null; isNull() would be
        // false for an absent key.
        QVERIFY(live.value("jumpto").isNull());
        QCOMPARE(live.value("status").toString(), QStringLiteral("Онлайн"));
        QCOMPARE(live.value("url").toString(), base + QStringLiteral("video.m3u8"));
        QCOMPARE(object(r.lines[8]).value("offset").toInt(), 0); // the future programme stays live
        // Counted from live, because the future programme picked just before left the offset at 0.
        QCOMPARE(object(r.lines[9]).value("offset").toInt(), -10);

        // The first Escape closes the guide and leaves the controls up; the second hides those.
        QVERIFY(!object(r.lines[10]).value("guideOpen").toBool());
        QVERIFY(object(r.lines[10]).value("controlsVisible").toBool());
        QVERIFY(!object(r.lines[11]).value("controlsVisible").toBool());

        // The refreshed record moves the stream: the address is rebuilt.
        const QJsonObject refreshed = object(r.lines[13]);
        // The path changes to the one under hd/, but the viewer's place is kept: 1772366430 - 10 =
        // 1772366420.
        QCOMPARE(refreshed.value("url").toString(), base + QStringLiteral("hd/video.m3u8?utc=1772366420"));
        QCOMPARE(refreshed.value("futureStart").toInt(), 1);
    }

    // A signed-in session logs every address it loads; the console shows
    // them with the user key and the TV token masked.
    void liveSessionKeepsSecretsOffTheConsole()
    {
        // A long, distinctive key, so finding it in the log cannot be a chance match with other
        // text.
        const QString key = QStringLiteral("secret-user-key-4711");
        const Result r =
            runCli({QStringLiteral("live-session"), QStringLiteral("--channel"), data("channel_guide.json"),
                    QStringLiteral("--player-info"), data("player_info.json"), QStringLiteral("--user"), data("user.json"),
                    QStringLiteral("--user-key"), key, QStringLiteral("--now"), QStringLiteral("1772366400")},
                   "key Left\npick 0\nkey K\n", true);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Proves that load messages were logged at all. Without it the two checks for absence
        // below would also pass on an empty log.
        QVERIFY2(r.err.contains(QStringLiteral("NativePlayer: load")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(key), qPrintable(r.err));
        // "tvtok" is the TV token that stands in the addresses built from the same account file.
        QVERIFY2(!r.err.contains(QStringLiteral("tvtok")), qPrintable(r.err));
    }

    // Zapping through a category list: keys, numbers, the previous channel, refusals and the timeline.
    void liveSessionZaps()
    {
        // The numbers in the remarks are the indexes of the output lines. Typed digits are
        // positions in the list, not channel ids: 1 leads to channel 7 and 2 belongs to channel 8.
        const QByteArray events = "key PageUp\n" // 0: channel 8
                                  "key Plus\n" // 1: 9 is offline: refused, 8 plays on
                                  "key 1\n" // 2: typing
                                  "key Enter\n" // 3: channel 7
                                  "key 0\n" // 4: back to 8
                                  "key 5\n" // 5
                                  "wait 2\n" // 6: no channel 5
                                  "key Minus\n" // 7: channel 7
                                  "key Space\n" // 8: paused
                                  "key Home\n" // 9: the programme from its start
                                  "key End\n" // 10: live
                                  "wait 3\n" // 11: the overlay is gone
                                  "key PageDown\nkey PageDown\n"; // 12, 13: wraps to 10
        const Result r =
            runCli({QStringLiteral("live-session"), QStringLiteral("--channel"), data("channel_guide.json"),
                    QStringLiteral("--channels"), data("lineup.json"), QStringLiteral("--player-info"), data("player_info.json"),
                    QStringLiteral("--user"), data("user.json"), QStringLiteral("--user-key"), QStringLiteral("ukey"),
                    QStringLiteral("--now"), QStringLiteral("1772366400")},
                   events);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.lines.size(), 14);
        // Indexes without a check of its own, so it is used only after the count above.
        const auto at = [&](int i) { return object(r.lines[i]); };
        QCOMPARE(at(0).value("channelId").toInt(), 8);
        QCOMPARE(at(0).value("url").toString(), QStringLiteral("https://tv.example/play/8/tvtok/ukey/video.m3u8"));
        // The object is written back as compact text with its keys sorted, so the expected string
        // lists them alphabetically.
        QCOMPARE(QJsonDocument(at(0).value("osd").toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"name":"Второй","next":"Спорт","now":"Кино","number":2})"));
        QVERIFY(at(0).value("refused").isNull());
        QCOMPARE(at(1).value("channelId").toInt(), 8);
        QCOMPARE(at(1).value("refused").toString(), QStringLiteral("Данный канал временно недоступен"));
        // The overlay already describes the refused channel, number 3, while channelId shows that
        // 8 plays on.
        QCOMPARE(at(1).value("osd").toObject().value("number").toInt(), 3);
        QVERIFY(at(1).value("osd").toObject().value("now").isNull());
        // A digit alone does not switch; the entry waits for Enter or for time to pass.
        QCOMPARE(at(2).value("numberEntry").toString(), QStringLiteral("1"));
        QCOMPARE(at(2).value("channelId").toInt(), 8);
        QCOMPARE(at(3).value("channelId").toInt(), 7);
        // Enter has consumed the typed number, so the next digit starts a new one.
        QVERIFY(at(3).value("numberEntry").isNull());
        // With no entry open, 0 acts as a command and returns to the channel watched before.
        QCOMPARE(at(4).value("channelId").toInt(), 8);
        // Two seconds without Enter complete the entry by themselves, and an unknown number leaves
        // the current channel playing.
        QCOMPARE(at(6).value("refused").toString(), QStringLiteral("Нет канала 5"));
        QCOMPARE(at(6).value("channelId").toInt(), 8);
        QCOMPARE(at(7).value("channelId").toInt(), 7);
        QVERIFY(!at(7).value("videoPaused").toBool());
        QVERIFY(at(8).value("videoPaused").toBool());
        // Home sets the position to the start of the programme, 1772365800. The live edge is two
        // seconds past the time given by --now.
        QCOMPARE(QJsonDocument(at(9).value("timeline").toObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"end":1772367600,"live":1772366402,"position":1772365800,"start":1772365800})"));
        // 1772365800 - 1772366402 = -602.
        QCOMPARE(at(9).value("offset").toInt(), -602); // two seconds were waited
        QCOMPARE(at(10).value("offset").toInt(), 0);
        // The pause set by Space must not outlast the return to live.
        QVERIFY(!at(10).value("videoPaused").toBool());
        // The overlay disappears by itself within the three seconds waited.
        QVERIFY(at(11).value("osd").isNull());
        QCOMPARE(at(13).value("channelId").toInt(), 10);
    }

    // The script is checked while it runs, not as a whole beforehand: the valid first event is
    // carried out before the second stops the session.
    void liveSessionRejectsUnknownEvents()
    {
        const Result r = runCli({QStringLiteral("live-session"), QStringLiteral("--channel"), data("channel_guide.json"),
                                 QStringLiteral("--now"), QStringLiteral("1772366400")},
                                "key Left\nkey Tab\n");
        QCOMPARE(r.code, 1);
        // The state line of the first event stays printed although the command then fails.
        QCOMPARE(r.lines.size(), 1);
        // Script lines are counted from 1, so a user can find the bad one directly.
        QVERIFY2(r.err.contains(QStringLiteral("line 2: unknown key \"Tab\"")), qPrintable(r.err));
    }
};

// No window is opened by these tests, so an application object without a display is enough.
QTEST_GUILESS_MAIN(TestCliLiveTv)
#include "test_cli_live_tv.moc"
