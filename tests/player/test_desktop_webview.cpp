/*
 * Drives WindowsDesktopWebView without a real browser: a ScriptedBrowserView records the calls the
 * view makes, and each test plays the browser's part by emitting its signals. Most tests build a
 * Host, clear or read the recorded calls, emit an address change, completion, error, download or
 * message, and compare what the view did in reply. The host names and the asset folder set up in
 * initTestCase are shared by the whole process, so a test that alters either the assets or their
 * root puts them back. Other tests call the script builder, the stream page builder and the
 * address rules directly, with no view at all.
 */
#include "await_task.h"
#include "core/app_config.h"
#include "player/bridge_policy.h"
#include "player/desktop_download_offer.h"
#include "player/desktop_player_handle.h"
#include "player/desktop_webview_shared.h"
#include "player/stream_player_html.h"
#include "player/windows_desktop_webview.h"
#include "scripted_browser_view.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Bundles one view with its scripted browser and collects what the view reports through its
// callbacks. Those callbacks capture this, so a Host must stay at the address where it was
// constructed for as long as the view lives.
struct Host {
    ScriptedBrowserView *browser = new ScriptedBrowserView;
    std::unique_ptr<WindowsDesktopWebView> view;
    QList<DesktopPlayerHandle *> handles;
    QList<DesktopDownloadOffer> offers;
    QList<bool> fullscreen;

    explicit Host(const QString &url, QStringList domains = {}, QStringList urls = {}, QSet<QString> failing = {})
    {
        // Has to be set before the view exists: the view's constructor already initializes the
        // browser and loads the first address, so a later assignment would miss the start-up
        // failures that initFailures provokes.
        browser->failing = failing;
        view = std::make_unique<WindowsDesktopWebView>(browser, params(url, domains, urls));
    }
    // Kept apart from the constructor so that a test can build a second set of parameters for
    // updateParams that still reports into the same lists.
    DesktopWebViewParams params(const QString &url, QStringList domains = {}, QStringList urls = {})
    {
        DesktopWebViewParams p;
        p.url = url;
        p.blockedDomains = domains;
        p.blockedUrls = urls;
        p.fullscreenBridge = true;
        p.onControllerReady = [this](DesktopPlayerHandle *h) { handles << h; };
        p.onDownloadOffer = [this](const DesktopDownloadOffer &o) { offers << o; };
        p.onHtmlFullscreenChanged = [this](bool v) { fullscreen << v; };
        return p;
    }
    // Gives the argument of each recorded call since the list was last cleared. Tests that care
    // about one step clear browser->calls first; otherwise the calls made during construction are
    // counted too.
    QStringList loads() const { return browser->callsNamed(QStringLiteral("loadUrl")); }
    QStringList pages() const { return browser->callsNamed(QStringLiteral("loadHtml")); }
};

// QVERIFY returns from this helper only. A failed open marks the running test as failed, but the
// caller carries on with its next statement.
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    // The file is flushed and closed when f leaves scope, so the text is on disk before a caller
    // builds a script from it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace

class TestDesktopWebView : public QObject {
    Q_OBJECT

    QTemporaryDir m_assets;

    // Puts the asset under js/ in the temporary root, HTML as well as scripts, since that is where
    // the view's code finds both.
    void writeAsset(const QString &name, const QString &text)
    {
        writeFile(m_assets.filePath(QStringLiteral("js/") + name), text);
    }

private slots:
    // Qt Test runs this once before the first test. installScriptRunsOncePerDocumentState also
    // calls it to restore the assets, so it must stay repeatable: it overwrites files and settings
    // and appends nothing.
    void initTestCase()
    {
        AppConfig config;
        config.catalogueHost = QStringLiteral("cat.example");
        config.playerPagesHost = QStringLiteral("players.example");
        config.epgHost = QStringLiteral("guide.example");
        config.downloadHostFragments = {QStringLiteral("dl1.example"), QStringLiteral("dl2.example")};
        AppConfig::set(config);
        QVERIFY(m_assets.isValid());
        setDesktopAssetRoot(m_assets.path());
        const char *names[] = {"injection_frame_relay.js",    "injection_fullscreen_bridge.js", "injection_common.js",
                               "injection_desktop_bridge.js", "injection_watch_history.js",     "injection_tv_controls.js"};
        for (const char *name : names)
            writeAsset(QLatin1String(name), QStringLiteral("/*%1*/").arg(QLatin1String(name)));
        writeAsset(QStringLiteral("player_error.html"), QStringLiteral("<p>asset error page</p>"));
    }

