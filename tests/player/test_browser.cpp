// The browser layer in real Qt WebEngine, offscreen, against the demo
// service: its watch and player pages, advertising, download hosts and live
// channels.
#include "await_task.h"
#include "core/app_config.h"
#include "demo_service_process.h"
#include "player/browser/browser_environment.h"
#include "player/browser/desktop_webview.h"
#include "player/browser_view.h"
#include "player/desktop_player_handle.h"
#include "player/desktop_webview_shared.h"
#include "player/watch_url.h"
#include "player/windows_desktop_webview.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <algorithm>
#include <functional>

// The QML module is linked in as a static plugin. Without this reference the linker may leave it
// out, and the import in open() would fail.
Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)

namespace {
// Generous: Chromium shares two loaded cores with other builds.
constexpr int kWait = 120000;

// A series of the demo catalogue (film 1151) and the episode the tests play.
const QString kCollapse = QStringLiteral("703453");
// The season and episode in this address are the ones the page scripts must report back.
const QString kEpisodePath = QStringLiteral("/embed/movie/703453?season=1&episode=2");

// Turns text into a JavaScript string literal. QJsonDocument holds only arrays and objects, so the
// text goes into an array of one, and the two brackets are cut off again: ["a"] becomes "a", with
// quotes and backslashes inside already escaped.
QString js(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Gives an array literal that QML reads as well; an empty list becomes [].
QString jsList(const QStringList &list)
{
    QStringList quoted;
    for (const QString &s : list)
        quoted << js(s);
    return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

// A page script's message: a JSON text that decodes to a record.
QJsonObject textRecord(const QJsonValue &message)
{
    // A message that arrived as an object gives an empty record here, so comparing with
    // textRecord() also proves that the message came as text.
    return message.isString() ? QJsonDocument::fromJson(message.toString().toUtf8()).object() : QJsonObject();
}

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The window that holds the player: the page itself, or the watch page's frame.
const QString kPageWindow = QStringLiteral("window");
// Both are JavaScript expressions evaluated in the top page; the tests paste them into scripts as
// the window to work on.
const QString kFrameWindow = QStringLiteral("document.getElementById('vyx-frame').contentWindow");
} // namespace

// One demo service, one browser profile and one QML engine serve the whole run, while the tests
// open their own views with open(). Cookies and the service's log therefore carry over from one
// row to the next, which is why log checks start from an offset taken beforehand.
class TestBrowser : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    DemoServiceProcess m_demo;
    QQmlEngine *m_engine = nullptr;
    // True once downloadOffers() has put its cookies into the shared store, so that its later rows
    // do not store them again.
    bool m_fileHostCookies = false;

    // A window with its browser view and what the view has reported so far, in order of arrival.
    // The signal handlers set up in open() hold a plain pointer to it, so it must stay at one
    // address; it is handed around by unique_ptr for that.
    struct View {
        std::unique_ptr<QObject> window;
        // Belongs to the window's object tree and goes with it.
        DesktopWebView *host = nullptr;
        QList<QJsonValue> messages;
        QList<DesktopDownloadOffer> offers;
        QList<bool> fullscreen;
        QList<BrowserLoadingState> loading;

        // The window goes first: its feeds write into the lists.
        ~View() { window.reset(); }

        // Null when the QML could not be created or the handle has not arrived. The tests check it
        // straight after open().
        DesktopPlayerHandle *handle() const { return host ? host->handle() : nullptr; }
        // Runs a script in the top page and waits for its value. A missing handle, an exception
        // and an empty result all come back as Undefined, which reads as false, zero or an empty
        // text. A retrying check can therefore keep polling while a page is being replaced.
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
        QString location() const { return eval(QStringLiteral("location.href")).toString(); }
        // The page at this address has loaded; the address matters, as the first about:blank is complete too.
        bool shows(const QString &prefix) const
        {
            // Comparing only the start of the address leaves room for anything added after it.
            // While no page answers, the result is Undefined and counts as not shown.
            return eval(QStringLiteral("location.href.startsWith(%1) && document.readyState === 'complete'").arg(js(prefix)))
                .toBool();
        }
        bool hasMessage(const std::function<bool(const QJsonValue &)> &match) const
        {
            return std::any_of(messages.cbegin(), messages.cend(), match);
        }
        // Text for a failed check: the page's address and the messages received. Each message is
        // wrapped in an array because a JSON document cannot hold a bare value.
        QString diagnostics() const
        {
            QStringList texts;
            for (const QJsonValue &m : messages)
                texts << QString::fromUtf8(QJsonDocument(QJsonArray{m}).toJson(QJsonDocument::Compact));
            return location() + QStringLiteral(" messages: ") + texts.join(QLatin1Char(' '));
        }
    };

    // A window with one browser view, once its handle is there.
    std::unique_ptr<View> open(const QString &url, const QStringList &domains = {}, const QStringList &urls = {})
    {
        // The address and the rules are part of the QML text, so they are set while the view is
        // being created and already hold for its first page.
        const QString qml = QStringLiteral("import QtQuick\nimport QtQuick.Window\nimport Vyx.Browser\n"
                                           "Window { width: 640; height: 400; visible: true\n"
                                           "  DesktopWebView { anchors.fill: parent; fullscreenBridge: true; url: %1; "
                                           "blockedDomains: %2; blockedUrls: %3 } }")
                                .arg(js(url), jsList(domains), jsList(urls));
        QQmlComponent component(m_engine);
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("memory:/view.qml")));
        auto view = std::make_unique<View>();
        // Problems in this function only print a warning, since QVERIFY's plain return does not
        // fit a function with a result. The view then has no handle, and the caller's own QVERIFY
        // ends the test.
        if (!QTest::qWaitFor([&] { return !component.isLoading(); }, kWait))
            qWarning("the view's QML is still loading");
        view->window.reset(component.create());
        if (!view->window) {
            qWarning() << component.errors();
            return view;
        }
        view->host = view->window->findChild<DesktopWebView *>();
        // The handlers capture this pointer by value. A reference to the local unique_ptr would
        // dangle once the function has returned, while the View itself stays where it is.
        View *v = view.get();
        // Queued: the host hands its handle over while it is being built, before DesktopWebView holds it.
        connect(
            view->host, &DesktopWebView::controllerReady, view->window.get(),
            [v](DesktopPlayerHandle *handle) {
                // The handle is the context object of these connections, so they end with it.
                connect(handle, &DesktopPlayerHandle::webMessage, handle, [v](const QJsonValue &m) { v->messages << m; });
                connect(v->host->host()->controller(), &BrowserView::loadingStateChanged, handle,
                        [v](BrowserLoadingState state) { v->loading << state; });
            },
            Qt::QueuedConnection);
        connect(view->host, &DesktopWebView::downloadOffer, view->window.get(),
                [v](const DesktopDownloadOffer &o) { v->offers << o; });
        connect(view->host, &DesktopWebView::htmlFullscreenChanged, view->window.get(), [v](bool on) { v->fullscreen << on; });
        if (!QTest::qWaitFor([v] { return v->handle() != nullptr; }, kWait))
            qWarning("the browser view did not hand over its handle");
        return view;
    }

    QString demo(const char *host, const QString &path) const { return m_demo.url(QLatin1String(host), path); }

    // The watch page that the film page would open for a player address.
    QString watchPage(const QString &player) const
    {
        const AppConfig &c = AppConfig::instance();
        return createWatchUrl(c.authority(QStringLiteral("127.0.0.4")), player, std::nullopt,
                              demo("127.0.0.3", QStringLiteral("/video.watch.php")));
    }

    // Demo service log lines written since offset (one line per request).
    QString demoLogSince(qsizetype offset) { return QString::fromUtf8(m_demo.log().mid(offset)); }

    // Stores a cookie and waits until the store reports it, as setCookie() only starts the work.
    // The spy is created first so that the signal cannot be missed, and it is searched by name
    // because pages may add cookies of their own meanwhile. Returns false when the wait runs out.
    bool storeCookie(const QByteArray &name, const QByteArray &value, const QString &origin, const QString &path)
    {
        QWebEngineCookieStore *store = BrowserEnvironment::instance()->profile()->cookieStore();
        QSignalSpy added(store, &QWebEngineCookieStore::cookieAdded);
        QNetworkCookie cookie(name, value);
        cookie.setPath(path);
        // The cookie names no domain of its own; the origin supplies it.
        store->setCookie(cookie, QUrl(origin));
        return QTest::qWaitFor(
            [&] {
                return std::any_of(added.cbegin(), added.cend(), [&](const QList<QVariant> &args) {
                    return args.at(0).value<QNetworkCookie>().name() == name;
                });
            },
            kWait);
    }

