// vyx-cli player-session: events in on stdin, one state line out per event.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {
struct Result {
    int code;
    QList<QJsonObject> states;
    QString err;
};

Result session(const QStringList &args, const QStringList &events)
{
    QProcess p;
    p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), QStringList{QStringLiteral("player-session")} + args);
    if (!p.waitForStarted(60000))
        return {-1, {}, QStringLiteral("did not start")};
    p.write((events.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("timed out")};
    Result r{p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            r.states << QJsonDocument::fromJson(line).object();
    }
    return r;
}

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

class TestCliPlayerSession : public QObject {
    Q_OBJECT
private slots:
    // Frames and the top page's moves: a message counts only from the
    // player's own sites, which "left" shows.
    void framesAndNavigation()
    {
        const auto r = session({QStringLiteral("--url"), QStringLiteral("https://p.example/video.watch.php?c=1")},
                               {QStringLiteral("message-from https://evil.example {\"vyx\":\"escape\"}"),
                                QStringLiteral("navigate https://evil.example/"),
                                QStringLiteral("message {\"vyx\":\"escape\"}"),
                                QStringLiteral("navigate https://p.example/video.watch.php?c=1"),
                                QStringLiteral("message-from https://cdn.p.example {\"vyx\":\"escape\"}")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.states.size(), 5);
        QList<bool> left;
        for (const QJsonObject &s : r.states)
            left << s.value("left").toBool();
        QCOMPARE(left, (QList<bool>{false, false, false, false, true}));
    }

    void transcript()
    {
        const auto r = session({QStringLiteral("--url"), QStringLiteral("https://p.example/video.watch.php?c=1"),
                                QStringLiteral("--selected-film"), QStringLiteral("{\"id\":\"42\",\"title\":\"Фильм\",\"poster\":\"https://i.example/42.jpg\"}")},
                               {QStringLiteral("key Right"),
                                QStringLiteral("message {\"vyx\":\"controls\",\"active\":true}"),
                                QStringLiteral("key Escape"),
                                QStringLiteral("key F"),
                                QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"2\"}"),
                                QStringLiteral("offer https://dl.example/f.mp4 f.mp4 a=1; b=2"),
                                QStringLiteral("window fullscreen-left"),
                                QStringLiteral("message-json {\"vyx\":\"controls\",\"active\":false}"),
                                QStringLiteral("key Escape")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.states.size(), 9);
        const QList<QJsonObject> expected{
            json("{\"osFullscreen\":false,\"controlsActive\":false,\"adActive\":false,\"commands\":[\"right\"],\"marked\":null,\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null,\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":true,\"adActive\":false,\"commands\":[\"back\"],\"marked\":null,\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":true,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null,\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":true,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":{\"collapseId\":\"7\",\"season\":\"1\",\"episode\":\"2\"},\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":true,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null," "\"download\":{\"movieId\":\"42\",\"title\":\"Фильм\",\"poster\":\"https://i.example/42.jpg\",\"referer\":\"https://p.example/video.watch.php?c=1\"," "\"fileName\":\"f.mp4\",\"url\":\"https://dl.example/f.mp4\",\"cookies\":\"a=1; b=2\"}," "\"left\":false,\"snack\":\"Скачивание началось — смотрите в «Загрузки»\"}"),
            json("{\"osFullscreen\":false,\"controlsActive\":true,\"adActive\":false,\"commands\":[],\"marked\":null,\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":false,\"adActive\":false,\"commands\":[],\"marked\":null,\"download\":null,\"left\":false,\"snack\":null}"),
            json("{\"osFullscreen\":false,\"controlsActive\":false,\"adActive\":false,\"commands\":[],\"marked\":null,\"download\":null,\"left\":true,\"snack\":null}"),
        };
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(r.states.at(i), expected.at(i));
    }

    void cancelledSaveShowsNothing()
    {
        const auto r = session({QStringLiteral("--cancel-save")}, {QStringLiteral("offer https://dl.example/f.mp4 f.mp4")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.states.size(), 1);
        QCOMPARE(r.states.first().value("download").toObject().value("movieId").toString(), QStringLiteral("external"));
        QVERIFY(r.states.first().value("snack").isNull());
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("printed");
        QTest::addColumn<QString>("error");
        QTest::addRow("unknown event after a good one")
            << QStringList() << QStringList{QStringLiteral("key Left"), QStringLiteral("teleport"), QStringLiteral("key Left")} << 1
            << "line 2: unknown event: teleport";
        QTest::addRow("film that is no record") << QStringList{QStringLiteral("--selected-film"), QStringLiteral("[1]")}
                                                << QStringList{QStringLiteral("key Left")} << 0
                                                << "--selected-film needs a JSON record";
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, events);
        QFETCH(int, printed);
        QFETCH(QString, error);
        const auto r = session(args, events);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.states.size(), printed);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCliPlayerSession)
#include "test_cli_player_session.moc"
