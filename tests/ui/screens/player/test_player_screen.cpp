// The player screen in real Qt WebEngine, offscreen, inside the shell,
// against the demo service's watch pages; driven with the keyboard.
#include "core/app_config.h"
#include "await_task.h"
#include "data/db/app_database.h"
#include "data/downloads/movie_download_manager.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "demo_service_process.h"
#include "navigation/app_router.h"
#include "navigation/route_table.h"
#include "player/browser/browser_environment.h"
#include "player/desktop_player_handle.h"
#include "player/desktop_webview_shared.h"
#include "player/watch_url.h"
#include "state/app_view_model.h"
#include "ui/screens/player/player_controller.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// A statically linked QML plugin is kept only if the executable names it; otherwise the linker may
// drop it, and importing its module fails when the shell is created.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)
// The walk starts on the home screen.
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HomePlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_PlayerPlugin)

namespace {
// Generous: Chromium shares two loaded cores with other builds.
constexpr int kWait = 120000;

// A series of the demo catalogue and the episode the tests play.
const QString kFilmId = QStringLiteral("1151");
// The same number appears in kEpisodePath and in the demo's download address, and saved watch
// positions are looked up by it. The film itself is looked up by kFilmId.
const QString kCollapse = QStringLiteral("703453");
// Season 1, episode 2: the resume test reads the saved position back under "1" and "2" and then
// expects episode 3 as the next one, so these must change together.
const QString kEpisodePath = QStringLiteral("/embed/movie/703453?season=1&episode=2");
// Script text, not a result: it is pasted into each script and evaluated there, so every call
// reaches the frame that the page holds at that moment.
const QString kFrame = QStringLiteral("document.getElementById('vyx-frame').contentWindow");

// %1 and %2 are the window's width and height, filled in by openShell(). The window declares the
// five shared objects as its own properties so that they can be passed in at creation and bound on
// to the shell.
const QByteArray kShell = "import QtQuick\nimport QtQuick.Controls\nimport Vyx\n"
                          "ApplicationWindow {\n"
                          "    id: win\n"
                          "    width: %1; height: %2; visible: true\n"
                          "    property var router\n    property var repository\n    property var appViewModel\n"
                          "    property var preferences\n    property var downloadManager\n"
                          "    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n"
                          "    AppShell {\n"
                          "        objectName: \"shell\"\n"
                          "        anchors.fill: parent\n"
                          "        router: win.router; repository: win.repository; appViewModel: win.appViewModel\n"
                          "        preferences: win.preferences; downloadManager: win.downloadManager\n"
                          "    }\n"
                          "}\n";

// Depth first over visual children, the item itself before its children, so the first match in
// that order wins. A null root gives null, which lets item() search under a screen that is not
// there.
QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *hit = findItem(child, objectName))
            return hit;
    }
    return nullptr;
}

// For items without a usable object name. inherits() compares class names along the whole base
// chain, so a subclass matches too, and the test needs no header for the class.
QQuickItem *findByClass(QQuickItem *root, const char *className)
{
    if (!root)
        return nullptr;
    if (root->inherits(className))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *hit = findByClass(child, className))
            return hit;
    }
    return nullptr;
}
} // namespace