    void startsWithoutAddress()
    {
        // The address is two spaces, which counts as none: the browser gets ready and a handle is
        // delivered, but nothing is loaded. The block rules are normalized on the way:
        // "*.Ads.example" becomes "ads.example", "*." leaves nothing and is dropped, and the
        // address rule loses its outer spaces.
        Host h(QStringLiteral("  "), {QStringLiteral("*.Ads.example"), QStringLiteral("*.")},
               {QStringLiteral(" https://t.example/x ")});
        QCOMPARE(h.handles.size(), 1);
        QVERIFY(h.view->browserReady());
        QCOMPARE(h.browser->domains, QStringList{QStringLiteral("ads.example")});
        QCOMPARE(h.browser->urls, QStringList{QStringLiteral("https://t.example/x")});
        QCOMPARE(h.browser->callsNamed(QStringLiteral("setBackgroundColor")), QStringList{QStringLiteral("#19222d")});
        QCOMPARE(h.browser->callsNamed(QStringLiteral("setPopupWindowPolicy")), QStringList{QStringLiteral("2")});
        QCOMPARE(h.browser->callsNamed(QStringLiteral("addScript")).size(), 1);
        QVERIFY(h.loads().isEmpty());
        QVERIFY(h.pages().isEmpty());
    }

    void installScriptOrder()
    {
        const QString withBridge = WindowsDesktopWebView::buildInstallScript(true);
        const QStringList order{"frame_relay",    "fullscreen_bridge", "common",     "video.watch.php",
                                "desktop_bridge", "watch_history",     "tv_controls"};
        qsizetype at = 0;
        // Each search starts at the previous hit, so a part that exists but comes too early is not
        // found and fails the test. Checking for presence alone would let a wrong order pass.
        for (const QString &part : order) {
            const qsizetype next = withBridge.indexOf(part, at);
            QVERIFY2(next >= 0, qPrintable(part));
            at = next;
        }
        // The frame relay must stand ahead of the install function, not inside it, so it does not
        // depend on the conditions under which install runs.
        QVERIFY(withBridge.indexOf(QLatin1String("frame_relay")) < withBridge.indexOf(QLatin1String("function install")));
        QVERIFY(!WindowsDesktopWebView::buildInstallScript(false).contains(QLatin1String("fullscreen_bridge")));
    }

