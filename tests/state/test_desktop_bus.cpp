// The client on the desktop's session bus: media controls (MPRIS 2) and
// download notifications, on a private bus of its own (dbus-run-session).
#include "await_task.h"
#include "data/downloads/movie_download_manager.h"
#include "state/desktop_notifier.h"
#include "state/download_notifications.h"
#include "state/media_session.h"
#include "state/mpris_service.h"
#include "testing/player_session.h"
#include "testing/scripted_player_page.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <unistd.h>
#include <vector>

namespace {

// Desktops find media players by the prefix org.mpris.MediaPlayer2, so the name has to keep it.
const QString kMpris = QStringLiteral("org.mpris.MediaPlayer2.vyx");

// Runs a bus tool while this process keeps answering on the bus.
QString busTool(const QString &program, const QStringList &args)
{
    // Failures come back as text too: the callers' contains() checks then fail and can print the
    // reason.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return QStringLiteral("did not start");
    // qWaitFor keeps the event loop turning. A blocking waitForFinished() here would stop this
    // process from answering the very call the tool is waiting for.
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) {
        p.kill();
        // Reaps the killed tool, so that the QProcess isn't destroyed while it still runs.
        p.waitForFinished();
        return QStringLiteral("timed out");
    }
    // Standard error is joined on, so a D-Bus error reply shows up in the failure message.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The answer is gdbus's text form of the value, such as (<'Playing'>,), which is why callers look
// for the word with its quotes.
QString getProperty(const QString &name)
{
    return busTool(QStringLiteral("gdbus"),
                   {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), kMpris,
                    QStringLiteral("--object-path"), QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("--method"),
                    QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                    name});
}

// With --print-reply the tool waits for the answer, so the call has been handled when this
// returns. A successful reply contains "method return".
QString callPlayer(const QString &method)
{
    return busTool(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + kMpris,
                    QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Player.") + method});
}

// Asks the bus itself, as a check that doesn't depend on what MprisService says about its own
// state.
bool nameTaken(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

} // namespace

// A notification service of our own on a second connection: records what
// it was asked to show and can send ActionInvoked like a desktop does.
class FakeNotifications : public QObject {
    Q_OBJECT
public:
    // The actions alternate between key and label, as the notification protocol sends them:
    // "default", then the text of the button.
    struct Shown {
        QString title;
        QString body;
        QStringList actions;
    };
    void add(const Shown &s)
    {
        // Notify runs in the service's thread while the test reads from the main one, so both
        // sides take the lock; shown() hands out a copy for the same reason.
        QMutexLocker lock(&m_mutex);
        m_shown << s;
    }
    QList<Shown> shown() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }
    // The last id given out. Notify raises it first, so the first notification gets 42. It is
    // atomic because the test reads it from another thread.
    std::atomic<uint> nextId = 41;

private:
    mutable QMutex m_mutex;
    QList<Shown> m_shown;
};

// Puts the fake on the bus under the interface name given here. ExportAdaptors publishes the slots
// of adaptors that are children of the registered object, hence the fake as parent.
class FakeNotificationsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationsAdaptor(FakeNotifications *fake) : QDBusAbstractAdaptor(fake), m_fake(fake) { }
public Q_SLOTS:
    // The parameter types make up the D-Bus signature, so even the ignored ones (application name,
    // replaced id, icon, hints, timeout) must stay in place for calls to find this slot.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &, int)
    {
        m_fake->add(FakeNotifications::Shown{summary, body, actions});
        return ++m_fake->nextId;
    }
Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);

private:
    // Also the parent of this adaptor, which therefore moves to the service's thread with it and
    // is deleted with it.
    FakeNotifications *m_fake;
};