private slots:
    // The order counts: the service must run before its configuration is loaded, and the web view
    // environment must have its data folder before the profile is first used.
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QString error;
        QVERIFY2(m_demo.start(QStringLiteral("none"), &error), qPrintable(error));
        // Has to happen before any address is built from AppConfig, as watchPage() does.
        AppConfig::set(AppConfig::load(m_demo.configFile()));
        setDesktopAssetRoot(QStringLiteral(VYX_SOURCE_DIR "/assets"));
        initializeWindowsWebViewEnvironment(m_data.filePath(QStringLiteral("webview")));
        // Suggested names must not depend on what the user's own download folder holds.
        BrowserEnvironment::instance()->profile()->setDownloadPath(m_data.filePath(QStringLiteral("downloads")));
        m_engine = new QQmlEngine(this);
        // Lets the engine find the Vyx.Browser import in the build tree.
        m_engine->addImportPath(QStringLiteral(VYX_BINARY_DIR "/qml"));
    }

    // An empty season or episode means that the key must still be there, holding an empty text.
    void pageScriptsInPlayerPages_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<bool>("throughWatchPage");
        QTest::addColumn<QString>("collapse");
        QTest::addColumn<QString>("season");
        QTest::addColumn<QString>("episode");
        QTest::addRow("episode page") << kEpisodePath << false << kCollapse << "1"
                                      << "2";
        QTest::addRow("episode in the watch page") << kEpisodePath << true << kCollapse << "1"
                                                   << "2";
        // Film 1001 is no series, and a trailer is no episode: neither names a season or an episode.
        QTest::addRow("film in the watch page") << QStringLiteral("/embed/movie/703003") << true << "703003"
                                                << ""
                                                << "";
        QTest::addRow("series trailer in the watch page") << QStringLiteral("/embed/trailer/703453") << true << kCollapse << ""
                                                          << "";
    }

    // Follows the player's data up to the host and a command back down to the video. It is first
    // asked for with fetchData(), then expected as a message the player sends by itself. In the
    // watch page both directions have to cross the frame.
    void pageScriptsInPlayerPages()
    {
        QFETCH(QString, player);
        QFETCH(bool, throughWatchPage);
        QFETCH(QString, collapse);
        QFETCH(QString, season);
        QFETCH(QString, episode);
        const QString playerUrl = demo("127.0.0.3", player);
        const QString address = throughWatchPage ? watchPage(playerUrl) : playerUrl;
        auto v = open(address);
        QVERIFY(v->handle());
        QTRY_VERIFY2_WITH_TIMEOUT(v->shows(address), qPrintable(v->diagnostics()), kWait);
        // The view is shown, not left hidden behind the loading indicator.
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(QStringLiteral("document.visibilityState")).toString(), QStringLiteral("visible"),
                                  kWait);

        const QJsonObject data{{"collapse_id", collapse}, {"season", season}, {"episode", episode}};
        // Data that came up from the player's frame names the frame it passed.
        auto fetched = [&] {
            // take() removes the relay's mark, so that the rest can be compared with the expected
            // data as a whole. If the origins do not fit the row, the function returns them
            // instead: this never equals the data, so the check keeps waiting and, when it gives
            // up, prints what it got.
            QJsonObject o = v->eval(QStringLiteral("_VYX_app_injected_API.fetchData()")).toObject();
            const QJsonArray origins = o.take(QStringLiteral("__vyxRelayedFrom")).toArray();
            if (throughWatchPage != (origins.size() == 1 && origins.first().toString().contains(QStringLiteral("127.0.0.3"))))
                return QJsonObject{{"origins", origins}};
            return o;
        };
        QTRY_COMPARE_WITH_TIMEOUT(fetched(), data, kWait);
        // "watched" comes from the player, decoded once: the page script's JSON text.
        QJsonObject watched = data;
        // The message must hold these keys and no others; for an episode that is collapse_id
        // "703453", season "1", episode "2" and vyx "watched".
        watched.insert(QStringLiteral("vyx"), QStringLiteral("watched"));
        QTRY_VERIFY2_WITH_TIMEOUT(v->hasMessage([&](const QJsonValue &m) { return textRecord(m) == watched; }),
                                  qPrintable(v->diagnostics()), kWait);
        // The watch page itself runs only the relay, the bridge and the common script.
        const QString playerWindow = throughWatchPage ? kFrameWindow : kPageWindow;
        QCOMPARE(v->eval(QStringLiteral("!!window.__vyxDesktopBridge")).toBool(), !throughWatchPage);
        QVERIFY(v->eval(QStringLiteral("!!%1.__vyxDesktopBridge").arg(playerWindow)).toBool());

        // Remote commands reach the video wherever it is; its controls answer.
        auto controls = [&](bool active) {
            // The search covers everything received since the view was opened, so the two checks
            // look for opposite values rather than for a newest message.
            return v->hasMessage([&](const QJsonValue &m) {
                return textRecord(m) == QJsonObject{{"vyx", "controls"}, {"active", active}};
            });
        };
        // The comma expression returns 1 whatever the command itself returns, so the comparison
        // shows that the function exists and did not throw.
        QCOMPARE(v->eval(QStringLiteral("window.__davEzCommand('ok'), 1")).toInt(), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(controls(true), qPrintable(v->diagnostics()), kWait);
        v->eval(QStringLiteral("window.__davEzCommand('back'), 1"));
        QTRY_VERIFY2_WITH_TIMEOUT(controls(false), qPrintable(v->diagnostics()), kWait);
        QCOMPARE(v->eval(QStringLiteral("%1.document.getElementById('player').controls").arg(playerWindow)).toBool(), false);
    }

    // The value column is JavaScript source and the expected column is what the host must receive.
    // An object stays an object, and a text stays a text even where it holds JSON.
    void messagesArriveDecodedOnce_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QJsonValue>("expected");
        const QJsonObject record{{"vyx", "controls"}, {"active", true}};
        const QString text = QStringLiteral("{\"vyx\":\"escape\"}");
        QTest::addRow("record from the page") << kPageWindow << "{vyx: 'controls', active: true}" << QJsonValue(record);
        QTest::addRow("text from the page") << kPageWindow << js(text) << QJsonValue(text);
        QTest::addRow("record from the frame") << kFrameWindow << "{vyx: 'controls', active: true}" << QJsonValue(record);
        QTest::addRow("text from the frame") << kFrameWindow << js(text) << QJsonValue(text);
        // The inner js() makes a text that has quotes of its own, the outer one turns that into a
        // script literal. The host must receive the inner text with its quotes; decoding once too
        // often would strip them.
        QTest::addRow("quoted text from the frame") << kFrameWindow << js(js(text)) << QJsonValue(js(text));
    }

    void messagesArriveDecodedOnce()
    {
        QFETCH(QString, sender);
        QFETCH(QString, value);
        QFETCH(QJsonValue, expected);
        const QString address = watchPage(demo("127.0.0.3", kEpisodePath));
        auto v = open(address);
        QVERIFY(v->handle());
        QTRY_VERIFY2_WITH_TIMEOUT(v->shows(address), qPrintable(v->diagnostics()), kWait);
        // Posting waits until the relay script is present in the sending window.
        QTRY_VERIFY_WITH_TIMEOUT(v->eval(QStringLiteral("!!%1.__vyxRelay").arg(sender)).toBool(), kWait);

        // A marker posted after the value from the same window arrives after it.
        const QJsonObject marker{{"vyx", "marker"}};
        // Both placeholders are filled in by one arg() call, so a percent sign within the value is
        // not taken for another placeholder.
        v->eval(QStringLiteral(
                    "(function (w) { w.chrome.webview.postMessage(%1); w.chrome.webview.postMessage({vyx: 'marker'}); })(%2), 1")
                    .arg(value, sender));
        QTRY_VERIFY2_WITH_TIMEOUT(v->messages.contains(QJsonValue(marker)), qPrintable(v->diagnostics()), kWait);
        // With the marker received, anything posted before it has arrived too. A count of exactly
        // one rules out a lost value as well as one delivered both directly and through the relay.
        QCOMPARE(v->messages.count(expected), 1);
    }

    // The loaded column lists the labels of the advertisements that must have run. The refused
    // column lists pieces of log lines that must not appear; the spaces around a path make it
    // match as a whole.
    void requestRulesBlockAdvertising_data()
    {
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("refused");
        const QString host = QStringLiteral("Реклама с рекламного хоста");
        const QString popunder = QStringLiteral("Реклама: всплывающее окно");
        const QString preroll = QStringLiteral("Реклама перед фильмом");
        const QString premium = QStringLiteral("Реклама для бесплатных");
        const QString pixel = QStringLiteral("pixel");
        const QStringList freeDomains{QStringLiteral("*.127.0.0.8"), QStringLiteral("*.ads.vyx.example")};
        const QStringList freeUrls{demo("127.0.0.3", QStringLiteral("/ads/popunder.js"))};
        QTest::addRow("no rules") << QStringList() << QStringList() << QStringList{host, popunder, preroll, premium, pixel}
                                  << QStringList();
        QTest::addRow("host rule and exact address")
            << freeDomains << freeUrls << QStringList{preroll, premium}
            << QStringList{QStringLiteral("127.0.0.8 "), QStringLiteral(" /ads/popunder.js ")};
        // The path rule ends in /ads/premium and must also stop premium-banner.js, while the page
        // from the same host still loads. Spaces around an address rule must not keep it from
        // matching.
        QTest::addRow("premium: path rule and padded address")
            << (freeDomains + QStringList{QStringLiteral("127.0.0.3/ads/premium")})
            << (freeUrls + QStringList{QStringLiteral("  %1  ").arg(demo("127.0.0.3", QStringLiteral("/ads/preroll.js")))})
            << QStringList()
            << QStringList{QStringLiteral("127.0.0.8 "), QStringLiteral(" /ads/popunder.js "),
                           QStringLiteral(" /ads/preroll.js "), QStringLiteral(" /ads/premium-banner.js ")};
    }

    void requestRulesBlockAdvertising()
    {
        QFETCH(QStringList, domains);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, refused);
        // Taken before the view opens, so that requests from earlier rows do not count.
        const qsizetype logStart = m_demo.log().size();
        const QString address = demo("127.0.0.3", kEpisodePath);
        auto v = open(address, domains, urls);
        QVERIFY(v->handle());
        // Complete means every advertisement has either run or been refused.
        QTRY_VERIFY2_WITH_TIMEOUT(v->shows(address), qPrintable(v->diagnostics()), kWait);
        // Reads the labels left by the scripts that ran. The image leaves none, but a refused
        // image keeps a natural width of 0.
        const QString shown =
            QStringLiteral("(window.__vyxAdsLoaded || []).concat(document.querySelector('img[src*=\"pixel.png\"]').naturalWidth "
                           "> 0 ? ['pixel'] : [])");
        QStringList got;
        for (const QJsonValue &label : v->eval(shown).toArray())
            got << label.toString();
        // Sorted on both sides, so that the order in which the advertisements ran does not matter.
        QCOMPARE(sorted(got), sorted(loaded));

        // Missing requests prove something only once the log has caught up. Seeing the page's own
        // request first keeps an empty log from passing.
        QTRY_VERIFY_WITH_TIMEOUT(demoLogSince(logStart).contains(QStringLiteral(" /embed/movie/")), kWait);
        const QString log = demoLogSince(logStart);
        for (const QString &request : refused)
            QVERIFY2(!log.contains(request), qPrintable(request + QStringLiteral(" reached the service:\n") + log));
        // A playing advertisement is reported to the host.
        if (loaded.contains(QStringLiteral("Реклама перед фильмом")))
            QTRY_VERIFY2_WITH_TIMEOUT(v->hasMessage([](const QJsonValue &m) {
                return textRecord(m) == QJsonObject{{"vyx", "ad"}, {"active", true}};
            }),
                                      qPrintable(v->diagnostics()), kWait);
    }

    // The last row stays on the player's host and must go through, which shows that an address
    // rule does not block the whole host.
    void requestRulesRefuseNavigations_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::addRow("host rule") << demo("127.0.0.8", QStringLiteral("/landing")) << true;
        QTest::addRow("exact address") << demo("127.0.0.3", QStringLiteral("/ads/popunder.js")) << true;
        QTest::addRow("another episode") << demo("127.0.0.3", QStringLiteral("/embed/movie/703453?season=1&episode=3")) << false;
    }

    void requestRulesRefuseNavigations()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        const QString address = demo("127.0.0.3", kEpisodePath);
        auto v = open(address, {QStringLiteral("127.0.0.8")}, {demo("127.0.0.3", QStringLiteral("/ads/popunder.js"))});
        QVERIFY(v->handle());
        QTRY_VERIFY2_WITH_TIMEOUT(v->shows(address), qPrintable(v->diagnostics()), kWait);
        // The first load must be completely over before the list is cleared; a late
        // NavigationCompleted from it would otherwise be taken for the new navigation.
        QTRY_VERIFY_WITH_TIMEOUT(!v->loading.isEmpty() && v->loading.last() == BrowserLoadingState::NavigationCompleted, kWait);

        const qsizetype logStart = m_demo.log().size();
        v->loading.clear();
        v->eval(QStringLiteral("location.href = %1; 1").arg(js(target)));
        // The navigation starts and then settles: stopped when refused, completed otherwise.
        const BrowserLoadingState settled = refused ? BrowserLoadingState::None : BrowserLoadingState::NavigationCompleted;
        QTRY_VERIFY_WITH_TIMEOUT(v->loading.contains(BrowserLoadingState::Loading) && v->loading.contains(settled), kWait);
        if (refused) {
            QVERIFY(!v->loading.contains(BrowserLoadingState::NavigationCompleted));
            // A refused navigation leaves the old page in place, still loaded and answering
            // scripts.
            QVERIFY2(v->shows(address), qPrintable(v->location()));
            const QString path = QUrl(target).path();
            // The view staying put is not enough: the request must not have reached the service
            // either.
            QVERIFY2(!demoLogSince(logStart).contains(path), qPrintable(demoLogSince(logStart)));
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(v->shows(target), qPrintable(v->location()), kWait);
        }
    }

    // The start column is script code that begins the download, with w standing for the player's
    // window. The cookies column lists what the offer must carry, and %1 in a file name stands for
    // the title the page gives.
    void downloadOffers_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("playerWindow");
        QTest::addColumn<QStringList>("pageCookies");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("cookies");
        const QString player = demo("127.0.0.3", kEpisodePath);
        const QString link = QStringLiteral("w.document.getElementById('vyx-download').click();");
        // The offer must name this address, on the host that serves the file.
        const QString episodeFile = demo("127.0.0.5", QStringLiteral("/download/703453/s1e2.mp4"));
        QTest::addRow("download link of the player page") << player << kPageWindow << QStringList() << link << episodeFile
                                                          << "%1 S1E2.mp4" << QStringList{QStringLiteral("dl=ok")};
        QTest::addRow("download link in the watch page's frame")
            << watchPage(player) << kFrameWindow << QStringList() << link << episodeFile << "%1 S1E2.mp4"
            << QStringList{QStringLiteral("dl=ok")};
        // The file lies under /media, so the cookie with that path goes along and the one for
        // /embed/other must not. The suggested name comes from the link's download attribute.
        QTest::addRow("file of the page's own host")
            << player << kPageWindow
            << QStringList{QStringLiteral("seen=1; path=/media"), QStringLiteral("elsewhere=1; path=/embed/other")}
            << "var a = w.document.createElement('a'); a.href = '/media/sample.mp4'; a.download = 'Клип.mp4';"
               "w.document.body.appendChild(a); a.click();"
            << demo("127.0.0.3", QStringLiteral("/media/sample.mp4")) << "Клип.mp4" << QStringList{QStringLiteral("seen=1")};
    }

    void downloadOffers()
    {
        QFETCH(QString, address);
        QFETCH(QString, playerWindow);
        QFETCH(QStringList, pageCookies);
        QFETCH(QString, start);
        QFETCH(QString, file);
        QFETCH(QString, fileName);
        QFETCH(QStringList, cookies);
        auto v = open(address);
        QVERIFY(v->handle());
        QTRY_VERIFY2_WITH_TIMEOUT(v->shows(address), qPrintable(v->diagnostics()), kWait);
        // The store takes cookies once a page has started the profile. The file
        // host's own cookie, one of another path on it, and one of the host that redirects.
        if (!m_fileHostCookies) {
            QVERIFY(storeCookie("dl", "ok", demo("127.0.0.5", QStringLiteral("/")), QStringLiteral("/download")));
            QVERIFY(storeCookie("other", "no", demo("127.0.0.5", QStringLiteral("/")), QStringLiteral("/elsewhere")));
            QVERIFY(storeCookie("hop", "1", demo("127.0.0.6", QStringLiteral("/")), QStringLiteral("/")));
            m_fileHostCookies = true;
        }
        // Read from the page rather than written into the test; with a title X the episode's file
        // becomes "X S1E2.mp4".
        const QString title = v->eval(QStringLiteral("%1.__vyxPlayerData.title").arg(playerWindow)).toString();
        QVERIFY(!title.isEmpty());
        // Cookies the page writes itself, once the profile's store has them.
        QSignalSpy added(BrowserEnvironment::instance()->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded);
        QStringList names;
        for (const QString &cookie : pageCookies) {
            v->eval(QStringLiteral("%1.document.cookie = %2, 1").arg(playerWindow, js(cookie)));
            // The part before the first equals sign is the name, such as "seen" in "seen=1;
            // path=/media".
            names << cookie.section(QLatin1Char('='), 0, 0);
        }
        auto stored = [&] {
            QStringList seen;
            for (const QList<QVariant> &args : std::as_const(added))
                seen << QString::fromUtf8(args.at(0).value<QNetworkCookie>().name());
            // Without cookies from the page the list of names is empty, all_of() is true and the
            // wait ends at once.
            return std::all_of(names.cbegin(), names.cend(), [&](const QString &n) { return seen.contains(n); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(stored(), kWait);

        v->eval(QStringLiteral("(function (w) { %1 })(%2), 1").arg(start, playerWindow));
        QTRY_COMPARE_WITH_TIMEOUT(v->offers.size(), 1, kWait);
        const DesktopDownloadOffer offer = v->offers.first();
        QCOMPARE(offer.url, file);
        // Only names with a placeholder go through arg(), which would print a warning for the
        // plain one.
        QCOMPARE(offer.suggestedFileName, fileName.contains(QLatin1String("%1")) ? fileName.arg(title) : fileName);
        // Of the cookies stored beforehand only dl fits an episode file: other has a different
        // path, and hop belongs to another host. The order within the header is left open.
        QCOMPARE(sorted(offer.cookies.split(QStringLiteral("; "), Qt::SkipEmptyParts)), sorted(cookies));

        // The player page stays, or comes back, and its scripts still answer.
        QTRY_VERIFY2_WITH_TIMEOUT(v->shows(address), qPrintable(v->diagnostics()), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(QStringLiteral("_VYX_app_injected_API.fetchData().collapse_id")).toString(), kCollapse,
                                  kWait);
        // Counted again after the waits above, so a second offer that came late for the same click
        // is noticed.
        QCOMPARE(v->offers.size(), 1);
    }

    void fullscreenFeed_data()
    {
        QTest::addColumn<bool>("throughWatchPage");
        QTest::addRow("player page") << false;
        QTest::addRow("player in the watch page") << true;
    }

    // Takes the video into full screen and out again, and expects the change on two ways: as the
    // view's htmlFullscreenChanged signal and as a message from the page script in the player's
    // window.
    void fullscreenFeed()
    {
        QFETCH(bool, throughWatchPage);
        const QString player = demo("127.0.0.3", kEpisodePath);
        const QString address = throughWatchPage ? watchPage(player) : player;
        const QString playerWindow = throughWatchPage ? kFrameWindow : kPageWindow;
        auto v = open(address);
        QVERIFY(v->handle());
        QTRY_VERIFY2_WITH_TIMEOUT(v->shows(address), qPrintable(v->diagnostics()), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(v->eval(QStringLiteral("!!%1.__vyxFullscreenBridge").arg(playerWindow)).toBool(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(QStringLiteral("document.visibilityState")).toString(), QStringLiteral("visible"),
                                  kWait);

        // Full screen needs a user gesture: the page asks for it on a real click.
        v->eval(
            QStringLiteral(
                "(function (w) { w.document.addEventListener('click', function () {"
                "  if (w.__vyxTestFullscreen) return;"
                "  w.__vyxTestFullscreen = 'asked';"
                "  w.document.getElementById('player').requestFullscreen().then("
                "    function () { w.__vyxTestFullscreen = 'entered'; }, function (e) { w.__vyxTestFullscreen = String(e); });"
                "}, true); })(%1), 1")
                .arg(playerWindow));
        // QTest sends mouse events to a QWindow; the root object of the QML in open() is one.
        auto *window = qobject_cast<QQuickWindow *>(v->window.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A fresh view may drop its first clicks (seen right after another view closed);
        // click again until the page has seen one.
        const QString asked = QStringLiteral("!!%1.__vyxTestFullscreen").arg(playerWindow);
        // One click per round, then up to five seconds for the page to notice it, until the
        // deadline passes. The page's listener reacts only while its variable is unset, so further
        // clicks do not ask for full screen again.
        const QDeadlineTimer deadline(kWait);
        do {
            QTest::mouseMove(window, QPoint(1, 1));
            // Half the width and a third of the height, so 320 and 133 in a window of 640 by 400.
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() / 3));
        } while (!QTest::qWaitFor([&] { return v->eval(asked).toBool(); }, 5000) && !deadline.hasExpired());
        // The loop also ends when the time is up, so the result has to be checked once more.
        QVERIFY2(v->eval(asked).toBool(), "the page never saw a click");

        auto htmlFullscreen = [&](bool value) {
            return v->hasMessage([&](const QJsonValue &m) {
                return textRecord(m) == QJsonObject{{"vyx", "htmlFullscreen"}, {"value", value}};
            });
        };
        // The whole list is compared, so a change that is reported twice fails just as a missing
        // one does.
        QTRY_COMPARE_WITH_TIMEOUT(v->fullscreen, QList<bool>{true}, kWait);
        // The variable goes from "asked" to "entered" only when the browser grants the request. A
        // refusal leaves its error text there, which the failed comparison then prints.
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(QStringLiteral("String(%1.__vyxTestFullscreen)").arg(playerWindow)).toString(),
                                  QStringLiteral("entered"), kWait);
        QVERIFY(v->eval(QStringLiteral(
                            "(function (w) { return w.document.fullscreenElement === w.document.getElementById('player'); })(%1)")
                            .arg(playerWindow))
                    .toBool());
        QTRY_VERIFY2_WITH_TIMEOUT(htmlFullscreen(true), qPrintable(v->diagnostics()), kWait);

        v->eval(QStringLiteral("%1.document.exitFullscreen(), 1").arg(playerWindow));
        // The list still starts with the earlier true, so exactly one false must have followed it.
        QTRY_COMPARE_WITH_TIMEOUT(v->fullscreen, (QList<bool>{true, false}), kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(htmlFullscreen(false), qPrintable(v->diagnostics()), kWait);
        QVERIFY(v->eval(QStringLiteral("%1.document.fullscreenElement === null").arg(playerWindow)).toBool());
    }

    // Opens the address of an .m3u8 playlist and expects a page with a video element and
    // window.Hls in its place, in which the channel really plays.
    void liveChannelPlaysInStreamPage()
    {
        const QString stream = demo("127.0.0.1", QStringLiteral("/play/101/tvprem4101/vyxprem7demo2user4key9a1/video.m3u8"));
        const qsizetype logStart = m_demo.log().size();
        auto v = open(stream);
        QVERIFY(v->handle());
        QTRY_VERIFY_WITH_TIMEOUT(v->eval(QStringLiteral("!!document.getElementById('player') && !!window.Hls")).toBool(), kWait);
        // Asked only after the page check, so that builds without the decoder still test that the
        // stream page comes up.
        if (!v->eval(QStringLiteral("MediaSource.isTypeSupported('video/mp4; codecs=\"avc1.42E01E\"')")).toBool())
            QSKIP("this Qt WebEngine build has no H.264 decoder");
        // Used only to explain a failed wait: position, ready state, pause and the error values.
        const QString state = QStringLiteral("(function (v) { return [v.currentTime, v.readyState, v.paused, v.error && "
                                             "v.error.code, window.__vyxStreamError].join(' '); })"
                                             "(document.getElementById('player'))");
        const QString time = QStringLiteral("document.getElementById('player').currentTime");
        QTRY_VERIFY2_WITH_TIMEOUT(v->eval(time).toDouble() > 0.5, qPrintable(v->eval(state).toString()), kWait);
        // The second wait measures from here: if playback has reached 0.6, it must get past 1.6. A
        // video that shows a first piece and then stalls does not pass.
        const double first = v->eval(time).toDouble();
        QTRY_VERIFY2_WITH_TIMEOUT(v->eval(time).toDouble() > first + 1.0, qPrintable(v->eval(state).toString()), kWait);
        // The segments must have been requested from the service, not just the playlist.
        QVERIFY(demoLogSince(logStart).contains(QStringLiteral("/play/101/tvprem4101/vyxprem7demo2user4key9a1/seg/")));
    }

    void errorPageForUnreachableAddress()
    {
        // Nothing listens on the discard port of loopback.
        auto v = open(QStringLiteral("http://127.0.0.1:9/nothing"));
        // The handle must arrive even though the address cannot be loaded.
        QVERIFY(v->handle());
        // The body may be missing while the page changes, so the script falls back to an empty
        // text and the check tries again.
        QTRY_VERIFY_WITH_TIMEOUT(v->eval(QStringLiteral("document.body ? document.body.innerText : ''"))
                                     .toString()
                                     .contains(QStringLiteral("Ошибка подключения")),
                                 kWait);
    }

    void cleanupTestCase()
    {
        // The engine goes while the service still runs. Deleting it also takes it off its parent,
        // so the test object does not delete it a second time.
        delete m_engine;
        m_engine = nullptr;
        m_demo.stop();
    }
};

// Sets a time limit of 840000 ms, or 14 minutes, per test function, unless the environment already
// has one. That is room for seven waits of kWait in full.
int main(int argc, char **argv)
{
    // Each step may wait long on a loaded machine; the whole run stays under CTest's limit.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "840000");
    // Qt WebEngine requires this call before the application object exists, so the program has a
    // main() of its own instead of QTEST_MAIN.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    // Declared after the application, so it is destroyed first and its Qt objects never outlive
    // the application.
    TestBrowser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_browser.moc"
