// The browser layer in real Qt WebEngine, offscreen, against loopback pages.
#include "app/app_config.h"
#include "loopback_http_server.h"
#include "player/browser/browser_environment.h"
#include "player/browser/desktop_webview.h"
#include "player/desktop_player_handle.h"
#include "player/desktop_webview_shared.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)

namespace {
constexpr int kWait = 30000;

QString js(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), text}}).toJson(QJsonDocument::Compact))
        .mid(5)
        .chopped(1);
}
} // namespace

class TestBrowser : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    QQmlEngine *m_engine = nullptr;
    LoopbackHttpServer *m_pages = nullptr;  // player pages host
    LoopbackHttpServer *m_ads = nullptr;    // advertising host
    LoopbackHttpServer *m_files = nullptr;  // download host

    struct View {
        std::unique_ptr<QObject> window;
        DesktopWebView *host = nullptr;
        QList<QJsonValue> messages;
        QList<DesktopDownloadOffer> offers;

        DesktopPlayerHandle *handle() const { return host ? host->handle() : nullptr; }
        QJsonValue eval(const QString &script) const
        {
            if (!handle())
                return QJsonValue(QJsonValue::Undefined);
            return QCoro::waitFor(handle()->executeScript(script)).value_or(QJsonValue(QJsonValue::Undefined));
        }
        QString location() const { return eval(QStringLiteral("location.href")).toString(); }
    };

    std::unique_ptr<View> open(const QString &url, const QStringList &domains = {}, const QStringList &urls = {})
    {
        auto toJs = [](const QStringList &list) {
            QStringList quoted;
            for (const QString &s : list)
                quoted << js(s);
            return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
        };
        const QString qml = QStringLiteral(
                                "import QtQuick\nimport QtQuick.Window\nimport Vyx.Browser\n"
                                "Window { width: 640; height: 400; visible: true\n"
                                "  DesktopWebView { anchors.fill: parent; fullscreenBridge: true; url: %1; blockedDomains: %2; blockedUrls: %3 } }")
                                .arg(js(url), toJs(domains), toJs(urls));
        QQmlComponent component(m_engine);
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("memory:/view.qml")));
        auto view = std::make_unique<View>();
        for (int i = 0; i < 300 && component.isLoading(); ++i)
            QTest::qWait(100);
        view->window.reset(component.create());
        if (!view->window) {
            qWarning() << component.errors();
            return view;
        }
        view->host = view->window->findChild<DesktopWebView *>();
        View *v = view.get();
        connect(view->host, &DesktopWebView::controllerReady, this, [v](DesktopPlayerHandle *handle) {
            connect(handle, &DesktopPlayerHandle::webMessage, handle, [v](const QJsonValue &m) { v->messages << m; });
        });
        connect(view->host, &DesktopWebView::downloadOffer, this, [v](const DesktopDownloadOffer &o) { v->offers << o; });
        return view;
    }

    QString embedPage(const QString &extra = {}) const
    {
        return QStringLiteral("<!doctype html><html><head><meta charset=utf-8>"
                              "<script>window.__vyxPlayerData={collapse_id:'42',season:'2',episode:'3'};</script></head>"
                              "<body><video id=player muted></video>%1</body></html>")
            .arg(extra);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        m_pages = new LoopbackHttpServer(QStringLiteral("127.0.0.1"));
        m_ads = new LoopbackHttpServer(QStringLiteral("127.0.0.2"));
        m_files = new LoopbackHttpServer(QStringLiteral("127.0.0.4"));
        QVERIFY(m_pages->isListening() && m_ads->isListening() && m_files->isListening());

        AppConfig config;
        config.catalogueHost = QStringLiteral("127.0.0.1");
        config.playerPagesHost = QStringLiteral("127.0.0.1");
        config.downloadHostFragments = {QStringLiteral("127.0.0.4")};
        AppConfig::set(config);
        setDesktopAssetRoot(QStringLiteral(VYX_SOURCE_DIR "/assets"));

        initializeWindowsWebViewEnvironment(m_data.filePath(QStringLiteral("webview")));
        m_engine = new QQmlEngine(this);
        m_engine->addImportPath(QStringLiteral(VYX_BINARY_DIR "/qml"));

        const QString watch = m_pages->origin() + QStringLiteral("/embed/movie/42");
        m_pages->page(QStringLiteral("/embed/movie/42"),
                      embedPage(QStringLiteral("<script src=\"%1/ads/banner.js\"></script>"
                                               "<script src=\"%2/ads/exact.js\"></script>")
                                    .arg(m_ads->origin(), m_pages->origin())));
        m_pages->page(QStringLiteral("/video.watch.php"),
                      QStringLiteral("<!doctype html><iframe id=f src=\"/embed/movie/42\"></iframe>"));
        m_pages->route(QStringLiteral("/ads/exact.js"), {200, "text/javascript", "window.__exactLoaded = true;", {}});
        m_ads->route(QStringLiteral("/ads/banner.js"), {200, "text/javascript", "window.__bannerLoaded = true;", {}});
        m_ads->page(QStringLiteral("/page"), QStringLiteral("<p>ad page"));
        m_files->route(QStringLiteral("/video.download.php"),
                       {200, "video/mp4", QByteArray(4096, 'x'),
                        {{"Content-Disposition", "attachment; filename=\"Film 1.mp4\""}}});
    }

    void pageScriptsAnswerAndPost()
    {
        // The watch page holds the player in a frame: data and messages cross it.
        auto v = open(m_pages->origin() + QStringLiteral("/video.watch.php?conclusion=x"));
        QTRY_VERIFY_WITH_TIMEOUT(v->handle(), kWait);
        const QString fetch = QStringLiteral("JSON.stringify(_VYX_app_injected_API.fetchData())");
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(fetch).toString(),
                                  QStringLiteral("{\"collapse_id\":\"42\",\"season\":\"2\",\"episode\":\"3\"}"), kWait);
        // "watched" comes from the frame through the relay, decoded once: a JSON text.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(v->messages.cbegin(), v->messages.cend(), [](const QJsonValue &m) {
                                     return m.isString() && m.toString().contains(QLatin1String("\"watched\""));
                                 }),
                                 kWait);
        v->messages.clear();
        v->eval(QStringLiteral("window.chrome.webview.postMessage({vyx: 'controls', active: true}); 1"));
        QTRY_COMPARE_WITH_TIMEOUT(v->messages.size(), 1, kWait);
        QCOMPARE(v->messages.first().toObject().value(QStringLiteral("active")).toBool(), true);
        // Commands reach the video in the frame; the install script tolerates a second run.
        v->eval(QStringLiteral("window.__davEzCommand('ok'); 1"));
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(v->messages.cbegin(), v->messages.cend(), [](const QJsonValue &m) {
                                     return m.toString().contains(QLatin1String("\"controls\""));
                                 }),
                                 kWait);
    }

    void requestRulesBlock()
    {
        m_pages->requests.clear();
        m_ads->requests.clear();
        const QString player = m_pages->origin() + QStringLiteral("/embed/movie/42");
        auto v = open(player, {QStringLiteral("*.127.0.0.2")}, {QStringLiteral(" %1/ads/exact.js ").arg(m_pages->origin())});
        QTRY_VERIFY_WITH_TIMEOUT(v->handle(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(QStringLiteral("document.readyState")).toString(), QStringLiteral("complete"), kWait);
        QCOMPARE(v->eval(QStringLiteral("!!window.__bannerLoaded")).toBool(), false);
        QCOMPARE(v->eval(QStringLiteral("!!window.__exactLoaded")).toBool(), false);
        QVERIFY(!m_pages->requests.contains(QStringLiteral("/ads/exact.js")));
        QVERIFY(m_ads->requests.isEmpty());

        v->eval(QStringLiteral("location.href = %1; 1").arg(js(m_ads->origin() + QStringLiteral("/page"))));
        QTest::qWait(1500);
        QTRY_VERIFY2_WITH_TIMEOUT(v->location().startsWith(player),
                                  qPrintable(v->location() + QLatin1Char(' ') + v->host->property("url").toString()), kWait);
        QVERIFY(m_ads->requests.isEmpty());
    }

    void downloadOfferRestoresPlayer()
    {
        const QString player = m_pages->origin() + QStringLiteral("/embed/movie/42");
        auto v = open(player);
        QTRY_VERIFY_WITH_TIMEOUT(v->handle(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(QStringLiteral("document.readyState")).toString(), QStringLiteral("complete"), kWait);
        v->eval(QStringLiteral("document.cookie = 'sid=abc; path=/'; location.href = %1; 1")
                    .arg(js(m_files->origin() + QStringLiteral("/video.download.php?link=1"))));
        QTRY_COMPARE_WITH_TIMEOUT(v->offers.size(), 1, kWait);
        QCOMPARE(v->offers.first().suggestedFileName, QStringLiteral("Film 1.mp4"));
        QVERIFY(v->offers.first().url.startsWith(m_files->origin()));
        QTRY_VERIFY_WITH_TIMEOUT(v->location().startsWith(player), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(v->eval(QStringLiteral("_VYX_app_injected_API.fetchData().collapse_id")).toString(),
                                  QStringLiteral("42"), kWait);
    }

    void hlsPlaysInStreamPage()
    {
        QTemporaryDir media;
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(media.path());
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "8",
                      "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25", "-f", "hls", "-hls_time",
                      "2", "-hls_playlist_type", "vod", "index.m3u8"});
        QVERIFY(ffmpeg.waitForFinished(120000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        m_pages->fileRoot = media.path();

        auto v = open(m_pages->origin() + QStringLiteral("/index.m3u8"));
        QTRY_VERIFY_WITH_TIMEOUT(v->handle(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(v->eval(QStringLiteral("!!document.getElementById('player')")).toBool(), kWait);
        if (!v->eval(QStringLiteral("MediaSource.isTypeSupported('video/mp4; codecs=\"avc1.42E01E\"')")).toBool())
            QSKIP("this Qt WebEngine build has no H.264 decoder");
        QVERIFY(v->eval(QStringLiteral("!!window.Hls")).toBool());
        const QString state = QStringLiteral("(function (v) { return [v.currentTime, v.readyState, v.paused, v.error && v.error.code, v.src, window.__vyxStreamError].join(' '); })(document.getElementById('player'))");
        QTRY_VERIFY2_WITH_TIMEOUT(v->eval(QStringLiteral("document.getElementById('player').currentTime")).toDouble() > 0.5,
                                  qPrintable(v->eval(state).toString()), kWait);
        m_pages->fileRoot.clear();
    }

    void errorPageForUnreachableAddress()
    {
        auto v = open(QStringLiteral("http://127.0.0.1:9/nothing"));
        QTRY_VERIFY_WITH_TIMEOUT(v->handle(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(v->eval(QStringLiteral("document.body ? document.body.innerText : ''"))
                                     .toString()
                                     .contains(QStringLiteral("Ошибка подключения")),
                                 kWait);
    }

    void cleanupTestCase()
    {
        delete m_engine;
        m_engine = nullptr;
    }
};

int main(int argc, char **argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestBrowser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_browser.moc"
