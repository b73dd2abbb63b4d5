// The whole client, composed as start-up composes it, against the demo
// service, walked with the remote's keys only: arrows, OK (Enter), Back
// (Escape). Each step checks where it landed (route, focused item, state
// read from the shared objects) and, with VYX_SCREENSHOT_DIR set, pictures
// it. The window size comes from VYX_WALK_SIZE ("1280x800", "600x900").
// Steps run in order; once one fails the rest are skipped.
#include "app/startup.h"
#include "await_task.h"
#include "core/app_config.h"
#include "data/downloads/movie_download_manager.h"
#include "data/update/update_signature.h"
#include "demo_service_process.h"
#include "navigation/app_router.h"
#include "navigation/screen_registry.h"
#include "qml_harness.h"
#include "state/app_view_model.h"
#include "ui/screens/nativeplayer/live_player_controller.h"
#include "ui/screens/player/player_controller.h"
#include "ui/screens/tvguide/tv_guide_controller.h"
#include "state/livetv/tv_reminders.h"
#include "ui/vyx_app.h"
#include "ui/save_file_bridge.h"
#include "ui/vyx_app.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

class TestAppWalk : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    DemoServiceProcess m_demo;
    // Owns the root window, so m_window dangles once the engine is deleted.
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    // Set by cleanup() after the first failed step and read by init(); it is not reset, so the
    // rest of the run is skipped.
    bool m_failed = false;
    // Counts only the pictures taken, so the file names sort in walking order.
    int m_shot = 0;

    // This and the next three accessors go through VyxApp::instance(), which is null until
    // start-up has run, so they are usable only from then on.
    AppRouter *router() const { return VyxApp::instance()->router(); }
    AppViewModel *app() const { return VyxApp::instance()->appViewModel(); }
    QString location() const { return router()->location(); }
    QString screen() const { return router()->current().screen; }

    QQuickItem *sceneRoot() const
    {
        QQuickItem *content = m_window->contentItem();
        return content->parentItem() ? content->parentItem() : content;
    }
    static QQuickItem *findIn(QQuickItem *root, const QString &name, bool visibleOnly)
    {
        if (!root || (visibleOnly && !root->isVisible()))
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *hit = findIn(child, name, visibleOnly))
                return hit;
        }
        return nullptr;
    }
    QQuickItem *find(const QString &name) const { return findIn(sceneRoot(), name, true); }
    QQuickItem *findText(const QString &text) const { return QmlHarness::findTextIn(sceneRoot(), text); }
    QQuickItem *focused() const { return m_window->activeFocusItem(); }
    /// A shown item has the focus: not a bare page or dialog root.
    bool showsFocus() const
    {
        QQuickItem *item = focused();
        return item && item->isVisible() && !item->property("focusTrap").toBool() && item->width() > 0;
    }
    /// The content requests the demo service answered since the log had mark bytes.
    QList<QByteArray> contentRequestsSince(qsizetype mark)
    {
        QList<QByteArray> out;
        for (const QByteArray &line : m_demo.log().mid(mark).split('\n')) {
            // Listings only: "content/" with its query, not a film's record ("content/<id>/").
            if (line.contains(" GET ") && (line.contains("/content/?") || line.contains("/content/ ")))
                out.append(line);
        }
        return out;
    }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    bool focusedIs(const QString &name) const { return focusedName() == name; }
    /// The focused item or one of its ancestors is called name.
    bool focusWithin(const QString &name) const
    {
        for (QQuickItem *item = focused(); item; item = item->parentItem()) {
            if (item->objectName() == name)
                return true;
        }
        return false;
    }

    // Sends press and release, then runs the pending events, so direct reactions are done on
    // return. Loading and animations are not, which is why callers follow up with one of the wait
    // helpers.
    void key(int k)
    {
        QTest::keyClick(m_window, Qt::Key(k));
        QCoreApplication::processEvents();
    }
    void type(const QString &text)
    {
        // The character travels as the event's text and the key code stays unknown, so Cyrillic
        // letters are typed the same way as Latin ones.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    /// Presses k until the focused item is called name.
    bool moveTo(int k, const QString &name, int max = 20)
    {
        // The focus is tested before each press, so nothing is sent when it is already there, and
        // max bounds the presses when the item cannot be reached. The short pause lets the focus
        // move before it is read again.
        for (int i = 0; i < max && !focusedIs(name); ++i) {
            key(k);
            QTest::qWait(30);
        }
        if (!focusedIs(name))
            qWarning().noquote() << "focus is on" << QmlHarness::describe(focused()) << "instead of" << name;
        // After a failure the focus stays where the last press left it. Callers that chain two
        // calls with || therefore start the second direction from there, not from the original
        // item.
        return focusedIs(name);
    }
    // Keeps the event loop running while it polls, and returns as soon as check holds; ms is only
    // the upper limit.
    bool waitFor(const std::function<bool()> &check, int ms = 10000) { return QTest::qWaitFor(check, ms); }
    // Unlike moveTo() this sends no keys: it waits for the application itself to place the focus.
    bool waitFocus(const QString &name, int ms = 10000)
    {
        if (waitFor([&] { return focusedIs(name); }, ms))
            return true;
        qWarning().noquote() << "focus is on" << QmlHarness::describe(focused()) << "instead of" << name;
        return false;
    }
    bool waitLocation(const QString &expected, int ms = 10000)
    {
        if (waitFor([&] { return location() == expected; }, ms))
            return true;
        qWarning().noquote() << "location is" << location() << "instead of" << expected;
        return false;
    }

    void shot(const QString &name)
    {
        // Without a directory the function returns before the pause below, so a step that needs
        // the scene to settle has to wait for itself and not count on shot().
        const QString dir = qEnvironmentVariable("VYX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(400); // pictures and focus animations settle
        // The counter is padded to two digits: the first picture of the walk, without a suffix,
        // becomes "01-home-update-offer.png" in the chosen directory.
        const QString file = QStringLiteral("%1/%2-%3%4.png")
                                 .arg(dir)
                                 .arg(++m_shot, 2, 10, QLatin1Char('0'))
                                 .arg(name, qEnvironmentVariable("VYX_SCREENSHOT_SUFFIX"));
        // A picture that cannot be written only warns; it does not fail the step.
        if (!m_window->grabWindow().save(file))
            qWarning().noquote() << "cannot write" << file;
    }

    // Every row of the watch links has the object name "urlRow"; what tells them apart is the key
    // on the row's parent. The result is empty when the focus is anywhere else, so comparing it
    // checks the focus and the row at once.
    QString rowKey() const
    {
        return focusedIs(QStringLiteral("urlRow")) ? focused()->parentItem()->property("key").toString() : QString();
    }
    static QQuickItem *webViewIn(QQuickItem *root)
    {
        if (!root)
            return nullptr;
        // Matched by class name through the meta-object, which needs no header for the class and
        // also accepts types derived from it.
        if (root->inherits("QQuickWebEngineView"))
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *hit = webViewIn(child))
                return hit;
        }
        return nullptr;
    }
    // Like findIn(), but picks a row by its parent's key, because a search for the shared name
    // would stop at the first row.
    static QQuickItem *rowOf(QQuickItem *root, const QString &key)
    {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->objectName() == QLatin1String("urlRow") && root->parentItem()
            && root->parentItem()->property("key").toString() == key)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *hit = rowOf(child, key))
                return hit;
        }
        return nullptr;
    }
    /// OK on the focused row of the watch links opens it; once its first
    /// child shows under it, Down reaches it.
    bool openRowTo(const QString &child)
    {
        // Taken before OK is pressed, as the position of the child row is measured against this
        // item.
        QQuickItem *parent = focused();
        key(Qt::Key_Return);
        // A row can exist before it has its final place, so its presence is not enough: its top
        // has to be at or below the bottom of the opened row, with one pixel of tolerance. For a
        // parent at y 200 and 48 high, the child is accepted from y 247 on.
        const bool laidOut = waitFor([&] {
            QQuickItem *row = rowOf(sceneRoot(), child);
            return row && parent
                && row->mapToScene(QPointF(0, 0)).y() >= parent->mapToScene(QPointF(0, parent->height())).y() - 1;
        });
        if (!laidOut)
            return false;
        // A single press: the child has to be the very next stop below its parent, otherwise the
        // result is false.
        key(Qt::Key_Down);
        if (rowKey() != child)
            qWarning().noquote() << "row" << rowKey() << "instead of" << child;
        return rowKey() == child;
    }

    /// Arrives on a new catalogue screen: it offers the demo's newer build
    /// once (each home screen checks when it is built); Back declines.
    bool arriveHome()
    {
        if (!waitLocation(QStringLiteral("/x")))
            return false;
        const QString offer = QStringLiteral("Доступно обновление!");
        // A missing offer is no failure: the wait then simply runs its full 8 seconds and the walk
        // goes on.
        if (waitFor([&] { return findText(offer) != nullptr; }, 8000)) {
            key(Qt::Key_Escape);
            if (!waitFor([&] { return !findText(offer); }))
                return false;
        }
        // The next arrow key needs a visible item to start from, so arriving includes having the
        // focus restored after the offer has closed.
        return waitFor([&] { return focused() && focused()->isVisible(); });
    }

    /// Opens the drawer from wherever the top bar's menu button is reachable
    /// and picks the destination with that code.
    bool drawerTo(int code)
    {
        // Codes may be negative: -1 gives "drawerItem-1".
        const QString item = QStringLiteral("drawerItem%1").arg(code);
        if (!find(QStringLiteral("menuButton"))) {
            qWarning() << "no menu button on" << location();
            return false;
        }
        // Up is tried first; if 12 presses do not reach the button, Left continues from wherever
        // they ended.
        if (!moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 12) && !moveTo(Qt::Key_Left, QStringLiteral("menuButton"), 8))
            return false;
        key(Qt::Key_Return);
        if (!waitFocus(QStringLiteral("drawerItem0")))
            return false;
        // The opened drawer starts on item 0 and the target may lie on either side of it, so Down
        // is tried first and Up afterwards.
        if (!moveTo(Qt::Key_Down, item, 14) && !moveTo(Qt::Key_Up, item, 14))
            return false;
        key(Qt::Key_Return);
        // True only says that the entry was pressed. Callers still have to wait for the location
        // they expect.
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QString error;
        QVERIFY2(m_demo.start(QStringLiteral("newer"), &error), qPrintable(error));
        qputenv("VYX_CONFIG", m_demo.configFile().toUtf8());
        AppConfig::set(AppConfig::load(m_demo.configFile()));
        // Everything the client writes stays in the throw-away home.
        const QByteArray home = m_home.path().toUtf8();
        qputenv("HOME", home);
        qputenv("LOCALAPPDATA", home + "/local");
        qputenv("USERPROFILE", home);
        qputenv("XDG_DATA_HOME", home + "/share");
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_CACHE_HOME", home + "/cache");

        m_engine = new QQmlApplicationEngine(this);
        QString failure;
        awaitTask(Startup::run(*m_engine, [&](const QString &why) { failure = why; }));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QTRY_VERIFY(m_window->isVisible());
        const QStringList size = qEnvironmentVariable("VYX_WALK_SIZE", QStringLiteral("1280x800")).split(QLatin1Char('x'));
        QCOMPARE(size.size(), 2);
        m_window->resize(size[0].toInt(), size[1].toInt());
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void init()
    {
        if (m_failed)
            QSKIP("an earlier step failed");
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            m_failed = true;
            qWarning().noquote() << "at" << location() << "focus on" << QmlHarness::describe(focused());
            const QString dir = qEnvironmentVariable("VYX_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                m_window->grabWindow().save(
                    dir + QStringLiteral("/walk-failed%1.png").arg(qEnvironmentVariable("VYX_SCREENSHOT_SUFFIX")));
        }
    }
    void cleanupTestCase()
    {
        delete m_engine;
        m_engine = nullptr;
        m_demo.stop();
    }

    void homeShowsTheCatalogue()
    {
        QVERIFY(waitFor([&] { return find(QStringLiteral("AppMovieCard")) != nullptr; }, 30000));
        QVERIFY(waitFor([&] { return app()->splashShown(); }));
        QCOMPARE(location(), QStringLiteral("/x"));
        // The demo offers a newer build; Back declines it for now.
        QVERIFY(waitFor([&] { return findText(QStringLiteral("Доступно обновление!")) != nullptr; }, 20000));
        shot(QStringLiteral("home-update-offer"));
        key(Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !findText(QStringLiteral("Доступно обновление!")); }));
        // The focus is back where it was on the fresh start: the first tile.
        QVERIFY(waitFocus(QStringLiteral("AppMovieCard")));
        QVERIFY(focused()->isVisible());
        shot(QStringLiteral("home"));
    }

    void filmPageFromTheFirstTile()
    {
        QVERIFY(focusedIs(QStringLiteral("AppMovieCard")));
        key(Qt::Key_Return);
        QVERIFY(waitLocation(QStringLiteral("/n")));
        QVERIFY(waitFocus(QStringLiteral("tab0"), 20000));
        shot(QStringLiteral("film"));
    }

    void videoTabDownToAVoice()
    {
        // The tab is enabled once the watch links have arrived.
        QVERIFY(waitFor([&] { return find(QStringLiteral("tab1")) && find(QStringLiteral("tab1"))->isEnabled(); }, 20000));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("tab1"), 3));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return find(QStringLiteral("videoList")) != nullptr; }));
        // Season, episode, voice.
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("urlRow"), 3));
        // Each level adds an index to the key: "v/0" is the first season, "v/0/0" its first
        // episode and "v/0/0/0" that episode's first voice.
        QCOMPARE(rowKey(), QStringLiteral("v/0"));
        QVERIFY(openRowTo(QStringLiteral("v/0/0")));
        // Leaves the focus on the voice row, where the next step presses OK.
        QVERIFY(openRowTo(QStringLiteral("v/0/0/0")));
        shot(QStringLiteral("film-voices"));
    }

    void voicePlaysInThePlayer()
    {
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return screen() == QLatin1String("PlayerScreen"); }));
        // The route changes first and the screen's item may appear later, so both are awaited.
        QVERIFY(waitFor([&] { return find(QStringLiteral("PlayerScreen")) != nullptr; }));
        // The watch page loads in the embedded browser.
        QQuickItem *web = nullptr;
        // The assignment inside the check keeps the view for the lines below. While the screen has
        // no "playerWebView" yet, find() gives null and webViewIn() passes it on.
        QVERIFY(waitFor([&] { return (web = webViewIn(find(QStringLiteral("playerWebView")))) != nullptr; }));
        QVERIFY(waitFor([&] { return web->property("loadProgress").toInt() == 100; }, 30000));
        // Full progress alone could belong to another page; the address has to be the one the
        // route was opened with.
        QCOMPARE(web->property("url").toUrl().toString(), router()->current().params.value(QStringLiteral("url")).toString());
        QTest::qWait(1000);
        shot(QStringLiteral("player"));
    }

    PlayerController *filmPlayer() const
    {
        QQuickItem *screen = find(QStringLiteral("PlayerScreen"));
        return screen ? qobject_cast<PlayerController *>(screen->property("controller").value<QObject *>()) : nullptr;
    }

    void playerSavesThePosition()
    {
        PlayerController *player = filmPlayer();
        QVERIFY(player);
        // Saved every 10 s of playing.
        QVERIFY(waitFor([&] { return player->lastSaved() && player->lastSaved()->position >= 10; }, 40000));
    }

    void backMarksTheEpisodeWatched()
    {
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/n")));
        // Any row has the name "urlRow", so the key is compared too: Back has to return to the
        // very voice that was played.
        QVERIFY(waitFor([&] {
            return focusedIs(QStringLiteral("urlRow"))
                && focused()->parentItem()->property("key").toString() == QLatin1String("v/0/0/0");
        }));
        // The episode row above carries the watched mark.
        key(Qt::Key_Up);
        QVERIFY(focusedIs(QStringLiteral("urlRow")));
        // Searched from the row's parent and among visible items only, so a mark that exists but
        // is hidden does not count.
        QVERIFY(findIn(focused()->parentItem(), QStringLiteral("watchedMark"), true));
        // Returns to the voice row, from which the next step counts its own Down.
        key(Qt::Key_Down);
        shot(QStringLiteral("film-watched"));
    }

    void downloadAVoice()
    {
        // "Выбрать в процессе" leaves the voice to the player; the next row is a voice of its own.
        key(Qt::Key_Down);
        QCOMPARE(rowKey(), QStringLiteral("v/0/0/1"));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("downloadButton"), 2));
        MovieDownloadManager *downloads = VyxApp::instance()->downloadManager();
        // Counted before the dialog opens, so that growth can only come from this download.
        const int before = int(downloads->entries().size());
        key(Qt::Key_Return);
        // The save dialog opens on the suggested name in the downloads folder; Enter takes it.
        QVERIFY(waitFocus(QStringLiteral("saveFileName")));
        QVERIFY(focused()->property("text").toString().endsWith(QLatin1String(".mp4")));
        shot(QStringLiteral("film-save-dialog"));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return int(downloads->entries().size()) > before; }, 15000));
        // Also shows that the redirected home took effect: the suggested folder lies inside the
        // temporary directory. The new entry is expected at the front of the list.
        QVERIFY(downloads->entries().first().savePath.startsWith(m_home.path()));
        // Focus is back on the row's download control.
        QVERIFY(waitFocus(QStringLiteral("downloadButton")));
    }

    void downloadASeason()
    {
        // From the voice's download control back up to the season row, whose
        // own control asks for the voice and the folder.
        QVERIFY(moveTo(Qt::Key_Left, QStringLiteral("urlRow"), 2));
        for (int i = 0; i < 6 && rowKey() != QLatin1String("v/0"); ++i)
            key(Qt::Key_Up);
        QCOMPARE(rowKey(), QStringLiteral("v/0"));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("seasonDownloadButton"), 2));
        MovieDownloadManager *downloads = VyxApp::instance()->downloadManager();
        const int before = int(downloads->entries().size());
        key(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("seasonVoice0")));
        QVERIFY(find(QStringLiteral("seasonFolder"))->property("text").toString().contains(QStringLiteral("Сезон")));
        shot(QStringLiteral("film-season-dialog"));
        key(Qt::Key_Return);
        // Every other episode of the season in that voice joins the list, in one folder.
        QVERIFY(waitFor([&] { return int(downloads->entries().size()) > before; }, 15000));
        const QString folder = QFileInfo(downloads->entries().first().savePath).absolutePath();
        QVERIFY(folder.startsWith(m_home.path()));
        QVERIFY(folder.endsWith(QStringLiteral("Сезон ") + downloads->entries().first().season.value_or(QString())));
        for (int i = 0; i < int(downloads->entries().size()) - before; ++i)
            QCOMPARE(QFileInfo(downloads->entries().at(i).savePath).absolutePath(), folder);
        QVERIFY(waitFocus(QStringLiteral("seasonDownloadButton")));
    }

    void continueRowResumesThePlace()
    {
        // From the film page back to the catalogue.
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(waitFor([&] { return find(QStringLiteral("continueCard")) != nullptr; }, 15000));
        QVERIFY(findText(QStringLiteral("Продолжить просмотр")));
        QVERIFY(findText(QStringLiteral("С1 Э1")));
        // The row sits above the grid: Up from the tiles, Down from the tabs.
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("continueCard"), 6) || moveTo(Qt::Key_Down, QStringLiteral("continueCard"), 6));
        shot(QStringLiteral("home-continue-row"));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return screen() == QLatin1String("PlayerScreen"); }));
        PlayerController *player = nullptr;
        QVERIFY(waitFor([&] { return (player = filmPlayer()) != nullptr; }));
        QVERIFY(waitFor([&] { return player->resumeAt().has_value(); }, 30000));
        const double resumeAt = *player->resumeAt();
        QVERIFY(resumeAt >= 5);
        QVERIFY(waitFor([&] { return findText(player->resumeMessage()) != nullptr; }));
        QVERIFY(player->resumeMessage().startsWith(QStringLiteral("Продолжаем с ")));
        shot(QStringLiteral("player-resume"));
        // The page lands after the saved place, not at its beginning.
        QVERIFY(waitFor([&] { return player->playback() && player->playback()->position >= resumeAt; }, 30000));
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/x")));
    }

    void downloadsScreenPlaysTheFile()
    {
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(drawerTo(5));
        QVERIFY(waitLocation(QStringLiteral("/c")));
        QVERIFY(waitFor([&] { return find(QStringLiteral("action_watch")) != nullptr; }, 60000));
        shot(QStringLiteral("downloads"));
        // The row's actions stand in a column at its right: open, then watch.
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("action_open"), 6));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("action_watch"), 3));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return screen() == QLatin1String("PlayerScreen"); }));
        QTest::qWait(1000);
        shot(QStringLiteral("downloads-playing"));
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/c")));
    }

    // The live channels are an account's: sign in first.
    void signInOnTheProfile()
    {
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(drawerTo(1));
        QVERIFY(waitLocation(QStringLiteral("/s")));
        QVERIFY(waitFocus(QStringLiteral("loginButton")));
        shot(QStringLiteral("profile"));
        key(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("dialogField")));
        type(QStringLiteral("vyxprem7demo2user4key9a1"));
        key(Qt::Key_Return);
        // The sign-in is checked twice, on the screen and in the shared state, because the later
        // screens depend on the latter.
        QVERIFY(waitFor([&] { return find(QStringLiteral("signedInBlock")) != nullptr; }, 15000));
        QVERIFY(waitFor([&] { return app()->isPremiumUser(); }));
        QVERIFY(waitFor([&] { return focused() && focused()->isVisible(); }));
        shot(QStringLiteral("profile-signed-in"));
    }

    // Qt Test takes only slots without a return value as steps, so this helper is not run as one
    // although it stands among them. It gives null while the player screen is not shown or has no
    // controller yet.
    LivePlayerController *livePlayer() const
    {
        QQuickItem *screen = find(QStringLiteral("NativePlayerScreen"));
        return screen ? qobject_cast<LivePlayerController *>(screen->property("controller").value<QObject *>()) : nullptr;
    }

    void liveTvSearchGuideAndNextChannel()
    {
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(drawerTo(-1));
        QVERIFY(waitLocation(QStringLiteral("/j")));
        QVERIFY(waitFor([&] { return find(QStringLiteral("TvChannelCard")) != nullptr; }, 20000));
        shot(QStringLiteral("tv-channels"));

        // Search, then open the one channel found.
        // The screen opens on the first card; the search button ends the top row.
        QVERIFY(waitFocus(QStringLiteral("TvChannelCard")));
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 2));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("searchButton"), 12));
        key(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("queryField")));
        type(QStringLiteral("первый"));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return find(QStringLiteral("searchChip")) != nullptr; }));
        QVERIFY(waitFocus(QStringLiteral("searchButton")));
        shot(QStringLiteral("tv-search"));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("TvChannelCard"), 6));
        QCOMPARE(focused()->property("name").toString(), QStringLiteral("Первый демо"));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return livePlayer() != nullptr; }, 15000));
        LivePlayerController *player = livePlayer();
        const qint64 firstChannel = player->channel()->id;

        // The guide opens by itself; OK reaches the controls, Right the guide rows.
        QVERIFY(waitFor([&] { return player->guideOpen() && player->_programs().size() > 3; }, 20000));
        QVERIFY(waitFor([&] { return player->refreshTimerRunning(); }, 20000));
        key(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("playPauseButton")));
        shot(QStringLiteral("tv-player"));
        for (int i = 0; i < 10 && !focusedName().startsWith(QLatin1String("guideRow")); ++i)
            key(Qt::Key_Right);
        QVERIFY(focusedName().startsWith(QLatin1String("guideRow")));
        // A past programme: the row above the one watched.
        const int selected = player->_selectedProgramIndex();
        QVERIFY(selected >= 1);
        const QString past = QStringLiteral("guideRow%1").arg(selected - 1);
        const int landed = focusedName().mid(8).toInt();
        QVERIFY(moveTo(landed > selected - 1 ? Qt::Key_Up : Qt::Key_Down, past, 40));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return player->offsetSeconds() < 0; }));
        shot(QStringLiteral("tv-past-programme"));
        // K goes live.
        key(Qt::Key_K);
        QCOMPARE(player->offsetSeconds(), qint64(0));
        QCOMPARE(player->statusText(), QStringLiteral("Онлайн"));

        // Back folds the guide; the next-channel button switches channels.
        key(Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !player->guideOpen(); }));
        // The controls take the width the guide leaves once it has folded away.
        QVERIFY(waitFor([&] { return find(QStringLiteral("guideList")) == nullptr; }));
        QTest::qWait(300);
        // Back once more hides the controls; OK brings them back on play/pause.
        if (player->controlsVisible())
            key(Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !player->controlsVisible(); }));
        key(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("playPauseButton")));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("nextChannelButton"), 1));
        // The next one is offline: the overlay says so and the picture stays.
        key(Qt::Key_Return);
        QCOMPARE(player->channel()->id, firstChannel);
        QCOMPARE(player->refused(), QStringLiteral("Данный канал временно недоступен"));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return player->channel() && player->channel()->id != firstChannel; }, 15000));
        const qint64 secondChannel = player->channel()->id;
        QTest::qWait(500);
        shot(QStringLiteral("tv-next-channel"));

        // Zapping over the picture: a typed number, the overlay at once, 0 back and forth.
        key(Qt::Key_1);
        QCOMPARE(player->numberEntry(), QStringLiteral("1"));
        key(Qt::Key_Return);
        QCOMPARE(player->channel()->id, firstChannel);
        QQuickItem *overlay = find(QStringLiteral("switchOverlay"));
        QVERIFY(overlay && overlay->isVisible());
        shot(QStringLiteral("tv-zap-number"));
        key(Qt::Key_0);
        QCOMPARE(player->channel()->id, secondChannel);
        // PageUp past a channel whose address cannot be built.
        key(Qt::Key_PageUp);
        QCOMPARE(player->refused(), QStringLiteral("Не удалось собрать ссылку на канал"));
        QCOMPARE(player->channel()->id, secondChannel);
        key(Qt::Key_PageUp);
        QVERIFY(player->refused().isEmpty());
        QVERIFY(player->channel()->id != secondChannel);
        // The programme from its start on the one timeline, then live again.
        QVERIFY(waitFor([&] { return !player->timeline().isEmpty(); }, 20000));
        key(Qt::Key_Home);
        QVERIFY(player->offsetSeconds() < 0);
        QVERIFY(waitFor([&] { return find(QStringLiteral("scrubber")) && find(QStringLiteral("scrubber"))->isVisible(); }));
        shot(QStringLiteral("tv-start-over"));
        key(Qt::Key_End);
        QCOMPARE(player->offsetSeconds(), qint64(0));
        // Back hides what is open, then leaves the player.
        for (int i = 0; i < 5 && screen() == QLatin1String("NativePlayerScreen"); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(300);
        }
        QVERIFY(waitLocation(QStringLiteral("/j")));
        QVERIFY(waitFocus(QStringLiteral("TvChannelCard")));
    }

    // G on the channel list: the guide grid, a past programme plays from its
    // start in the live player, and Back comes back through the grid.
    void liveTvGuideGridPastProgrammePlays()
    {
        QVERIFY(waitLocation(QStringLiteral("/j")));
        key(Qt::Key_G);
        QVERIFY(waitFor([&] { return location().startsWith(QLatin1String("/j/g")); }));
        QQuickItem *grid = nullptr;
        QVERIFY(waitFor([&] { return (grid = find(QStringLiteral("TvGuideScreen"))) != nullptr; }));
        auto *guide = qobject_cast<TvGuideController *>(grid->property("controller").value<QObject *>());
        QVERIFY(guide);
        QVERIFY(waitFor([&] { return guide->focusedProgramme().has_value(); }, 20000));
        QVERIFY(waitFocus(QStringLiteral("guideGrid")));
        QCOMPARE(guide->focusedChannelId(), qint64(101));
        for (int i = 0; i < 4 && guide->focusedProgramme()->state != TvGuideCell::State::Past; ++i)
            key(Qt::Key_Left);
        QVERIFY(guide->focusedProgramme()->catchup);
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return livePlayer() != nullptr; }, 15000));
        LivePlayerController *player = livePlayer();
        QVERIFY(waitFor([&] { return player->offsetSeconds() < 0 && player->viewUrl().contains(QStringLiteral("utc=")); }));
        QTest::qWait(500);
        for (int i = 0; i < 5 && screen() == QLatin1String("NativePlayerScreen"); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(300);
        }
        QVERIFY(waitFor([&] { return location().startsWith(QLatin1String("/j/g")); }));
        QVERIFY(waitFocus(QStringLiteral("guideGrid")));
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/j")));
        QVERIFY(waitFor([&] {
            return focusedIs(QStringLiteral("TvChannelCard"))
                && focused()->property("name").toString() == QStringLiteral("Первый демо");
        }));

        // A reminder due now: its notice answers Enter over the screen and switches to the channel.
        TvReminders *reminders = VyxApp::instance()->reminders();
        QVERIFY(reminders);
        const qint64 start = QDateTime::currentSecsSinceEpoch() + 30;
        reminders->add(TvReminder{101, QStringLiteral("Первый демо"), QStringLiteral("Проверка"), start, start + 600});
        reminders->check();
        QVERIFY(waitFor([&] { return find(QStringLiteral("reminderNotice")) != nullptr; }));
        QCOMPARE(reminders->noticeFocus(), 0);
        key(Qt::Key_Return);
        QVERIFY(!reminders->noticeVisible());
        QVERIFY(waitFor([&] { return livePlayer() != nullptr && livePlayer()->channel(); }, 15000));
        QCOMPARE(livePlayer()->channel()->id, qint64(101));
        reminders->remove(101, start);
        for (int i = 0; i < 5 && screen() == QLatin1String("NativePlayerScreen"); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(300);
        }
        QVERIFY(waitLocation(QStringLiteral("/j")));
    }

    void personalLists()
    {
        // The channels are a top-level section: the drawer leads back to the catalogue.
        QVERIFY(drawerTo(0));
        QVERIFY(arriveHome());
        const struct {
            int code;
            const char *location;
            const char *picture;
        } lists[] = {{3, "/g", "subscriptions"}, {4, "/z", "favorites"}, {2, "/i", "history"}};
        for (const auto &list : lists) {
            QVERIFY(drawerTo(list.code));
            QVERIFY(waitLocation(QString::fromLatin1(list.location)));
            QTest::qWait(500);
            shot(QString::fromLatin1(list.picture));
            QVERIFY(waitFor([&] { return focused() && focused()->isVisible(); }));
            if (list.code != 2) {
                key(Qt::Key_Escape);
                QVERIFY(waitLocation(QStringLiteral("/x")));
            }
        }
        // The film watched earlier is in the history; the playlist is one step away.
        QVERIFY(waitFor([&] { return find(QStringLiteral("AppMovieCard")) != nullptr; }));
        QVERIFY(findText(QStringLiteral("Северный сигнал")));
        // The history opens on its playlist button.
        QVERIFY(waitFocus(QStringLiteral("playlistButton")));
        key(Qt::Key_Return);
        QVERIFY(waitLocation(QStringLiteral("/d")));
        QTest::qWait(500);
        shot(QStringLiteral("playlist"));
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/i")));
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/x")));
    }

    void collectionFilmCastFilm()
    {
        QVERIFY(drawerTo(-2));
        QVERIFY(waitLocation(QStringLiteral("/p")));
        QVERIFY(waitFor([&] { return find(QStringLiteral("CollectionCard")) != nullptr; }, 15000));
        shot(QStringLiteral("collections"));
        // Back closes the drawer and the focus returns to the menu button.
        // The menu button starts the row above the cards.
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 12));
        key(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("drawerItem0")));
        shot(QStringLiteral("collections-drawer"));
        key(Qt::Key_Escape);
        QVERIFY(waitFocus(QStringLiteral("menuButton")));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("CollectionCard"), 6));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return screen() == QLatin1String("CollectionScreen"); }));
        QVERIFY(waitFor([&] { return find(QStringLiteral("AppMovieCard")) != nullptr; }, 15000));
        shot(QStringLiteral("collection"));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard"), 6));
        key(Qt::Key_Return);
        QVERIFY(waitLocation(QStringLiteral("/n")));
        QVERIFY(waitFocus(QStringLiteral("tab0"), 20000));
        // The synopsis lists the cast; a person opens their page.
        QVERIFY(waitFor([&] { return find(QStringLiteral("personCard")) != nullptr; }, 15000));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("personCard"), 30));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return screen() == QLatin1String("CastScreen"); }));
        QVERIFY(waitFor([&] { return find(QStringLiteral("AppMovieCard")) != nullptr; }, 15000));
        shot(QStringLiteral("cast"));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard"), 10));
        key(Qt::Key_Return);
        QVERIFY(waitLocation(QStringLiteral("/n")));
        QVERIFY(waitFocus(QStringLiteral("tab0"), 20000));
        // Back through the cast, the film and the collection to the collections.
        for (int i = 0; i < 6 && location() != QLatin1String("/p"); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(400);
        }
        QVERIFY(waitLocation(QStringLiteral("/p")));
        QVERIFY(waitFocus(QStringLiteral("CollectionCard")));
        QVERIFY(drawerTo(0));
        QVERIFY(arriveHome());
    }

    void aboutChecksAndTheUpdateDownloads()
    {
        QVERIFY(drawerTo(10));
        QVERIFY(waitLocation(QStringLiteral("/v")));
        QVERIFY(waitFocus(QStringLiteral("checkButton")));
        shot(QStringLiteral("about"));
        key(Qt::Key_Return);
        // The demo has a newer build: its offer leads to the update screen.
        QVERIFY(waitFor([&] { return findText(QStringLiteral("Доступно обновление!")) != nullptr; }, 15000));
        for (int i = 0; i < 4 && !(focused() && focused()->property("text").toString() == QLatin1String("Установить")); ++i)
            key(Qt::Key_Right);
        QCOMPARE(focused()->property("text").toString(), QStringLiteral("Установить"));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return screen() == QLatin1String("UpdateScreen"); }));
        QVERIFY(waitFor([&] { return find(QStringLiteral("installButton")) != nullptr; }, 60000));
        // Accepted because the demo build is signed with the key the client trusts.
        QVERIFY(UpdateSignature::trustedKey().configured && !UpdateSignature::trustedKey().raw.isEmpty());
        QQuickItem *update = find(QStringLiteral("UpdateScreen"));
        QVERIFY(update);
        const QString installer = update->property("viewModel").value<QObject *>()->property("filePath").toString();
        QVERIFY(UpdateSignature::readDetached(installer).has_value());
        shot(QStringLiteral("update-ready"));
        for (int i = 0; i < 4 && location() != QLatin1String("/x"); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(400);
        }
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(waitFor([&] { return focused() && focused()->isVisible(); }));
        shot(QStringLiteral("home-again"));
    }

    // A filter switched on the profile screen reaches the home screen that
    // lives under it: its next request carries it and the chip stays away.
    void filterChangedOnTheProfile()
    {
        QVERIFY(drawerTo(1));
        QVERIFY(waitLocation(QStringLiteral("/s")));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("hideTelesyncSwitch"), 40));
        QVERIFY(!VyxApp::instance()->preferences()->hideTelesync());
        const qsizetype mark = m_demo.log().size();
        key(Qt::Key_Space);
        QVERIFY(VyxApp::instance()->preferences()->hideTelesync());
        shot(QStringLiteral("profile-hide-ts"));
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/x")));
        // First pages only: on a slow machine the grid may already ask for
        // the next page before a poll sees the first.
        const auto firstPages = [&] {
            QList<QByteArray> out;
            for (const QByteArray &line : contentRequestsSince(mark))
                if (!line.contains("page="))
                    out.append(line);
            return out;
        };
        QVERIFY(waitFor([&] { return !firstPages().isEmpty(); }, 20000));
        QVERIFY2(firstPages().first().contains("exclude_quality=TS"), firstPages().first().constData());
        QVERIFY(waitFor([&] { return find(QStringLiteral("AppMovieCard")) != nullptr; }));
        QCOMPARE(firstPages().size(), 1); // reloaded once
        QVERIFY(!find(QStringLiteral("filterChip")));
        QVERIFY(waitFor([&] { return focused() && focused()->isVisible(); }));
    }

    // The saved filter outlives the run: the client started again on the
    // same data asks its very first listing with it.
    void savedFilterAcrossARestart()
    {
        awaitTask(VyxApp::instance()->preferences()->flush());
        const qsizetype mark = m_demo.log().size();
        QProcess client;
        // The same throw-away home and configuration (inherited), no window system.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(VYX_BINARY_DIR "/src/app/vyx"), {});
        QVERIFY(client.waitForStarted());
        const bool asked = waitFor([&] { return !contentRequestsSince(mark).isEmpty(); }, 60000);
        client.kill();
        client.waitForFinished();
        QVERIFY(asked);
        QVERIFY2(contentRequestsSince(mark).first().contains("exclude_quality=TS"),
                 contentRequestsSince(mark).first().constData());
    }

    // The kit's rule, for every screen of the registry and every shared
    // dialog: opening and closing leave the focus on a shown item.
    void everyScreenAndDialogShowsItsFocus()
    {
        // Where each screen opens; a screen added to the registry needs a line.
        const QHash<QString, QString> locations{
            {"HomeScreen", "/x"},          {"FavoritesScreen", "/z"},    {"HistoryScreen", "/i"},        {"PlaylistScreen", "/d"},
            {"SubscriptionsScreen", "/g"}, {"CollectionsScreen", "/p"},  {"CollectionScreen", "/p/c/1"}, {"CastScreen", "/p/1"},
            {"ProfileScreen", "/s"},       {"DownloadsScreen", "/c"},    {"UpdateScreen", "/b"},         {"AboutScreen", "/v"},
            {"TvChannelsScreen", "/j"},    {"NativePlayerScreen", "/k"}, {"PlayerScreen", "/u"},         {"DetailsScreen", "/n"},
            {"TvGuideScreen", "/j/g"}};
        // In the players Back first steps out of their own layers (full screen, controls):
        // they are closed by the router.
        const QSet<QString> closedByRouter{"NativePlayerScreen", "PlayerScreen"};
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(waitFor([&] { return showsFocus(); }));
        for (const QString &name : ScreenRegistry::screens()) {
            QVERIFY2(locations.contains(name), qPrintable(name + " has no location here"));
            QQuickItem *before = focused();
            if (name == QLatin1String("DetailsScreen"))
                router()->openMovie(app()->selectedMovie().value_or(MovieDto{}));
            else
                router()->push(locations.value(name));
            QVERIFY(waitFor([&] { return screen() == name; }));
            QVERIFY2(waitFor([&] { return showsFocus() && focusWithin(name); }),
                     qPrintable(name + ": focus on " + QmlHarness::describe(focused())));
            if (closedByRouter.contains(name))
                router()->back();
            else
                key(Qt::Key_Escape);
            QVERIFY2(waitFor([&] { return screen() == QLatin1String("HomeScreen"); }), qPrintable(name + " did not close"));
            QVERIFY2(waitFor([&] { return focused() == before && showsFocus(); }),
                     qPrintable(name + " closed, focus on " + QmlHarness::describe(focused())));
        }

        QQuickItem *dialogHost = nullptr;
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            if (QByteArray(item->metaObject()->className()).startsWith("AppDialogHost"))
                dialogHost = item;
            for (QQuickItem *child : item->childItems())
                if (!dialogHost)
                    look(child);
        };
        look(sceneRoot());
        QVERIFY(dialogHost);
        QQuickItem *before = focused();
        for (const char *method : {"showAppMessageDialog", "showSuggestLoginDialog", "showUpdateDialog"}) {
            const QByteArray m(method);
            if (m == "showAppMessageDialog")
                QMetaObject::invokeMethod(dialogHost, method, Q_ARG(QVariant, QStringLiteral("Сообщение")),
                                          Q_ARG(QVariant, QVariant()));
            else if (m == "showSuggestLoginDialog")
                QMetaObject::invokeMethod(dialogHost, method, Q_ARG(QVariant, QVariant()));
            else
                QMetaObject::invokeMethod(dialogHost, method, Q_ARG(QVariant, QString()), Q_ARG(QVariant, QVariant()),
                                          Q_ARG(QVariant, QVariant()));
            QVERIFY2(waitFor([&] { return dialogHost->property("openDialogs").toInt() == 1; }), method);
            QVERIFY2(waitFor([&] { return showsFocus() && !focusWithin(QStringLiteral("HomeScreen")); }),
                     qPrintable(m + ": focus on " + QmlHarness::describe(focused())));
            key(Qt::Key_Escape);
            QVERIFY2(waitFor([&] { return dialogHost->property("openDialogs").toInt() == 0; }), method);
            QVERIFY2(waitFor([&] { return focused() == before && showsFocus(); }),
                     qPrintable(m + " closed, focus on " + QmlHarness::describe(focused())));
        }
    }
};

int main(int argc, char *argv[])
{
    // The embedded browser is set up before the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    // Declared after the application object and so destroyed before it. The temporary home is
    // removed along with the test, so pictures meant to be kept need a directory outside it.
    TestAppWalk test;
    // The result is the number of failed steps, so the process ends with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_walk.moc"