// Tests of both directions on the bus: calls that reach the player from outside, and notifications
// that leave for a service. Bus names are shared by the whole process, so each test gives up the
// ones it took.
class TestDesktopBus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without this stop a run that skipped main's restart would take names on the user's real
        // desktop.
        QVERIFY2(qEnvironmentVariableIsSet("VYX_PRIVATE_BUS"), "runs only on its own session bus");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    // While a downloaded episode plays the name is ours: the desktop reads
    // what plays and PlayPause is the player's Space key; leaving the
    // player gives the name up.
    void mprisFollowsADownloadedFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Сериал_S1_E3_Дубляж.mp4"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("video");
        f.close();
        const QString registry = dir.filePath(QStringLiteral("downloads.json"));
        QFile r(registry);
        QVERIFY(r.open(QIODevice::WriteOnly));
        // One finished entry whose savePath is the file played below; 5 of 5 bytes matches the
        // "video" written to it. The poster address stands only here, so the artUrl check proves
        // that the player found this entry.
        r.write(QStringLiteral(R"([{"id":"7|Дубляж|1|3","movieId":"7","movieTitle":"Сериал","poster":"https://i.test/p.jpg",)"
                               R"("voice":"Дубляж","season":"1","episode":"3","url":"https://d.test/f.mp4","savePath":"%1",)"
                               R"("status":"completed","bytesReceived":5,"totalBytes":5}])")
                    .arg(file)
                    .toUtf8());
        r.close();
        MovieDownloadManager downloads([] { return RequestRules(); });
        downloads.setRegistryFile(registry);
        // The registry is read in full before the player exists, so the entry is there when it is
        // looked up.
        awaitTask(downloads.ensureLoaded());

        MediaSessions hub;
        MediaSessions::install(&hub);
        MprisService mpris(&hub);
        QVERIFY(!mpris.registered());
        QVERIFY(!nameTaken(kMpris));

        PlayerSession::Options options;
        options.url = QUrl::fromLocalFile(file).toString();
        auto session = std::make_unique<PlayerSession>(options);
        session->controller().setDownloadManager(&downloads);
        // Nothing has run the event loop since the session was made: the name must be taken at
        // once, not some time later.
        QVERIFY(mpris.registered());
        QVERIFY(nameTaken(kMpris));

        const QString metadata = getProperty(QStringLiteral("Metadata"));
        QVERIFY2(metadata.contains(QStringLiteral("'xesam:title': <'Сериал · С1 Э3'>")), qPrintable(metadata));
        QVERIFY2(metadata.contains(QStringLiteral("'mpris:artUrl': <'https://i.test/p.jpg'>")), qPrintable(metadata));
        QVERIFY2(metadata.contains(QStringLiteral("mpris:trackid")), qPrintable(metadata));
        QVERIFY2(getProperty(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("'Playing'")),
                 qPrintable(getProperty(QStringLiteral("PlaybackStatus"))));

        // Drops what the page was sent during start-up, so the lists below hold only what the bus
        // calls caused.
        session->page().clear();
        const QString reply = callPlayer(QStringLiteral("PlayPause"));
        QVERIFY2(reply.contains(QStringLiteral("method return")), qPrintable(reply));
        QCOMPARE(session->page().commands(), QStringList{QStringLiteral("media")});
        QVERIFY(getProperty(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("'Paused'")));
        callPlayer(QStringLiteral("Pause")); // already paused: nothing sent
        QCOMPARE(session->page().commands(), QStringList{QStringLiteral("media")});
        callPlayer(QStringLiteral("Play"));
        // Play and Pause both reach the page as the same toggle, "media". So each may be sent only
        // when the state really has to change: PlayPause and Play give two, the Pause between them
        // none.
        QCOMPARE(session->page().commands(), (QStringList{QStringLiteral("media"), QStringLiteral("media")}));
        QVERIFY(getProperty(QStringLiteral("CanGoNext")).contains(QStringLiteral("false")));

        QSignalSpy left(&session->controller(), &PlayerController::leaveRequested);
        callPlayer(QStringLiteral("Stop"));
        // No wait is needed: the event loop ran inside callPlayer until the reply came, and the
        // leave request was raised on the way.
        QCOMPARE(left.size(), 1);
        QVERIFY(!mpris.registered());
        QVERIFY(!nameTaken(kMpris));

        // A player that goes away without leaving releases the name too.
        session = std::make_unique<PlayerSession>(options);
        // This session has no download manager, so taking the name doesn't depend on one.
        QVERIFY(nameTaken(kMpris));
        session.reset();
        QVERIFY(!nameTaken(kMpris));
        // The hub is local to this test, so it is taken out before it is destroyed.
        MediaSessions::install(nullptr);
    }

    // One notification per single download and one per season when its
    // last episode ends; none while the user watches the downloads screen;
    // a click on one asks for the downloads screen.
    void downloadNotifications()
    {
        // Another thread, as a desktop's service is another process: the
        // notifier waits for its answer.
        QThread service;
        service.start();
        auto *fakeService = new FakeNotifications;
        FakeNotifications &fake = *fakeService;
        new FakeNotificationsAdaptor(fakeService);
        // Only an object without a parent can change threads. The adaptor is made before the move,
        // so it goes along as a child.
        fakeService->moveToThread(&service);
        // The fake lives in the service's thread, so it is deleted there as that thread ends. The
        // reference above is good until service.wait() returns.
        connect(&service, &QThread::finished, fakeService, &QObject::deleteLater);
        // A second connection has a bus address of its own, so calls and signals travel over the
        // bus as between two programs.
        QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), fakeService,
                                       QDBusConnection::ExportAdaptors));
        // The name comes after the object: whoever sees the name finds something to call behind
        // it.
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotifier notifier;
        QVERIFY(notifier.available());
        QTemporaryDir dir;
        MovieDownloadManager downloads([] { return RequestRules(); });
        downloads.setRegistryFile(dir.filePath(QStringLiteral("downloads.json")));
        awaitTask(downloads.ensureLoaded());
        DownloadNotifications notifications(&downloads, &notifier);
        bool watching = false;
        // The flag is captured by reference, so changing it further down takes effect without
        // setting the callback again.
        notifications.setWatching([&] { return watching; });
        QSignalSpy open(&notifications, &DownloadNotifications::openDownloadsRequested);

        // Transfers that end at once: the addresses are not reachable.
        const auto season = [&](const QStringList &episodes) {
            MovieDownloadManager::SeasonRequest request;
            request.movieId = QStringLiteral("7");
            request.movieTitle = QStringLiteral("Сериал");
            request.season = QStringLiteral("1");
            request.voice = QStringLiteral("A");
            for (const QString &e : episodes) {
                SeasonPlan::Item item;
                item.season = QStringLiteral("1");
                item.episode = e;
                item.id = DownloadEntry::makeId(request.movieId, request.voice, item.season, item.episode);
                item.savePath = dir.filePath(e + QStringLiteral(".mp4"));
                item.url = QStringLiteral("http://127.0.0.1:1/") + e;
                request.items << item;
            }
            return awaitTask(downloads.startSeason(request));
        };
        const auto settled = [&] {
            // Nothing running is not enough while entries still wait in the queue, so both have to
            // be empty.
            return QTest::qWaitFor([&] { return downloads.runningCount() == 0 && downloads.queue().isEmpty(); }, 20000);
        };
        QCOMPARE(season({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}).size(), 3);
        QVERIFY(settled());
        // Three failed episodes give one message, with 0 ready and 3 failed in its text.
        QTRY_COMPARE(fake.shown().size(), 1);
        QCOMPARE(fake.shown().first().title, QStringLiteral("Загрузка не удалась"));
        QCOMPARE(fake.shown().first().body, QStringLiteral("Сериал, сезон 1: готово серий — 0, с ошибкой — 3"));
        QCOMPARE(fake.shown().first().actions, (QStringList{QStringLiteral("default"), QStringLiteral("Открыть загрузки")}));

        // The user looks at the downloads screen: nothing is shown.
        watching = true;
        QCOMPARE(season({QStringLiteral("4")}).size(), 1);
        QVERIFY(settled());
        // Time for an unwanted notification to arrive; the count stays at the one from the first
        // season.
        QTest::qWait(200);
        QCOMPARE(fake.shown().size(), 1);

        // A click on ours opens the downloads; someone else's does nothing.
        QVERIFY(desktop.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                        QStringLiteral("org.freedesktop.Notifications"),
                                                        QStringLiteral("ActionInvoked"))
                             << uint(7) << QStringLiteral("default")));
        QVERIFY(desktop.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                        QStringLiteral("org.freedesktop.Notifications"),
                                                        QStringLiteral("ActionInvoked"))
                             << uint(fake.nextId) << QStringLiteral("default")));
        QTRY_COMPARE(open.size(), 1);
        // Both signals used one connection and keep their order, so the foreign click was
        // delivered before ours was counted. The extra wait catches a second request for the same
        // click.
        QTest::qWait(100);
        QCOMPARE(open.size(), 1);
        // The name and the object leave the bus before the thread stops, so no call can reach the
        // fake while it is being deleted.
        desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        desktop.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        service.quit();
        // A QThread must not be destroyed while it runs, so the test waits for its end.
        service.wait();
    }
};

// Runs twice: the first pass replaces the process with dbus-run-session, which starts this program
// again with a new bus; the second pass finds the variable set and runs the tests. Without the
// variable the restart would repeat forever.
int main(int argc, char **argv)
{
    // Never the user's own bus: start again on a private one.
    if (!qEnvironmentVariableIsSet("VYX_PRIVATE_BUS")) {
        qputenv("VYX_PRIVATE_BUS", "1");
        // Started as "test -v2", this becomes "dbus-run-session -- test -v2"; the "--" keeps the
        // test's options from being read as the tool's. execvp needs the closing null pointer.
        std::vector<char *> args{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        // execvp returns only when it failed, for example because the tool is not installed.
        perror("dbus-run-session");
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestDesktopBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_bus.moc"