    void installScriptRunsOncePerDocumentState()
    {
        // The script itself decides by readyState and path what to run.
        writeAsset(QStringLiteral("injection_common.js"), QStringLiteral("ran.push('common');"));
        // Replaces three assets with observable ones: two append to ran and the desktop bridge
        // throws. Seeing "tv" after "common" then proves that an exception in one part does not
        // stop the parts behind it.
        writeAsset(QStringLiteral("injection_tv_controls.js"), QStringLiteral("ran.push('tv');"));
        writeAsset(QStringLiteral("injection_desktop_bridge.js"), QStringLiteral("throw new Error('broken');"));
        const QString script = WindowsDesktopWebView::buildInstallScript(false);
        // Builds a fresh engine for each case, so ran and listeners start empty. The stub document
        // has just the members the script needs: a readyState and an addEventListener that stores
        // the callback.
        auto run = [&](const QString &path, const QString &state) {
            QJSEngine engine;
            engine.evaluate(
                QStringLiteral("var ran = []; var listeners = [];"
                               "var location = { pathname: '%1' };"
                               "var document = { readyState: '%2', addEventListener: function (n, f) { listeners.push(f); } };")
                    .arg(path, state));
            const QJSValue r = engine.evaluate(script);
            if (r.isError())
                return QStringLiteral("error: ") + r.toString();
            // Fires the stored listeners in every case. For "loading" this stands for the document
            // becoming ready; for "complete" it would expose a second run, because the result
            // would then read "common,tv,common,tv".
            engine.evaluate(QStringLiteral("listeners.forEach(function (f) { f(); })"));
            return engine.evaluate(QStringLiteral("ran.join(',')")).toString();
        };
        QCOMPARE(run(QStringLiteral("/embed/movie/1"), QStringLiteral("complete")), QStringLiteral("common,tv"));
        QCOMPARE(run(QStringLiteral("/embed/movie/1"), QStringLiteral("loading")), QStringLiteral("common,tv"));
        // On the watch page the TV controls are left out while the common part still runs.
        QCOMPARE(run(QStringLiteral("/x/video.watch.php"), QStringLiteral("complete")), QStringLiteral("common"));
        // Writes the plain assets back, as later tests build install scripts from the same folder.
        initTestCase();
    }