// The tests share one window, router and database and run in the order they are declared. Each
// must leave the player again, because the next one pushes its own over the screen below.
class TestPlayerScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    DemoServiceProcess m_demo;
    // Members are destroyed in reverse order, so the window and engine go first and the objects
    // that others were built from go last. The temporary directory, declared before them all,
    // outlives everything stored in it.
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<MainRepository> m_repository;
    std::unique_ptr<AppViewModel> m_appViewModel;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<MovieDownloadManager> m_downloads;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QString demo(const char *host, const QString &path) const { return m_demo.url(QLatin1String(host), path); }
    // Needs the configuration set in initTestCase(). The download test compares a stored referer
    // with this text, so repeated calls must give the same address.
    QString watchPage() const
    {
        const AppConfig &c = AppConfig::instance();
        return createWatchUrl(c.authority(QStringLiteral("127.0.0.4")), demo("127.0.0.3", kEpisodePath), std::nullopt,
                              demo("127.0.0.3", QStringLiteral("/video.watch.php")));
    }

    // Looked up afresh on every call and null once the screen is gone, which is how the tests see
    // that the player was left. Don't keep the pointer across a key press that may close it.
    QQuickItem *screen() const { return m_window ? findItem(m_window->contentItem(), QStringLiteral("PlayerScreen")) : nullptr; }
    // Null if either the screen or the item is missing. Most callers dereference the result
    // directly, so the screen must be known to be open first.
    QQuickItem *item(const char *name) const { return findItem(screen(), QString::fromLatin1(name)); }
    PlayerController *controller() const
    {
        return screen() ? qobject_cast<PlayerController *>(screen()->property("controller").value<QObject *>()) : nullptr;
    }
    // Null until the web view exists and has its handle; play() polls this before it runs any
    // script.
    DesktopPlayerHandle *handle() const
    {
        QQuickItem *view = item("playerWebView");
        return view ? qobject_cast<DesktopPlayerHandle *>(view->property("handle").value<QObject *>()) : nullptr;
    }
    // Blocks until the script answers. A missing handle, an empty result or an exception all
    // become Undefined, which toBool() reads as false and toArray() as an empty list, so a polling
    // condition simply tries again.
    QJsonValue eval(const QString &script) const
    {
        if (!handle())
            return QJsonValue(QJsonValue::Undefined);
        try {
            return awaitTask(handle()->executeScript(script), kWait).value_or(QJsonValue(QJsonValue::Undefined));
        } catch (const std::exception &) {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    // The page's list grows with each command and is not emptied here, so tests count from the
    // page load. Before the page has made its list, the result is empty.
    QStringList commands() const
    {
        QStringList words;
        for (const QJsonValue &w : eval(QStringLiteral("(%1.__vyxCommands || []).slice()").arg(kFrame)).toArray())
            words << w.toString();
        return words;
    }
    // The key goes to the window, so the focused item decides who sees it first. Handling the
    // pending events here lets a test check immediate effects straight after the call.
    void key(int k)
    {
        QTest::keyClick(m_window.get(), Qt::Key(k));
        QCoreApplication::processEvents();
    }

    // With VYX_SCREENSHOT_DIR set, the walk also keeps pictures for the documentation
    // (VYX_SCREENSHOT_SIZE: the window's size, VYX_SCREENSHOT_SUFFIX: added to the names).
    static QSize pictureSize()
    {
        // "1920x1080" gives 1920 by 1080. Text that does not split into exactly two parts at "x"
        // falls back to 1280 by 800; a part that is not a number becomes 0.
        const QStringList parts = qEnvironmentVariable("VYX_SCREENSHOT_SIZE", QStringLiteral("1280x800")).split(QLatin1Char('x'));
        return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize(1280, 800);
    }
    // Without the directory variable this returns before the wait, so an ordinary run loses no
    // time here.
    void picture(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VYX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        // A moment for the video and the tooltip-free bar to settle.
        QTest::qWait(1500);
        const QString file = QDir(dir).filePath(name + qEnvironmentVariable("VYX_SCREENSHOT_SUFFIX") + QStringLiteral(".png"));
        // A failed check inside a helper marks the test as failed but returns only from the
        // helper; the calling test carries on. The directory must already exist, since saving an
        // image does not create it.
        QVERIFY2(m_window->grabWindow().save(file), qPrintable(file));
    }

    bool openShell()
    {
        QQmlComponent component(m_engine.get());
        const QSize size = pictureSize();
        // The first arg() fills %1 and the second %2. The address only gives the component a base
        // for relative names and error messages; the source comes from kShell.
        component.setData(QString::fromUtf8(kShell).arg(size.width()).arg(size.height()).toUtf8(),
                          QUrl(QStringLiteral("qrc:/vyx-test/Shell.qml")));
        // Passed as initial properties so that the shell's bindings find the objects on their
        // first evaluation instead of undefined values.
        const QVariantMap shared{{"router", QVariant::fromValue<QObject *>(m_router.get())},
                                 {"repository", QVariant::fromValue<QObject *>(m_repository.get())},
                                 {"appViewModel", QVariant::fromValue<QObject *>(m_appViewModel.get())},
                                 {"preferences", QVariant::fromValue<QObject *>(m_prefs.get())},
                                 {"downloadManager", QVariant::fromValue<QObject *>(m_downloads.get())}};
        // Null if the component has errors or its root is not a window; the component's error text
        // is then the only clue, so it is printed.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(shared)));
        if (!m_window) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        m_window->show();
        // Items have active focus only in an active window, and several tests check
        // hasActiveFocus().
        m_window->requestActivate();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    // The player over the home screen, its page loaded and its scripts in place,
    // and the demo's advertisement over (keys stay the page's own while it runs).
    bool play(const QString &address)
    {
        // The address contains slashes and a query of its own, so it is encoded to travel as a
        // single path component of the route.
        m_router->push(QStringLiteral("/u/") + RouteTable::encodePathComponent(address));
        if (!QTest::qWaitFor([&] { return handle() != nullptr; }, kWait))
            return false;
        // The && chain goes from general to specific: the frame is looked at only once the page is
        // complete, and its properties only once its window exists. One arg() call fills every %1.
        if (!QTest::qWaitFor(
                [&] {
                    return eval(QStringLiteral("document.readyState === 'complete' && !!%1 && !!%1.__vyxPlayerData"
                                               " && typeof %1.__davEzCommand === 'function'")
                                    .arg(kFrame))
                        .toBool();
                },
                kWait))
            return false;
        // A missing advertisement element alone proves nothing, since it is also missing before
        // the advertisement starts. The page's __vyxPreroll mark must therefore be set too, and
        // the controller must no longer report an advertisement.
        return QTest::qWaitFor(
            [&] {
                return !controller()->adActive()
                    && eval(QStringLiteral("!!%1.__vyxPreroll && !%1.document.getElementById('vyx-preroll')").arg(kFrame))
                           .toBool();
            },
            kWait);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // Set before the device id is reset and the application's objects are created, so code
        // that reads the profile path from here on gets the temporary directory.
        qputenv("USERPROFILE", m_data.path().toUtf8());
        DeviceId::resetForTests();
        QString error;
        // The service has to be started first, because the configuration loaded next comes from
        // its file.
        QVERIFY2(m_demo.start(QStringLiteral("none"), &error), qPrintable(error));
        AppConfig::set(AppConfig::load(m_demo.configFile()));
        setDesktopAssetRoot(QStringLiteral(VYX_SOURCE_DIR "/assets"));
        // Done before openShell(), so the settings are in place when the first web view is made.
        initializeWindowsWebViewEnvironment(m_data.filePath(QStringLiteral("webview")));

        m_prefs = QCoro::waitFor(
            Preferences::open(m_data.filePath(QStringLiteral("settings.json")), std::make_unique<MemorySecretStore>()));
        m_database = AppDatabase::openFile(m_data.filePath(QStringLiteral("storage105_6")));
        m_repository = std::make_unique<MainRepository>(*m_database, *m_prefs);
        m_appViewModel = std::make_unique<AppViewModel>(*m_prefs, *m_repository);
        m_router = createAppRouter(m_appViewModel.get());
        AppViewModel *state = m_appViewModel.get();
        // The rules are built from the view model at each call, not once. The lambda holds a plain
        // pointer, so the view model must outlive the manager; the member order sees to that.
        m_downloads = std::make_unique<MovieDownloadManager>(
            [state] { return RequestRules(state->videoBlockedDomains(), state->videoBlockedUrls()); });
        m_downloads->setRegistryFile(m_data.filePath(QStringLiteral("downloads.json")));
        const QString saveDir = m_data.filePath(QStringLiteral("saved"));
        QVERIFY(QDir().mkpath(saveDir));
        // Answers in place of a save dialog, which would wait for a user. The suggested name is
        // taken by value, so the coroutine owns its copy.
        m_downloads->setSaveFileChooser([saveDir](QString suggested, QString) -> QCoro::Task<std::optional<QString>> {
            co_return QDir(saveDir).filePath(suggested);
        });
        // Awaited only after the registry path is set, so the manager loads the test's own file.
        awaitTask(m_downloads->ensureLoaded(), kWait);

        // The film page cached the film and selected it before it started playback.
        MovieDto film;
        film.id = kFilmId;
        film.title = QStringLiteral("Демо-сериал");
        film.collapseId = kCollapse;
        m_repository->cacheMovie(film);
        m_appViewModel->setSelectedMovie(film);

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        QVERIFY(openShell());
        // The player is pushed over this screen and Escape must lead back to it, so it has to be
        // there first.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_window->contentItem(), QStringLiteral("HomeScreen")) != nullptr, kWait);
    }

    void playsWithTheKeyboard()
    {
        QVERIFY(play(watchPage()));
        QCOMPARE(item("playerTitle")->property("text").toString(), QStringLiteral("Плеер"));
        QVERIFY(item("playerTopBar")->isVisible());

        // The web view has the focus, as after a click into the page: keys still become commands.
        QQuickItem *web = findByClass(item("playerWebView"), "QQuickWebEngineView");
        QVERIFY(web);
        web->forceActiveFocus();
        QTRY_VERIFY(web->hasActiveFocus());
        // The five keys must arrive as exactly five commands in this order, Space as "media". The
        // comparison polls because the page receives them asynchronously.
        for (int k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space})
            key(k);
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (QStringList{"right", "left", "up", "down", "media"}), kWait);
        key(Qt::Key_Space); // playing again
        // Space toggles playback, so the second press resumes it and becomes the sixth command.
        // The check of "ok" and "back" below relies on this count.
        QTRY_COMPARE_WITH_TIMEOUT(commands().size(), 6, kWait);
        picture(QStringLiteral("player"));

        // The page marks the episode it plays; the locally stored film is watched.
        QTRY_VERIFY_WITH_TIMEOUT(m_database->getMovie(kFilmId)->watchedTimestamp > 0, kWait);

        // OK shows the page's controls; Escape then only hides them.
        key(Qt::Key_Return);
        // Escape acts on the current state: with the controls showing it hides them, without them
        // it would leave the screen. Hence the wait before the next key.
        QTRY_VERIFY_WITH_TIMEOUT(controller()->controlsActive(), kWait);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->controlsActive(), kWait);
        // mid(6) skips the five keys and the second Space, leaving only what Return and Escape
        // sent.
        QCOMPARE(commands().mid(6), (QStringList{"ok", "back"}));
        QVERIFY(screen());

        // The page asks for full screen; Escape gives the window back.
        eval(
            QStringLiteral("%1.chrome.webview.postMessage(JSON.stringify({vyx: 'htmlFullscreen', value: true})), 1").arg(kFrame));
        // The message is posted from inside the frame, as the page's own script would do it; the
        // window must follow without any key.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->visibility(), QWindow::FullScreen, kWait);
        QTRY_VERIFY(!item("playerTopBar")->isVisible());
        picture(QStringLiteral("player-fullscreen"));
        key(Qt::Key_Escape);
        // In full screen the first Escape is used up by leaving it, so the player must still be
        // open afterwards.
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);
        QTRY_VERIFY(item("playerTopBar")->isVisible());
        QVERIFY(screen());

        // F and F11 toggle it.
        key(Qt::Key_F);
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        QVERIFY(controller()->osFullscreen());
        key(Qt::Key_F11);
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);
        key(Qt::Key_F);
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        key(Qt::Key_Escape);
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);

        // A second Escape leaves the screen for the one below.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!screen());
        QCOMPARE(m_router->location(), QStringLiteral("/x"));
    }

    void downloadOfferBecomesARegistryEntry()
    {
        QVERIFY(play(watchPage()));
        // Both spies are attached before the click, so no early signal is missed. The second one
        // watches the controller, so its count has to be read before the screen closes.
        QSignalSpy written(m_downloads.get(), &MovieDownloadManager::registryWritten);
        QSignalSpy snacks(controller(), &PlayerController::snackRequested);
        // The trailing 1 gives the script a plain number as its result, whatever the call before
        // it returns.
        eval(QStringLiteral("%1.document.getElementById('vyx-download').click(), 1").arg(kFrame));
        QTRY_VERIFY_WITH_TIMEOUT(!m_downloads->entries().isEmpty(), kWait);
        const DownloadEntry entry = m_downloads->entries().first();
        QCOMPARE(entry.movieId, kFilmId);
        QCOMPARE(entry.movieTitle, QStringLiteral("Демо-сериал"));
        QVERIFY2(entry.url.startsWith(demo("127.0.0.5", QStringLiteral("/download/703453/"))), qPrintable(entry.url));
        // A missing referer becomes an empty string, so the comparison fails with a message
        // instead of reading an empty optional.
        QCOMPARE(entry.referer.value_or(QString()), watchPage());
        // The entry appears in memory before the file is known to be written, so the file is
        // opened only after the signal.
        QTRY_VERIFY_WITH_TIMEOUT(written.count() > 0, kWait);
        QFile registry(m_downloads->registryFile());
        QVERIFY(registry.open(QIODevice::ReadOnly));
        QVERIFY(registry.readAll().contains(entry.id.toUtf8()));
        // The snack bar tells where to look.
        QTRY_COMPARE_WITH_TIMEOUT(snacks.count(), 1, kWait);
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("Скачивание началось — смотрите в «Загрузки»"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!screen());
    }

    // The place is saved and resumed 5 s early; 0 starts over; the end of the
    // episode offers the next one, Back cancels it and Enter plays it.
    void resumesStartsOverAndOffersTheNext()
    {
        MovieDto film = *m_database->getMovie(kFilmId);
        PlayerSeason season;
        season.season = QStringLiteral("1");
        // Episode 2 is the one being played and 3 the one to be offered; without 3 in the list
        // there would be no next episode to name.
        for (const int e : {2, 3}) {
            PlayerEpisode episode;
            episode.episode = QString::number(e);
            episode.iframeUrl = demo("127.0.0.3", QStringLiteral("/embed/movie/703453?season=1&episode=%1").arg(e));
            season.episodes << episode;
        }
        film.playerUrls = MoviePlayerUrls{std::nullopt, {}, {}, {season}};
        // Stored and selected before play(), so the player opens with the season list already
        // known.
        m_repository->cacheMovie(film);
        m_appViewModel->setSelectedMovie(film);
        const QString video = kFrame + QStringLiteral(".document.getElementById('player')");

        QVERIFY(play(watchPage()));
        eval(video + QStringLiteral(".currentTime = 600, 1"));
        // lastSaved() is empty until the first save, so it is tested before its position is read.
        QTRY_VERIFY_WITH_TIMEOUT(controller()->lastSaved() && controller()->lastSaved()->position >= 600, kWait);
        // The number of Escapes depends on what is open, such as the page's controls. The loop
        // stops as soon as the screen is gone, so that no further key reaches the screen below.
        for (int i = 0; i < 4 && screen(); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(200);
        }
        QTRY_VERIFY(!screen());
        QVERIFY(m_database->getWatchPosition(kCollapse, QStringLiteral("1"), QStringLiteral("2"))->position >= 600);

        QVERIFY(play(watchPage()));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->resumeAt().has_value(), kWait);
        // The saved place is at least 600 and resuming goes back 5 s, hence 595.
        QVERIFY(*controller()->resumeAt() >= 595);
        QTRY_VERIFY(item("resumeMessage")->isVisible());
        // 595 s is 9:55. The text is cut after "9:5" because playback went on before the save:
        // saved at 602, it resumes at 597 and reads 9:57.
        QVERIFY(item("resumeText")->property("text").toString().startsWith(QStringLiteral("Продолжаем с 9:5")));
        QTRY_VERIFY_WITH_TIMEOUT(eval(video + QStringLiteral(".currentTime")).toDouble() >= 595, kWait);
        key(Qt::Key_0);
        QTRY_VERIFY(!item("resumeMessage")->isVisible());
        // Not compared with exactly 0, since the film plays on while the test polls.
        QTRY_VERIFY_WITH_TIMEOUT(eval(video + QStringLiteral(".currentTime")).toDouble() < 30, kWait);

        // Near the end: the next episode is offered.
        eval(video + QStringLiteral(".currentTime = 1430, 1"));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->nextOfferActive(), kWait);
        QTRY_VERIFY(item("nextOffer")->isVisible());
        QVERIFY(item("nextOfferText")->property("text").toString().startsWith(QStringLiteral("Следующая серия через ")));
        key(Qt::Key_Escape);
        // Checked without polling: key() has already handled the events, so the offer must be gone
        // at once. The same Escape must not close the screen.
        QVERIFY(!controller()->nextOfferActive());
        QVERIFY(screen());
        // The film stopped at its end: back a little and on again.
        eval(video + QStringLiteral(".currentTime = 1430, ") + video + QStringLiteral(".play(), 1"));
        QTRY_VERIFY_WITH_TIMEOUT(controller()->nextOfferActive(), kWait);
        key(Qt::Key_Return);
        // The episode's address is nested in the watch address and encoded there, so "episode=3"
        // appears as "episode%3D3".
        QTRY_VERIFY(controller()->url().contains(QStringLiteral("episode%3D3")));
        QVERIFY(!controller()->nextOfferActive());
        for (int i = 0; i < 4 && screen(); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(200);
        }
        QTRY_VERIFY(!screen());
    }

    void withoutAddress()
    {
        // The route without an address part: the screen still opens, but shows a message as its
        // title and does not poll for the watched mark.
        m_router->push(QStringLiteral("/u"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() != nullptr, kWait);
        QCOMPARE(item("playerTitle")->property("text").toString(), QStringLiteral("Ссылка на видео не указана"));
        QVERIFY(!controller()->watchedPollRunning());
        // Keys are left to the screen's buttons: arrows reach them, Enter presses them.
        key(Qt::Key_F);
        QVERIFY(m_window->visibility() != QWindow::FullScreen);
        key(Qt::Key_Right);
        QTRY_VERIFY(item("backButton")->hasActiveFocus() || item("fullscreenButton")->hasActiveFocus());
        // The first arrow may land on either button, so up to three more presses move on to the
        // full screen button.
        for (int i = 0; i < 3 && !item("fullscreenButton")->hasActiveFocus(); ++i)
            key(Qt::Key_Right);
        QVERIFY(item("fullscreenButton")->hasActiveFocus());
        key(Qt::Key_Return);
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        // Two Escapes again: the first leaves full screen, the second the player.
        key(Qt::Key_Escape);
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!screen());
    }

    void cleanupTestCase()
    {
        // The window goes before the engine that its items and bindings depend on, and the service
        // stops last, when no page is left to ask it for anything.
        m_window.reset();
        m_engine.reset();
        m_demo.stop();
    }
};

int main(int argc, char **argv)
{
    // Each step may wait long on a loaded machine; the whole run stays under CTest's limit.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "840000");
    // Qt requires this call before the application object is created. The time limit set above is
    // in milliseconds and applies to each test function: 840000 is 14 minutes, or seven full kWait
    // periods. A value already in the environment is kept.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    // Created after the application and so destroyed before it, as its window and engine need the
    // application to exist.
    TestPlayerScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_player_screen.moc"
