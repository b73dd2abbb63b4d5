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
#include "demo_service_process.h"
#include "navigation/app_router.h"
#include "qml_harness.h"
#include "state/app_view_model.h"
#include "ui/screens/nativeplayer/live_player_controller.h"
#include "ui/save_file_bridge.h"
#include "ui/vyx_app.h"

#include <QDir>
#include <QFileInfo>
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
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    bool m_failed = false;
    int m_shot = 0;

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

    void key(int k)
    {
        QTest::keyClick(m_window, Qt::Key(k));
        QCoreApplication::processEvents();
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    /// Presses k until the focused item is called name.
    bool moveTo(int k, const QString &name, int max = 20)
    {
        for (int i = 0; i < max && !focusedIs(name); ++i) {
            key(k);
            QTest::qWait(30);
        }
        if (!focusedIs(name))
            qWarning().noquote() << "focus is on" << QmlHarness::describe(focused()) << "instead of" << name;
        return focusedIs(name);
    }
    bool waitFor(const std::function<bool()> &check, int ms = 10000) { return QTest::qWaitFor(check, ms); }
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
        const QString dir = qEnvironmentVariable("VYX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(400); // pictures and focus animations settle
        const QString file = QStringLiteral("%1/%2-%3%4.png")
                                 .arg(dir)
                                 .arg(++m_shot, 2, 10, QLatin1Char('0'))
                                 .arg(name, qEnvironmentVariable("VYX_SCREENSHOT_SUFFIX"));
        if (!m_window->grabWindow().save(file))
            qWarning().noquote() << "cannot write" << file;
    }

    QString rowKey() const
    {
        return focusedIs(QStringLiteral("urlRow")) ? focused()->parentItem()->property("key").toString() : QString();
    }
    static QQuickItem *webViewIn(QQuickItem *root)
    {
        if (!root)
            return nullptr;
        if (root->inherits("QQuickWebEngineView"))
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *hit = webViewIn(child))
                return hit;
        }
        return nullptr;
    }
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
        QQuickItem *parent = focused();
        key(Qt::Key_Return);
        const bool laidOut = waitFor([&] {
            QQuickItem *row = rowOf(sceneRoot(), child);
            return row && parent
                && row->mapToScene(QPointF(0, 0)).y() >= parent->mapToScene(QPointF(0, parent->height())).y() - 1;
        });
        if (!laidOut)
            return false;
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
        if (waitFor([&] { return findText(offer) != nullptr; }, 8000)) {
            key(Qt::Key_Escape);
            if (!waitFor([&] { return !findText(offer); }))
                return false;
        }
        return waitFor([&] { return focused() && focused()->isVisible(); });
    }

    /// Opens the drawer from wherever the top bar's menu button is reachable
    /// and picks the destination with that code.
    bool drawerTo(int code)
    {
        const QString item = QStringLiteral("drawerItem%1").arg(code);
        if (!find(QStringLiteral("menuButton"))) {
            qWarning() << "no menu button on" << location();
            return false;
        }
        if (!moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 12) && !moveTo(Qt::Key_Left, QStringLiteral("menuButton"), 8))
            return false;
        key(Qt::Key_Return);
        if (!waitFocus(QStringLiteral("drawerItem0")))
            return false;
        if (!moveTo(Qt::Key_Down, item, 14) && !moveTo(Qt::Key_Up, item, 14))
            return false;
        key(Qt::Key_Return);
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
                m_window->grabWindow().save(dir + QStringLiteral("/walk-failed%1.png")
                                                .arg(qEnvironmentVariable("VYX_SCREENSHOT_SUFFIX")));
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
        QVERIFY(waitFor([&] { return focused() && focused()->isVisible(); }));
        shot(QStringLiteral("home"));
    }

    void filmPageFromTheFirstTile()
    {
        key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard")));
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
        QCOMPARE(rowKey(), QStringLiteral("v/0"));
        QVERIFY(openRowTo(QStringLiteral("v/0/0")));
        QVERIFY(openRowTo(QStringLiteral("v/0/0/0")));
        shot(QStringLiteral("film-voices"));
    }

    void voicePlaysInThePlayer()
    {
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return screen() == QLatin1String("PlayerScreen"); }));
        QVERIFY(waitFor([&] { return find(QStringLiteral("PlayerScreen")) != nullptr; }));
        // The watch page loads in the embedded browser.
        QQuickItem *web = nullptr;
        QVERIFY(waitFor([&] { return (web = webViewIn(find(QStringLiteral("playerWebView")))) != nullptr; }));
        QVERIFY(waitFor([&] { return web->property("loadProgress").toInt() == 100; }, 30000));
        QCOMPARE(web->property("url").toUrl().toString(), router()->current().params.value(QStringLiteral("url")).toString());
        QTest::qWait(1000);
        shot(QStringLiteral("player"));
    }

    void backMarksTheEpisodeWatched()
    {
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/n")));
        QVERIFY(waitFor([&] {
            return focusedIs(QStringLiteral("urlRow"))
                && focused()->parentItem()->property("key").toString() == QLatin1String("v/0/0/0");
        }));
        // The episode row above carries the watched mark.
        key(Qt::Key_Up);
        QVERIFY(focusedIs(QStringLiteral("urlRow")));
        QVERIFY(findIn(focused()->parentItem(), QStringLiteral("watchedMark"), true));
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
        const int before = int(downloads->entries().size());
        key(Qt::Key_Return);
        // The save dialog opens on the suggested name in the downloads folder; Enter takes it.
        QVERIFY(waitFocus(QStringLiteral("saveFileName")));
        QVERIFY(focused()->property("text").toString().endsWith(QLatin1String(".mp4")));
        shot(QStringLiteral("film-save-dialog"));
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return int(downloads->entries().size()) > before; }, 15000));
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

    void downloadsScreenPlaysTheFile()
    {
        // The film page has no drawer: Back to the catalogue, then the menu.
        key(Qt::Key_Escape);
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(drawerTo(5));
        QVERIFY(waitLocation(QStringLiteral("/c")));
        QVERIFY(waitFor([&] { return find(QStringLiteral("action_watch")) != nullptr; }, 60000));
        shot(QStringLiteral("downloads"));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("action_watch"), 6) || moveTo(Qt::Key_Down, QStringLiteral("action_watch"), 6));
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
        QVERIFY(waitFor([&] { return find(QStringLiteral("signedInBlock")) != nullptr; }, 15000));
        QVERIFY(waitFor([&] { return app()->isPremiumUser(); }));
        QVERIFY(waitFor([&] { return focused() && focused()->isVisible(); }));
        shot(QStringLiteral("profile-signed-in"));
    }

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
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("searchButton"), 6) || moveTo(Qt::Key_Right, QStringLiteral("searchButton"), 6));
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
        key(Qt::Key_Return);
        QVERIFY(waitFor([&] { return player->channel() && player->channel()->id != firstChannel; }, 15000));
        QTest::qWait(500);
        shot(QStringLiteral("tv-next-channel"));
        // Back hides what is open, then leaves the player.
        for (int i = 0; i < 5 && screen() == QLatin1String("NativePlayerScreen"); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(300);
        }
        QVERIFY(waitLocation(QStringLiteral("/j")));
        QVERIFY(waitFocus(QStringLiteral("TvChannelCard")));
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
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("playlistButton"), 6) || moveTo(Qt::Key_Right, QStringLiteral("playlistButton"), 6));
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
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 12) || moveTo(Qt::Key_Left, QStringLiteral("menuButton"), 8));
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
        shot(QStringLiteral("update-ready"));
        for (int i = 0; i < 4 && location() != QLatin1String("/x"); ++i) {
            key(Qt::Key_Escape);
            QTest::qWait(400);
        }
        QVERIFY(waitLocation(QStringLiteral("/x")));
        QVERIFY(waitFor([&] { return focused() && focused()->isVisible(); }));
        shot(QStringLiteral("home-again"));
    }
};

int main(int argc, char *argv[])
{
    // The embedded browser is set up before the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestAppWalk test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_walk.moc"