    void loadsAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("loaded");
        // Covers three rules at once: outer spaces go, repeated keys collapse to one, and host is
        // replaced by the catalogue host. Of x=1 and x=2 the last one survives, giving
        // host=cat.example&x=2.
        QTest::addRow("embed movie gets host once") << " https://players.example/embed/movie/7?host=a&x=1&host=b&x=2 "
                                                    << "https://players.example/embed/movie/7?host=cat.example&x=2";
        // The single slash after "https:" is repaired to two before the host parameter is added.
        QTest::addRow("embed movie without host") << "https:/players.example/embed/movie/7"
                                                  << "https://players.example/embed/movie/7?host=cat.example";
        // Just the movie path gets the parameter; under /embed/tv/ an existing host=a is passed
        // through as it is.
        QTest::addRow("other path unchanged") << "https://players.example/embed/tv/7?host=a"
                                              << "https://players.example/embed/tv/7?host=a";
    }

    void loadsAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, loaded);
        Host h(url);
        QCOMPARE(h.loads(), QStringList{loaded});
        QCOMPARE(h.handles.size(), 1);
    }

    void hlsGoesToStreamPage()
    {
        // The extension is in capitals and followed by a query, so recognition must ignore case
        // and look at the path, not at the end of the address. The page must still carry the
        // address with its original spelling.
        Host h(QStringLiteral("https://tv.example/live/INDEX.M3U8?t=1"));
        QVERIFY(h.loads().isEmpty());
        QCOMPARE(h.pages().size(), 1);
        QVERIFY(h.pages().first().contains(QLatin1String("https://tv.example/live/INDEX.M3U8?t=1")));
        QVERIFY(h.pages().first().contains(QLatin1String("id=\"player\"")));
    }

    void streamPageEscaping_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("quote and backslash") << "https://h/a\"b\\c'd.m3u8";
        QTest::addRow("line breaks") << "https://h/a\r\nb.m3u8";
        QTest::addRow("script end") << "https://h/</script><script>alert(1)</script>.m3u8";
    }

    void streamPageEscaping()
    {
        QFETCH(QString, url);
        const QString html = buildInAppStreamPlayerHtml(url);
        // The dot does not match a line break, so this also demands that the whole literal sits on
        // one line. The greedy group runs to the last semicolon before the line end, which keeps
        // semicolons inside the address.
        const QRegularExpression srcLine(QStringLiteral("var src = (.*);\\n"));
        const auto m = srcLine.match(html);
        QVERIFY(m.hasMatch());
        QJSEngine engine;
        // Evaluating the captured text as JavaScript tests the escaping by its effect: whichever
        // escapes are used, the engine must get the original address back.
        const QJSValue value = engine.evaluate(m.captured(1));
        QVERIFY(!value.isError());
        QString expected = url;
        // Line breaks are dropped, not escaped: "a\r\nb.m3u8" arrives as "ab.m3u8".
        expected.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QCOMPARE(value.toString(), expected);
        // Only our two script elements close: the inline hls.js and the player script.
        QCOMPARE(html.count(QLatin1String("</script")), 2);
    }

    void blockedNavigationGoesBack()
    {
        Host h(QString(), {QStringLiteral("ads.example")}, {QStringLiteral("https://exact.example/p")});
        h.browser->calls.clear();
        // The rule names ads.example and the page is on pop.ads.example, so a domain rule covers
        // subdomains too. The order matters: the load is stopped before the view goes back.
        Q_EMIT h.browser->urlChanged(QStringLiteral("https://pop.ads.example/x"));
        QCOMPARE(h.browser->calls, QStringList({QStringLiteral("stop"), QStringLiteral("goBack")}));
        h.browser->calls.clear();
        Q_EMIT h.browser->urlChanged(QStringLiteral("https://exact.example/p"));
        // An address from the blocked URL list causes no stop or goBack at this point; here the
        // domain list alone makes the view retreat.
        QVERIFY(h.browser->calls.isEmpty());
        // Blocked pages never get the install script.
        Q_EMIT h.browser->urlChanged(QStringLiteral("https://pop.ads.example/x"));
        h.browser->calls.clear();
        Q_EMIT h.browser->loadingStateChanged(BrowserLoadingState::NavigationCompleted);
        QVERIFY(h.browser->callsNamed(QStringLiteral("executeScript")).isEmpty());
    }

    void completedNavigationInjects()
    {
        Host h(QStringLiteral("https://players.example/embed/1"));
        // The calls are not cleared in this test, so the sizes are running totals: 0 after
        // about:blank, 1 after the player page, and still 1 after the download host, which gets no
        // script.
        h.browser->navigate(QStringLiteral("about:blank"));
        QVERIFY(h.browser->callsNamed(QStringLiteral("executeScript")).isEmpty());
        h.browser->navigate(QStringLiteral("https://players.example/embed/1"));
        QCOMPARE(h.browser->callsNamed(QStringLiteral("executeScript")).size(), 1);
        h.browser->navigate(QStringLiteral("https://dl1.example/file"));
        QCOMPARE(h.browser->callsNamed(QStringLiteral("executeScript")).size(), 1);
    }

    void downloadHostRestoresPlayer_data()
    {
        QTest::addColumn<bool>("playerSeen");
        QTest::addColumn<QString>("restored");
        QTest::addRow("last player page") << true << "https://players.example/embed/9";
        QTest::addRow("view address") << false << "https://start.example/page";
    }

    void downloadHostRestoresPlayer()
    {
        QFETCH(bool, playerSeen);
        QFETCH(QString, restored);
        Host h(QStringLiteral("https://start.example/page"));
        // The single slash is deliberate: the view must remember the repaired address, since that
        // is what the first row expects it to load again.
        if (playerSeen)
            h.browser->navigate(QStringLiteral("https:/players.example/embed/9"));
        h.browser->calls.clear();
        // The offer comes before the address change because it is what arms the restore. The file
        // name is taken from the path in the second field and the cookies from the third.
        Q_EMIT h.browser->downloadEvent({QStringLiteral("https://dl1.example/f.mp4"), QStringLiteral("C:\\Users\\x\\Film 1.mp4"),
                                         QStringLiteral("a=1"), QStringLiteral("offer")});
        QCOMPARE(h.offers.size(), 1);
        QCOMPARE(h.offers.first().suggestedFileName, QStringLiteral("Film 1.mp4"));
        QCOMPARE(h.offers.first().cookies, QStringLiteral("a=1"));
        Q_EMIT h.browser->urlChanged(QStringLiteral("https://dl1.example/f.mp4"));
        QCOMPARE(h.loads(), QStringList{restored});
        // A load error while the offer is pending is ignored.
        Q_EMIT h.browser->loadError(QStringLiteral("aborted"));
        QVERIFY(h.pages().isEmpty());
        // The flag clears after two seconds: the download host alone no longer restores.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The macro evaluates this lambda again and again, so each round clears the calls
                // and repeats the navigation. While the flag is set, a round records a load and
                // yields false; the first round without one ends the wait. The 5000 ms limit
                // leaves ample room beyond the two seconds.
                h.browser->calls.clear();
                Q_EMIT h.browser->urlChanged(QStringLiteral("https://dl2.example/g"));
                return h.loads().isEmpty();
            }(),
            5000);
    }

    void offerFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // Backslash and slash paths are both split whatever system the test runs on, and a space
        // in the name survives.
        QTest::addRow("windows path") << "C:\\Downloads\\a b.mkv"
                                      << "a b.mkv";
        QTest::addRow("unix path") << "/tmp/x/y.mp4"
                                   << "y.mp4";
        QTest::addRow("empty") << ""
                               << "video.mp4";
        // Nothing follows the last separator, so the name is empty and falls back to video.mp4,
        // just as for an empty path.
        QTest::addRow("trailing slash") << "C:\\dir\\"
                                        << "video.mp4";
    }

    void offerFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(DesktopDownloadOffer::fromBrowser(QStringLiteral("https://u"), {}, path).suggestedFileName, name);
    }

    void ignoresNonOfferDownloads()
    {
        Host h{QString()};
        // Either condition is enough to drop an event: this one has an address but is not an
        // offer, and the next is an offer without an address.
        Q_EMIT h.browser->downloadEvent({QStringLiteral("https://dl1.example/f"), {}, {}, QStringLiteral("progress")});
        Q_EMIT h.browser->downloadEvent({QString(), {}, {}, QStringLiteral("offer")});
        QVERIFY(h.offers.isEmpty());
    }

    void loadErrors()
    {
        Host h{QString()};
        Q_EMIT h.browser->urlChanged(QStringLiteral("https://nowhere.example/"));
        Q_EMIT h.browser->loadError(QStringLiteral("x"));
        Q_EMIT h.browser->loadError(QStringLiteral("x"));
        // Two errors in a row give one error page, so a failure reported while that page is
        // showing does not load it again.
        QCOMPARE(h.pages(), QStringList{QStringLiteral("<p>asset error page</p>")});
        // After a completed player page, errors never replace it.
        h.browser->navigate(QStringLiteral("https://players.example/embed/1"));
        Q_EMIT h.browser->loadError(QStringLiteral("x"));
        // Still the page from before: the list was not cleared, so a second error page would make
        // this 2.
        QCOMPARE(h.pages().size(), 1);
    }

    void builtInErrorPage()
    {
        QTemporaryDir empty;
        setDesktopAssetRoot(empty.path());
        Host h{QString()};
        Q_EMIT h.browser->loadError(QStringLiteral("x"));
        // Restored before the checks, because a failing check returns at once and would leave the
        // following tests without assets. The page has already been recorded by then.
        setDesktopAssetRoot(m_assets.path());
        QCOMPARE(h.pages().size(), 1);
        QVERIFY(h.pages().first().contains(QStringLiteral("Ошибка подключения")));
    }

    void initFailures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("errorPages");
        // The two stages differ in what can still be shown. If initialize fails there is no usable
        // browser, hence no error page; if the first load fails the browser is ready and displays
        // one.
        QTest::addRow("initialize") << "initialize"
                                    << "WindowsDesktopWebView init failed: 0x80004005 initialize refused" << 0;
        QTest::addRow("first load") << "loadUrl"
                                    << "WindowsDesktopWebView init failed: 0x80004005 loadUrl refused" << 1;
    }

    void initFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, log);
        QFETCH(int, errorPages);
        // Must be registered before Host is built, since the warning is logged during
        // construction. Qt Test also fails the test if the announced message never arrives.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(log));
        Host h(QStringLiteral("https://players.example/embed/1"), {}, {}, {failing});
        // The handle is handed out after the first load has succeeded, so neither failure delivers
        // one.
        QVERIFY(h.handles.isEmpty());
        QCOMPARE(h.pages().size(), errorPages);
        QCOMPARE(h.view->browserReady(), errorPages > 0);
    }

    void changedParameters()
    {
        Host h(QStringLiteral("https://players.example/embed/1"));
        h.browser->calls.clear();
        // Apart from the outer spaces the address is the one already loaded. New block rules
        // therefore take effect at once without a reload, which would interrupt playback.
        h.view->updateParams(h.params(QStringLiteral(" https://players.example/embed/1 "), {QStringLiteral("new.example")}));
        QCOMPARE(h.browser->domains, QStringList{QStringLiteral("new.example")});
        QVERIFY(h.loads().isEmpty());
        h.view->updateParams(h.params(QStringLiteral("https://players.example/embed/2")));
        QCOMPARE(h.loads(), QStringList{QStringLiteral("https://players.example/embed/2")});
        // Makes loads fail from here on. Unlike a failure at start, this one is logged under
        // loadUrl, and the error page takes the place of the requested address.
        h.browser->failing << QStringLiteral("loadUrl");
        QTest::ignoreMessage(QtWarningMsg, "WindowsDesktopWebView loadUrl failed: 0x80004005 loadUrl refused");
        h.view->updateParams(h.params(QStringLiteral("https://players.example/embed/3")));
        QCOMPARE(h.pages().size(), 1);
    }

    // The relay's envelope comes off before the screen sees a frame's message;
    // the frames it passed and the top page's moves go along.
    void handlePassesFrameOriginsAndPageMoves()
    {
        Host h{QString()};
        DesktopPlayerHandle *handle = h.handles.first();
        // The spies must be connected before the first emit, as a signal sent earlier is not
        // recorded.
        QSignalSpy plain(handle, &DesktopPlayerHandle::webMessage);
        QSignalSpy bridge(handle, &DesktopPlayerHandle::bridgeMessage);
        QSignalSpy moves(handle, &DesktopPlayerHandle::pageUrlChanged);
        const QJsonObject escape{{QStringLiteral("vyx"), QStringLiteral("escape")}};
        Q_EMIT h.browser->webMessageReceived(
            QJsonObject{{QStringLiteral("__vyxRelayedFrom"),
                         QJsonArray{QStringLiteral("https://a.example"), QStringLiteral("https://b.example")}},
                        {QStringLiteral("message"), escape}});
        // The origin field is a number instead of a list. The message is still unwrapped and
        // delivered, but its origins become a list with one empty string, not an empty list.
        Q_EMIT h.browser->webMessageReceived(
            QJsonObject{{QStringLiteral("__vyxRelayedFrom"), 5}, {QStringLiteral("message"), escape}});
        Q_EMIT h.browser->urlChanged(QStringLiteral("https://elsewhere.example/"));
        QCOMPARE(plain.size(), 2);
        QCOMPARE(plain.first().first().toJsonValue(), QJsonValue(escape));
        // The second argument of bridgeMessage holds the origins, in the order the relay listed
        // them.
        QCOMPARE(bridge.at(0).at(1).toStringList(),
                 (QStringList{QStringLiteral("https://a.example"), QStringLiteral("https://b.example")}));
        QCOMPARE(bridge.at(1).at(1).toStringList(), QStringList{QString()});
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().first().toString(), QStringLiteral("https://elsewhere.example/"));
    }

    void newWindows_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("opens");
        // The https address and the user's own action are both needed. Each of the other rows
        // breaks one of these: an https pop-up opened by a script, then clicks on a file: and a
        // javascript: address.
        QTest::addRow("link the user activated") << "https://help.example/faq" << true << true;
        QTest::addRow("script's pop-up") << "https://ads.example/" << false << false;
        QTest::addRow("user's click on a file address") << "file:///etc/passwd" << true << false;
        QTest::addRow("user's click on a script address") << "javascript:alert(1)" << true << false;
    }

    void newWindows()
    {
        QFETCH(QString, url);
        QFETCH(bool, userInitiated);
        QFETCH(bool, opens);
        QCOMPARE(BridgePolicy::opensInDesktopBrowser(QUrl(url), userInitiated), opens);
    }

    void handleDecodesScriptResults()
    {
        Host h{QString()};
        QCOMPARE(h.handles.size(), 1);
        DesktopPlayerHandle *handle = h.handles.first();
        QSignalSpy messages(handle, &DesktopPlayerHandle::webMessage);
        // This message has no relay envelope and must come through unchanged.
        Q_EMIT h.browser->webMessageReceived(QJsonObject{{QStringLiteral("vyx"), QStringLiteral("ad")}});
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toJsonValue().toObject().value(QStringLiteral("vyx")).toString(), QStringLiteral("ad"));

        // Script results arrive as JSON text. Here that text is a quoted string whose content
        // looks like JSON itself; it is decoded once, so the caller receives the string
        // {"collapse_id":"5"} and not an object.
        h.browser->scriptResult = QStringLiteral("\"{\\\"collapse_id\\\":\\\"5\\\"}\"");
        auto result = awaitTask(handle->executeScript(QStringLiteral("x")));
        QVERIFY(result.has_value());
        QCOMPARE(result->toString(), QStringLiteral("{\"collapse_id\":\"5\"}"));
        h.view->dispose();
        // The handle outlives the browser session: after dispose a script call completes with no
        // value, so callers have to check the result before using it.
        QVERIFY(!awaitTask(handle->executeScript(QStringLiteral("x"))).has_value());
        QVERIFY(h.browser->calls.contains(QStringLiteral("dispose")));
    }

    void addressTests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("player");
        // The configured fragment is dl1.example; the host matches although it has a subdomain in
        // front and capitals in it.
        QTest::addRow("fragment host") << "https://A.DL1.example/x" << true << false;
        // The host is a player host, yet the path makes it a download. The download test takes
        // precedence, so the address must not count as a player page as well.
        QTest::addRow("video.download.php") << "https://players.example/video.download.php?x" << true << false;
        // download.php counts only together with a link parameter, in any letter case; the next
        // row shows the same path without one being neither kind.
        QTest::addRow("download.php with link") << "https://s/Download.php?LINK=1" << true << false;
        QTest::addRow("download.php alone") << "https://s/download.php" << false << false;
        QTest::addRow("player host") << "https://Players.example/x" << false << true;
        QTest::addRow("guide host") << "https://guide.example/x" << false << true;
        QTest::addRow("embed path") << "https://x/EMBED/1" << false << true;
        QTest::addRow("watch page") << "https://x/video.watch.php" << false << true;
    }

    void addressTests()
    {
        QFETCH(QString, url);
        QFETCH(bool, download);
        QFETCH(bool, player);
        // Both functions are checked on every row, so a change that makes one address match both
        // kinds is caught.
        QCOMPARE(isDesktopDownloadHost(url), download);
        QCOMPARE(looksLikeDesktopPlayerPage(url), player);
    }
};

// Runs with a core application and no GUI, which suffices because the browser is scripted, while
// timers such as the two-second download flag still work. The moc include below is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDesktopWebView)
#include "test_desktop_webview.moc"
