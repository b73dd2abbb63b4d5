/*
 * Carries out the browser operations on a WebEngineView that lives in QML, by setting properties
 * and invoking methods by name on the item and its page helper. In return QML calls the report
 * methods, which turn its events into BrowserView signals. Most operations finish without
 * suspending, but executeScript() waits for scriptDone and goBack() may wait for loadSettled, so
 * both must check again afterwards whether the view still exists. Once dispose() has set
 * m_disposed, most operations return at once and most reports are dropped.
 */
#include "player/browser/webengine_browser_view.h"

#include "player/browser/browser_environment.h"
#include "player/browser/browser_request_interceptor.h"
#include "player/browser_platform_error.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>

namespace {

// window.chrome.webview.postMessage in the top document, over the view's own
// QWebChannel; frames reach it through the frame relay page script.
QString channelShim()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // If the resource cannot be read, the shim still installs, but posted text stays in its queue
    // unless the page itself defines QWebChannel.
    const QString channelJs = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    // Text posted before the channel is up waits in queue and is sent in order once host is known.
    // connect() retries 100 times, 50 ms apart, so it gives up after about 5 seconds. The
    // __vyxHost mark keeps a second run from replacing postMessage and its queue. A value that
    // JSON cannot express, such as undefined or a cyclic object, is sent as String(value).
    return channelJs + QStringLiteral(R"(
;(function () {
  window.chrome = window.chrome || {};
  var wv = window.chrome.webview = window.chrome.webview || {};
  if (wv.__vyxHost) return;
  wv.__vyxHost = true;
  var queue = [], host = null, tries = 0;
  wv.postMessage = function (value) {
    var text;
    try { text = JSON.stringify(value); } catch (e) { text = undefined; }
    if (text === undefined) text = String(value);
    if (host) host.post(text); else queue.push(text);
  };
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
      if (tries++ < 100) setTimeout(connect, 50);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.vyxHost;
      queue.splice(0).forEach(function (t) { host.post(t); });
    });
  }
  connect();
})();
)");
}

} // namespace

WebEngineBrowserView::WebEngineBrowserView(QQuickItem *webView, QObject *page, QObject *parent)
    : BrowserView(parent), m_web(webView), m_page(page)
{ }

WebEngineBrowserView::~WebEngineBrowserView()
{
    // The filter keys its rules by this object's address, so they must be removed before the
    // object goes. A dispose() made earlier turns this one into a no-op.
    dispose();
}

void WebEngineBrowserView::requireView() const
{
    // Both are guarded pointers that turn null when QML destroys the objects. Thrown inside a
    // coroutine, the error reaches the caller where the task is awaited.
    if (!m_web || !m_page)
        throw BrowserPlatformError(QStringLiteral("E_ABORT"), QStringLiteral("browser view is gone"));
}

QCoro::Task<> WebEngineBrowserView::initialize()
{
    requireView();
    BrowserEnvironment *env = BrowserEnvironment::instance();
    if (!env)
        throw BrowserPlatformError(QStringLiteral("E_NOT_INITIALIZED"), QStringLiteral("browser environment is not initialised"));
    // The final false keeps the shim out of subframes. The arguments are wrapped in QVariant
    // because untyped parameters of a QML function are matched that way.
    QMetaObject::invokeMethod(m_page, "addScript", Q_ARG(QVariant, QStringLiteral("vyx-channel")), Q_ARG(QVariant, channelShim()),
                              Q_ARG(QVariant, false));
    co_return;
}

QCoro::Task<> WebEngineBrowserView::setRequestRules(QStringList domains, QStringList urls)
{
    // Rules set after dispose() would stay in the filter for good, since dispose() does its
    // cleanup only once.
    if (m_disposed)
        co_return;
    if (BrowserEnvironment *env = BrowserEnvironment::instance())
        env->interceptor()->setRules(this, domains, urls);
    co_return;
}

QCoro::Task<> WebEngineBrowserView::setBackgroundColor(QColor color)
{
    if (m_disposed)
        co_return;
    requireView();
    m_web->setProperty("backgroundColor", color);
    co_return;
}

QCoro::Task<> WebEngineBrowserView::setPopupWindowPolicy(int policy)
{
    // Only stored; DesktopWebView::opensPopupsInPlace() reads it later.
    m_popupPolicy = policy;
    co_return;
}

QCoro::Task<> WebEngineBrowserView::addScriptToExecuteOnDocumentCreated(QString script)
{
    if (m_disposed)
        co_return;
    requireView();
    // Unlike the channel shim, this script also goes into subframes.
    QMetaObject::invokeMethod(m_page, "addScript", Q_ARG(QVariant, QStringLiteral("vyx-install")), Q_ARG(QVariant, script),
                              Q_ARG(QVariant, true));
    co_return;
}

QCoro::Task<> WebEngineBrowserView::loadUrl(QString url)
{
    if (m_disposed)
        co_return;
    requireView();
    // Setting the property only begins the navigation; the task ends at once and the outcome
    // arrives through reportLoading().
    m_web->setProperty("url", QUrl(url));
    co_return;
}

