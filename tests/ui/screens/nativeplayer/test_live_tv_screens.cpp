// The channel list and the live player in the real shell, offscreen and
// driven with the keyboard only, against the demo service; and the demo's
// live and catch-up streams playing in the player's browser view.
#include "await_task.h"
#include "demo_service_process.h"
#include "qml_harness.h"

#include "core/app_config.h"
#include "data/db/app_database.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "player/browser/browser_environment.h"
#include "player/desktop_player_handle.h"
#include "player/desktop_webview_shared.h"
#include "state/app_view_model.h"
#include "ui/screens/nativeplayer/live_player_controller.h"
#include "ui/screens/tvchannels/tv_channels_view_model.h"
#include "ui/screens/tvguide/tv_guide_controller.h"
#include "state/livetv/tv_reminders.h"

#include <QSignalSpy>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)
// The walk starts on the home screen.
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HomePlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_TvchannelsPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_NativeplayerPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_TvguidePlugin)

namespace {
// Generous: Chromium shares two loaded cores with other builds.
constexpr int kWait = 120000;
const QString kPremiumKey = QStringLiteral("vyxprem7demo2user4key9a1");

const QByteArray kShell =
    "\nimport QtQuick\nimport QtQuick.Controls\nimport Vyx\nApplicationWindow {\n    id: win\n    width: 1280; height: 800; "
    "visible: true\n    property var router\n    property var repository\n    property var appViewModel\n    property var "
    "preferences\n    property var reminders\n    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n    "
    "AppShell {\n        objectName: \"shell\"\n        anchors.fill: parent\n        router: win.router; repository: "
    "win.repository\n        appViewModel: win.appViewModel; preferences: win.preferences\n        reminders: win.reminders\n    "
    "}\n}\n";

// Each character goes out as a press and release carrying only its text, with Key_unknown as the
// key code. That is enough for a text field and lets Cyrillic letters through without a matching
// Qt key.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Accepts null, so a failure message can be built even when nothing has the focus.
QString describe(QQuickItem *item)
{
    return item ? QStringLiteral("%1 (%2)").arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()))
                : QStringLiteral("nothing");
}
} // namespace