QCoro::Task<> WebEngineBrowserView::loadStringContent(QString html)
{
    if (m_disposed)
        co_return;
    requireView();
    // A C++ method of the item, so the arguments keep their exact types. With an empty base
    // address, relative links in the HTML have nothing to resolve against.
    QMetaObject::invokeMethod(m_web, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, QUrl()));
    co_return;
}

QCoro::Task<std::optional<QString>> WebEngineBrowserView::executeScript(QString script)
{
    if (m_disposed || !m_web || !m_page)
        co_return std::nullopt;
    // Ids begin at 1, which leaves 0 free for dispose() to wake the waiters with an id no script
    // has.
    const int id = ++m_nextScript;
    QPointer<WebEngineBrowserView> self(this);
    // The signal is awaited only after this call returns, so the QML helper must answer later; a
    // result reported from inside runScript would go unheard.
    QMetaObject::invokeMethod(m_page, "runScript", Q_ARG(QVariant, id), Q_ARG(QVariant, script));
    // All running scripts share scriptDone, so each waiter wakes for every answer and waits on
    // until its own id comes. With 3 and 4 running, the answer for 4 ends only the second.
    while (true) {
        const auto result = co_await qCoro(this, &WebEngineBrowserView::scriptDone);
        if (!self || m_disposed)
            co_return std::nullopt;
        if (std::get<0>(result) == id)
            co_return std::get<1>(result);
    }
}

QCoro::Task<> WebEngineBrowserView::stop()
{
    if (m_disposed || !m_web)
        co_return;
    QMetaObject::invokeMethod(m_web, "stop");
    co_return;
}

QCoro::Task<> WebEngineBrowserView::goBack()
{
    if (m_disposed || !m_web)
        co_return;
    // A refused navigation commits its error page after the address changes;
    // going back before that would leave the error page in place.
    if (m_loading) {
        QPointer<WebEngineBrowserView> self(this);
        // The wait lasts at most 5 seconds and its result is not looked at, so a load that never
        // settles delays the step back but does not prevent it.
        co_await qCoro(this, &WebEngineBrowserView::loadSettled, std::chrono::seconds(5));
        // The view may have been destroyed or disposed during the wait. self comes first because
        // the members cannot be read once the object is gone.
        if (!self || m_disposed || !m_web)
            co_return;
    }
    QMetaObject::invokeMethod(m_web, "goBack");
    co_return;
}

void WebEngineBrowserView::dispose()
{
    if (m_disposed)
        return;
    // Set before the signal below, so that the scripts it wakes see the mark and return none.
    m_disposed = true;
    if (BrowserEnvironment *env = BrowserEnvironment::instance())
        env->interceptor()->removeRules(this);
    // Pending scripts end with none.
    Q_EMIT scriptDone(0, QString());
}

void WebEngineBrowserView::reportUrl(const QString &url)
{
    if (!m_disposed)
        Q_EMIT urlChanged(url);
}

void WebEngineBrowserView::reportLoading(int status)
{
    if (m_disposed)
        return;
    // Every status but a start counts as settled, so success, stop and failure all release a
    // waiting goBack(), with m_loading already false.
    m_loading = status == QWebEngineLoadingInfo::LoadStartedStatus;
    if (!m_loading)
        Q_EMIT loadSettled();
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        Q_EMIT loadingStateChanged(BrowserLoadingState::Loading);
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        Q_EMIT loadingStateChanged(BrowserLoadingState::NavigationCompleted);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A refused or stopped navigation: nothing is loading any more.
        Q_EMIT loadingStateChanged(BrowserLoadingState::None);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A failure is told through loadError alone; the loading state is not changed here.
        Q_EMIT loadError(QStringLiteral("failed"));
        break;
    default:
        break;
    }
}

void WebEngineBrowserView::reportFullScreen(bool on)
{
    if (!m_disposed)
        Q_EMIT containsFullScreenElementChanged(on);
}

void WebEngineBrowserView::reportDownload(QObject *object)
{
    auto *download = qobject_cast<QWebEngineDownloadRequest *>(object);
    if (!download)
        return;
    // The transfer belongs to the download engine; the browser only offers it.
    const QUrl url = download->url();
    const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    // Cancelled even after dispose(), so that the browser is not left with a transfer nobody
    // follows; only the offer is dropped then.
    download->cancel();
    if (m_disposed)
        return;
    const BrowserEnvironment *env = BrowserEnvironment::instance();
    Q_EMIT downloadEvent(
        {url.toString(QUrl::FullyEncoded), path, env ? env->cookieHeaderFor(url) : QString(), QStringLiteral("offer")});
}

void WebEngineBrowserView::reportScriptResult(int id, const QString &json)
{
    // Passed on even after dispose(), since a waiter that wakes then returns none whatever the id.
    Q_EMIT scriptDone(id, json);
}

void WebEngineBrowserView::reportPostedText(const QString &text)
{
    if (m_disposed)
        return;
    QJsonParseError error{};
    // The brackets make any JSON value, even a bare number or string, a valid array document. The
    // size test then refuses text that is not exactly one value: "1,2" would give two elements and
    // an empty text none.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        Q_EMIT webMessageError(QStringLiteral("undecodable web message: ") + error.errorString());
        return;
    }
    Q_EMIT webMessageReceived(doc.array().at(0));
}