class TestLiveTvScreens : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    DemoServiceProcess m_demo;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<MainRepository> repository;
    std::unique_ptr<AppViewModel> appViewModel;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<TvReminders> reminders;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QmlHarness> h;

    bool startShell()
    {
        prefs =
            awaitTask(Preferences::open(m_dir.filePath(QStringLiteral("settings.json")), std::make_unique<MemorySecretStore>()));
        prefs->setUserKey(kPremiumKey);
        database = AppDatabase::openFile(m_dir.filePath(QStringLiteral("storage105_6")));
        repository = std::make_unique<MainRepository>(*database, *prefs);
        appViewModel = std::make_unique<AppViewModel>(*prefs, *repository);
        router = createAppRouter(appViewModel.get());
        reminders = std::make_unique<TvReminders>(*database);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        h = std::make_unique<QmlHarness>(*engine);
        const QVariantMap shared{{"router", QVariant::fromValue<QObject *>(router.get())},
                                 {"repository", QVariant::fromValue<QObject *>(repository.get())},
                                 {"appViewModel", QVariant::fromValue<QObject *>(appViewModel.get())},
                                 {"preferences", QVariant::fromValue<QObject *>(prefs.get())},
                                 {"reminders", QVariant::fromValue<QObject *>(reminders.get())}};
        return h->load(kShell, shared) != nullptr;
    }
    // The demo's channel 101 as the channel list hands it over, and its live address.
    static TvChannel firstDemo()
    {
        TvChannel channel;
        channel.id = 101;
        channel.name = QStringLiteral("Первый демо");
        channel.url = QStringLiteral("https://{server}/play/101/{tv_token}/{user_token}/video.m3u8");
        channel.online = QStringLiteral("true");
        channel.timeshift = true;
        return channel;
    }
    QString firstDemoLive() const
    {
        return m_demo.url(QStringLiteral("127.0.0.1"),
                          QStringLiteral("/play/101/tvprem4101/") + kPremiumKey + QStringLiteral("/video.m3u8"));
    }
    QString focusedName() const { return h->focused() ? h->focused()->objectName() : QString(); }
    bool moveTo(int key, const std::function<bool(QQuickItem *)> &match, int max = 20)
    {
        for (int i = 0; i < max; ++i) {
            if (h->focused() && match(h->focused()))
                return true;
            h->key(key);
        }
        const bool ok = h->focused() && match(h->focused());
        if (!ok)
            qWarning().noquote() << "focus is on" << describe(h->focused());
        return ok;
    }
    bool moveTo(int key, const QString &name, int max = 20)
    {
        return moveTo(
            key, [name](QQuickItem *i) { return i->objectName() == name; }, max);
    }
    bool moveToCard(int key, const QString &channelName, int max = 20)
    {
        return moveTo(
            key,
            [channelName](QQuickItem *i) {
                return i->objectName() == QLatin1String("TvChannelCard") && i->property("name").toString() == channelName;
            },
            max);
    }
    LivePlayerController *player() const
    {
        QQuickItem *screen = h->findAnywhere(QStringLiteral("NativePlayerScreen"));
        return screen ? qobject_cast<LivePlayerController *>(screen->property("controller").value<QObject *>()) : nullptr;
    }
    DesktopPlayerHandle *viewHandle() const
    {
        QQuickItem *view = h->findAnywhere(QStringLiteral("liveView"));
        return view ? qobject_cast<DesktopPlayerHandle *>(view->property("handle").value<QObject *>()) : nullptr;
    }
    QJsonValue eval(const QString &script) const
    {
        DesktopPlayerHandle *handle = viewHandle();
        if (!handle)
            return QJsonValue(QJsonValue::Undefined);
        try {
            return awaitTask(handle->executeScript(script), kWait).value_or(QJsonValue(QJsonValue::Undefined));
        } catch (const std::exception &) {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    double currentTime() const
    {
        return eval(QStringLiteral("(function (v) { return v ? v.currentTime : -1; })(document.getElementById('player'))"))
            .toDouble();
    }
    QString playerState() const
    {
        return eval(QStringLiteral(
                        "(function (v) { return v ? [location.href.slice(0, 40), v.currentTime, v.readyState, v.paused, "
                        "v.error && v.error.code, window.__vyxStreamError].join(' ') : 'no player'; })"
                        "(document.getElementById('player'))"))
            .toString();
    }
    // The channel's stream plays: the video clock moves on by more than a second.
    bool plays()
    {
        if (!QTest::qWaitFor([&] { return currentTime() > 0.5; }, kWait))
            return false;
        const double first = currentTime();
        return QTest::qWaitFor([&] { return currentTime() > first + 1.0; }, kWait);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The profile folder is redirected before the device id is reset, so a lookup made
        // afterwards through this variable lands in the temporary directory.
        qputenv("USERPROFILE", m_dir.path().toUtf8());
        DeviceId::resetForTests();
        QString error;
        QVERIFY2(m_demo.start(QStringLiteral("none"), &error), qPrintable(error));
        // The configuration file comes from the running demo service, so this can only follow a
        // successful start.
        AppConfig::set(AppConfig::load(m_demo.configFile()));
        setDesktopAssetRoot(QStringLiteral(VYX_SOURCE_DIR "/assets"));
        initializeWindowsWebViewEnvironment(m_dir.filePath(QStringLiteral("webview")));
    }

    void cleanup()
    {
        h.reset();
        engine.reset();
        router.reset();
        reminders.reset();
        appViewModel.reset();
        repository.reset();
        database.reset();
        prefs.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("settings.json")));
        QFile::remove(m_dir.filePath(QStringLiteral("storage105_6")));
    }

    void keyboardFromDrawerToPlayerAndBack()
    {
        QVERIFY(startShell());
        QTRY_VERIFY_WITH_TIMEOUT(h->findAnywhere(QStringLiteral("AppMovieCard")) != nullptr, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(appViewModel->splashShown(), kWait);

        // Drawer → "ТВ-каналы".
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Left, QStringLiteral("menuButton")));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("drawerItem0"));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("drawerItem-1")));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(router->location(), QStringLiteral("/j"));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = h->findAnywhere(QStringLiteral("TvChannelsScreen"))) != nullptr);
        auto *vm = qobject_cast<TvChannelsViewModel *>(list->property("viewModel").value<QObject *>());
        QTRY_VERIFY_WITH_TIMEOUT(vm && !vm->loading() && vm->channels().size() == 5, kWait);
        QCOMPARE(vm->categoryNames().first(), QStringLiteral("Общие"));

        // The screen opens on the first channel card.
        QTRY_COMPARE(focusedName(), QStringLiteral("TvChannelCard"));
        QCOMPARE(h->focused()->property("name").toString(), vm->channels().first().name);

        // Search by keyboard: lower-case text finds the channel with capitals.
        // The search button ends the top row above the cards.
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 2));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("searchButton")));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("queryField"));
        typeText(h->window(), QStringLiteral("кухня"));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(vm->query(), QStringLiteral("кухня"));
        QCOMPARE(vm->_filtered().size(), 1);
        QQuickItem *chip = h->findAnywhere(QStringLiteral("searchChip"));
        QTRY_VERIFY(chip->isVisible());
        QCOMPARE(focusedName(), QStringLiteral("searchButton"));

        // Pin the found channel with P, then clear the search: it leads the list.
        QVERIFY(moveToCard(Qt::Key_Down, QStringLiteral("Кухня ТВ")));
        h->key(Qt::Key_P);
        QVERIFY(prefs->pinnedTvChannelIds().contains(114));
        QTRY_COMPARE(h->focused() ? h->focused()->property("name").toString() : QString(), QStringLiteral("Кухня ТВ"));
        // The chip's close square lies under the search button (once the rebuilt
        // list has been laid out: the keys come faster than frames here).
        QTRY_VERIFY(chip->width() > 0);
        h->key(Qt::Key_Up);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("searchButton")));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("chipClose"), 3));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(!chip->isVisible());
        QCOMPARE(vm->_filtered().size(), 5);
        QCOMPARE(vm->_filtered().first().id, qint64(114));

        // Open "Первый демо" with Enter.
        QCOMPARE(focusedName(), QStringLiteral("searchButton"));
        h->key(Qt::Key_Down);
        QVERIFY(moveToCard(Qt::Key_Left, QStringLiteral("Кухня ТВ")));
        QVERIFY(moveToCard(Qt::Key_Right, QStringLiteral("Первый демо")));
        QQuickItem *card = h->focused();
        h->key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/k"), kWait);
        QTRY_VERIFY(player() != nullptr);
        LivePlayerController *p = player();
        QCOMPARE(p->channel()->id, qint64(101));
        QVERIFY(p->viewUrl().startsWith(m_demo.url(QStringLiteral("127.0.0.1"), QStringLiteral("/play/101/"))));
        QVERIFY(p->hasChannelList());

        // The guide opens by itself once the merged guide is in.
        QTRY_VERIFY_WITH_TIMEOUT(p->guideOpen() && p->_programs().size() > 3, kWait);
        // The start ends with the channel's full record merged and the periodic
        // refresh set up; a merge before that may reopen a guide the walk closed.
        QTRY_VERIFY_WITH_TIMEOUT(p->refreshTimerRunning(), kWait);
        QVERIFY(p->guideOpen());
        QTRY_VERIFY(p->overlayFocused() == false);
        // It opens on the watched programme, second from the top unless the list ends sooner.
        QQuickItem *guideList = h->findAnywhere(QStringLiteral("guideList"));
        QVERIFY(guideList);
        const auto scrolledTo = [guideList] {
            return guideList->property("contentY").toReal() - guideList->property("originY").toReal();
        };
        const auto watchedTop = [guideList, p] {
            const qreal max = std::max<qreal>(0, guideList->property("contentHeight").toReal() - guideList->height());
            return std::clamp<qreal>(72.0 * p->_selectedProgramIndex() - 72.0, 0, max);
        };
        QTRY_COMPARE(scrolledTo(), watchedTop());
        QVERIFY(h->findAnywhere(QStringLiteral("guideRow%1").arg(p->_selectedProgramIndex())));

        // OK brings the focus onto the controls; the arrows reach the guide rows.
        h->key(Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QStringLiteral("playPauseButton"));
        QVERIFY(p->overlayFocused());
        QVERIFY(moveTo(Qt::Key_Right, [](QQuickItem *i) { return i->objectName().startsWith(QLatin1String("guideRow")); }));
        // The row above the one watched: a past programme with its catch-up playlist.
        const int selected = p->_selectedProgramIndex();
        QVERIFY(selected >= 1);
        const int landed = h->focused()->objectName().mid(8).toInt();
        QVERIFY(moveTo(landed > selected - 1 ? Qt::Key_Up : Qt::Key_Down, QStringLiteral("guideRow%1").arg(selected - 1), 40));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(p->offsetSeconds() < 0);
        QVERIFY(p->jumpto().has_value());
        QVERIFY(p->viewUrl().contains(QStringLiteral("utc=")));
        QCOMPARE(p->_selectedProgramIndex(), selected - 1);
        QVERIFY(p->statusText().startsWith(QLatin1Char('-')));

        // K goes live whatever has the focus.
        h->key(Qt::Key_K);
        QCOMPARE(p->offsetSeconds(), qint64(0));
        QCOMPARE(p->statusText(), QStringLiteral("Онлайн"));
        QVERIFY(!p->viewUrl().contains(QStringLiteral("utc=")));

        // Escape: the guide, then the controls, then back to the list.
        h->key(Qt::Key_Escape);
        QVERIFY(!p->guideOpen());
        QVERIFY(p->controlsVisible());
        QCOMPARE(router->location(), QStringLiteral("/k"));
        h->key(Qt::Key_Escape);
        QVERIFY(!p->controlsVisible());
        QCOMPARE(router->location(), QStringLiteral("/k"));
        // With the controls hidden the arrows seek.
        QTRY_VERIFY2(!p->overlayFocused(), qPrintable(describe(h->focused())));
        h->key(Qt::Key_Left);
        QCOMPARE(p->offsetSeconds(), qint64(-20));
        // The Left showed the controls again, and the 20-second refresh may
        // have opened the guide again: Escape folds what is open, then leaves.
        for (int i = 0; i < 3 && (p->controlsVisible() || p->guideOpen()); ++i) {
            h->key(Qt::Key_Escape);
            QCOMPARE(router->location(), QStringLiteral("/k"));
        }
        QVERIFY(!p->controlsVisible() && !p->guideOpen());
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(router->location(), QStringLiteral("/j"));
        QTRY_COMPARE(h->focused(), card);
    }

    void guideGridByKeyboard()
    {
        QVERIFY(startShell());
        QTRY_VERIFY_WITH_TIMEOUT(appViewModel->hasUser(), kWait);
        router->go(QStringLiteral("/j"));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = h->findAnywhere(QStringLiteral("TvChannelsScreen"))) != nullptr);
        auto *vm = qobject_cast<TvChannelsViewModel *>(list->property("viewModel").value<QObject *>());
        QTRY_VERIFY_WITH_TIMEOUT(vm && !vm->loading() && vm->channels().size() == 5, kWait);
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("TvChannelCard")) != nullptr);
        QVERIFY(h->findAnywhere(QStringLiteral("guideButton"))->property("tooltip").toString()
                == QStringLiteral("Телепрограмма"));

        // G opens the grid of the selected category.
        h->key(Qt::Key_G);
        QTRY_VERIFY(router->location().startsWith(QStringLiteral("/j/g")));
        QQuickItem *screen = nullptr;
        QTRY_VERIFY((screen = h->findAnywhere(QStringLiteral("TvGuideScreen"))) != nullptr);
        auto *guide = qobject_cast<TvGuideController *>(screen->property("controller").value<QObject *>());
        QVERIFY(guide);
        QTRY_VERIFY_WITH_TIMEOUT(guide->loadedChannel(101) && guide->loadedChannel(105), kWait);
        QTRY_COMPARE(focusedName(), QStringLiteral("guideGrid"));
        QCOMPARE(guide->focusedChannelId(), qint64(101));
        QCOMPARE(guide->focusedProgramme()->state, TvGuideCell::State::Now);
        // Up from the first row reaches the tabs and the back button; Down comes back to the same cell.
        h->key(Qt::Key_Up);
        QTRY_VERIFY(focusedName() != QLatin1String("guideGrid"));
        QVERIFY(moveTo(Qt::Key_Left, QStringLiteral("backButton"), 8));
        h->key(Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QStringLiteral("guideGrid"));
        QCOMPARE(guide->focusedProgramme()->state, TvGuideCell::State::Now);

        // Right to the next programme: Enter sets a reminder and its bell shows.
        h->key(Qt::Key_Right);
        const TvGuideCell next = *guide->focusedProgramme();
        QCOMPARE(next.state, TvGuideCell::State::Future);
        h->key(Qt::Key_Return);
        QVERIFY(reminders->contains(101, next.programStart));
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("bell")) && h->findAnywhere(QStringLiteral("bell"))->isVisible());

        // A channel without catch-up: its past programme says so and opens nothing.
        QSignalSpy snack(guide, &TvGuideController::snackBar);
        h->key(Qt::Key_Down);
        QCOMPARE(guide->focusedChannelId(), qint64(105));
        for (int i = 0; i < 4 && guide->focusedProgramme()->state != TvGuideCell::State::Past; ++i)
            h->key(Qt::Key_Left);
        QCOMPARE(guide->focusedProgramme()->state, TvGuideCell::State::Past);
        h->key(Qt::Key_Return);
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), TvGuideController::kNoRecording);
        QVERIFY(router->location().startsWith(QStringLiteral("/j/g")));

        // Up, then Left to a past programme of the time-shift channel: it plays from its start.
        h->key(Qt::Key_Up);
        QCOMPARE(guide->focusedChannelId(), qint64(101));
        for (int i = 0; i < 4 && guide->focusedProgramme()->state != TvGuideCell::State::Past; ++i)
            h->key(Qt::Key_Left);
        const TvGuideCell past = *guide->focusedProgramme();
        QCOMPARE(past.state, TvGuideCell::State::Past);
        QVERIFY(past.catchup);
        h->key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/k"), kWait);
        QTRY_VERIFY(player() != nullptr);
        LivePlayerController *p = player();
        QCOMPARE(p->channel()->id, qint64(101));
        QTRY_VERIFY(p->viewUrl().contains(QStringLiteral("utc=")));
        QVERIFY(p->offsetSeconds() < 0);
        QVERIFY(std::abs(p->offsetSeconds() + (QDateTime::currentSecsSinceEpoch() - past.programStart)) < 30);
        // The guide strip's row of the reminded programme has the bell.
        QTRY_VERIFY_WITH_TIMEOUT(h->findAnywhere(QStringLiteral("guideBell")) != nullptr, kWait);

        // Back from the player to the grid, and from the grid to the list on the row's channel.
        for (int i = 0; i < 6 && router->location() == QLatin1String("/k"); ++i) {
            h->key(Qt::Key_Escape);
            QTest::qWait(50);
        }
        QTRY_VERIFY(router->location().startsWith(QStringLiteral("/j/g")));
        QTRY_COMPARE(focusedName(), QStringLiteral("guideGrid"));
        h->key(Qt::Key_Down);
        QCOMPARE(guide->focusedChannelId(), qint64(105));
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(router->location(), QStringLiteral("/j"));
        QTRY_COMPARE(h->focused() ? h->focused()->property("name").toString() : QString(), QStringLiteral("Спорт Арена"));
    }

    void liveAndArchivePlay()
    {
        QVERIFY(startShell());
        QTRY_VERIFY_WITH_TIMEOUT(appViewModel->hasUser(), kWait);
        const TvChannel channel = firstDemo();
        const QString live = firstDemoLive();
        awaitTask(appViewModel->loadPlayerInfo(), kWait);
        router->openChannel(live, std::nullopt, qint64(101), channel);
        QTRY_VERIFY(player() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(viewHandle() != nullptr, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("!!document.getElementById('player') && !!window.Hls")).toBool(), kWait);
        if (!eval(QStringLiteral("MediaSource.isTypeSupported('video/mp4; codecs=\"avc1.42E01E\"')")).toBool())
            QSKIP("this Qt WebEngine build has no H.264 decoder");
        QCOMPARE(player()->viewUrl(), live);
        QVERIFY2(plays(), qPrintable(playerState()));

        // Two minutes back: the same view loads the catch-up playlist.
        QObject *view = h->findAnywhere(QStringLiteral("liveView"));
        const qsizetype logStart = m_demo.log().size();
        for (int i = 0; i < 6; ++i)
            h->key(Qt::Key_Left);
        QCOMPARE(player()->offsetSeconds(), qint64(-120));
        QVERIFY(player()->viewUrl().contains(QStringLiteral("video.m3u8?utc=")));
        QCOMPARE(h->findAnywhere(QStringLiteral("liveView")), view);
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(m_demo.log().mid(logStart)).contains(QStringLiteral("video.m3u8?utc=")),
                                 kWait);
        QVERIFY2(plays(), qPrintable(playerState()));
    }

    // Over the picture by keyboard: a closed guide stays closed through a refresh,
    // zapping with refusals, number entry, the previous channel, the timeline and pause.
    void zappingOverThePicture()
    {
        QVERIFY(startShell());
        QTRY_VERIFY_WITH_TIMEOUT(appViewModel->hasUser(), kWait);
        awaitTask(appViewModel->loadPlayerInfo(), kWait);
        const TvChannel channel = firstDemo();
        const QString live = firstDemoLive();
        router->openChannel(live, qint64(1), qint64(101), channel);
        QTRY_VERIFY(player() != nullptr);
        LivePlayerController *p = player();
        QTRY_VERIFY_WITH_TIMEOUT(p->refreshTimerRunning() && p->guideOpen(), kWait);
        QQuickItem *osd = h->findAnywhere(QStringLiteral("switchOverlay"));
        QVERIFY(osd && !osd->isVisible());

        // Closed, the guide stays closed through the next refresh and takes no focus.
        h->key(Qt::Key_Escape);
        QVERIFY(!p->guideOpen());
        QQuickItem *focusBefore = h->focused();
        QTest::qWait(LivePlayerController::kRefreshMs + 2000);
        QVERIFY(!p->guideOpen());
        QCOMPARE(h->focused(), focusBefore);

        // PageUp: the offline channel is refused in the overlay, the picture stays.
        const QString url = p->viewUrl();
        h->key(Qt::Key_PageUp);
        QVERIFY(osd->isVisible());
        QCOMPARE(p->channelId(), qint64(101));
        QCOMPARE(p->viewUrl(), url);
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("osdRefused"))->isVisible());
        QCOMPARE(h->findAnywhere(QStringLiteral("osdName"))->property("text").toString(), QStringLiteral("Спорт Арена"));
        h->key(Qt::Key_Plus);
        QCOMPARE(p->channelId(), qint64(106));
        QCOMPARE(h->findAnywhere(QStringLiteral("osdName"))->property("text").toString(), QStringLiteral("Музыка"));
        QVERIFY(!h->findAnywhere(QStringLiteral("osdRefused"))->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(p->viewKey(), QStringLiteral("tv_106"), kWait);

        // A number shows as typed and switches on OK; 0 swaps back and forth.
        h->key(Qt::Key_5);
        QCOMPARE(h->findAnywhere(QStringLiteral("osdNumber"))->property("text").toString(), QStringLiteral("5_"));
        h->key(Qt::Key_Return);
        QCOMPARE(p->channelId(), qint64(114));
        h->key(Qt::Key_0);
        QCOMPARE(p->channelId(), qint64(106));
        h->key(Qt::Key_0);
        QCOMPARE(p->channelId(), qint64(114));
        h->key(Qt::Key_9);
        QTRY_COMPARE_WITH_TIMEOUT(p->refused(), QStringLiteral("Нет канала 9"), 5000);
        QCOMPARE(p->channelId(), qint64(114));

        // Home starts the programme over on the scrubber; End returns to live.
        QTRY_VERIFY_WITH_TIMEOUT(!p->timeline().isEmpty(), kWait);
        h->key(Qt::Key_Home);
        QVERIFY(p->offsetSeconds() < 0);
        QVERIFY(p->viewUrl().contains(QStringLiteral("utc=")));
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("scrubber"))->isVisible());
        QVERIFY(h->findAnywhere(QStringLiteral("startOverButton"))->isVisible());
        h->key(Qt::Key_End);
        QCOMPARE(p->offsetSeconds(), qint64(0));
        // "С начала" is reached with the arrows from the controls.
        h->key(Qt::Key_Up);
        QTRY_COMPARE(focusedName(), QStringLiteral("playPauseButton"));
        QVERIFY(moveTo(Qt::Key_Left, QStringLiteral("startOverButton"), 3));
        h->key(Qt::Key_Return);
        QVERIFY(p->offsetSeconds() < 0);
        h->key(Qt::Key_End);
        QCOMPARE(p->offsetSeconds(), qint64(0));

        // Space stops the picture itself, and starts it again (on the bare picture:
        // with the focus on the controls it presses the focused one).
        for (int i = 0; i < 3 && (p->controlsVisible() || p->guideOpen()); ++i)
            h->key(Qt::Key_Escape);
        QVERIFY(!p->controlsVisible() && !p->guideOpen());
        QTRY_VERIFY(!p->overlayFocused());
        QTRY_VERIFY_WITH_TIMEOUT(viewHandle() != nullptr, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("!!window.__vyxSetPaused")).toBool(), kWait);
        if (!eval(QStringLiteral("MediaSource.isTypeSupported('video/mp4; codecs=\"avc1.42E01E\"')")).toBool())
            QSKIP("this Qt WebEngine build has no H.264 decoder");
        QVERIFY2(plays(), qPrintable(playerState()));
        h->key(Qt::Key_Space);
        QVERIFY(p->videoPaused());
        QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("document.getElementById('player').paused")).toBool(), kWait);
        const double stopped = currentTime();
        QTest::qWait(1500);
        QCOMPARE(currentTime(), stopped);
        h->key(Qt::Key_Space);
        QVERIFY(!p->videoPaused());
        QVERIFY2(plays(), qPrintable(playerState()));
    }

    void cleanupTestCase() { m_demo.stop(); }
};

int main(int argc, char **argv)
{
    // The value is in milliseconds, 14 minutes, because one test may go through several waits of
    // up to two minutes. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "840000");
    // Qt WebEngine has to be initialised before the application object is created.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestLiveTvScreens test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_live_tv_screens.moc"
