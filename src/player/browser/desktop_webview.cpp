/*
 * Connects the QML screen to the player host: property values become DesktopWebViewParams for a
 * WindowsDesktopWebView, and the report calls from QML go to the WebEngineBrowserView below it.
 * Construction only makes the web channel; componentComplete() queues start(), which builds the
 * browser view, registers the message sink and then creates the host. From then on property
 * changes reach the host through one queued pushParams(). Before start() has run, reported events
 * are dropped.
 */
#include "player/browser/desktop_webview.h"

#include "player/bridge_policy.h"
#include "player/browser/browser_environment.h"
#include "player/browser/browser_request_interceptor.h"
#include "player/browser/web_message_sink.h"
#include "player/browser/webengine_browser_view.h"
#include "player/desktop_player_handle.h"
#include "player/windows_desktop_webview.h"

#include <QDesktopServices>
#include <QQmlWebChannel>
#include <QTimer>
#include <QWebEngineCertificateError>

DesktopWebView::DesktopWebView(QObject *parent) : QObject(parent), m_channel(new QQmlWebChannel(this))
{
    connect(this, &DesktopWebView::paramsChanged, this, [this] {
        // Nothing is lost without a host: start() reads the members itself when it builds one.
        if (!m_host || m_pushQueued)
            return;
        // Several properties change together when the screen rebuilds.
        m_pushQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the push, so that a change made while pushParams() runs queues
            // another one.
            m_pushQueued = false;
            pushParams();
        });
    });
}

DesktopWebView::~DesktopWebView()
{
    // QObject deletes the child host only after this class's members are gone, so it is told to
    // end while they still exist.
    if (m_host)
        m_host->dispose();
}

void DesktopWebView::componentComplete()
{
    m_complete = true;
    // The WebEngineView is complete once the event loop runs again.
    QTimer::singleShot(0, this, &DesktopWebView::start);
}

void DesktopWebView::start()
{
    // Keeps a repeated call from building a second browser view, sink and host.
    if (m_host)
        return;
    m_browser = new WebEngineBrowserView(m_webView, m_page);
    auto *sink = new WebMessageSink(this);
    // The name must equal the one channelShim() looks up in channel.objects; under another name
    // the page's messages would not arrive.
    m_channel->registerObject(QStringLiteral("vyxHost"), sink);
    connect(sink, &WebMessageSink::posted, m_browser, &WebEngineBrowserView::reportPostedText);

    DesktopWebViewParams params;
    params.url = m_url;
    params.blockedDomains = m_blockedDomains;
    params.blockedUrls = m_blockedUrls;
    params.fullscreenBridge = m_fullscreenBridge;
    // The callbacks hold a guarded pointer, which turns null on destruction, so a late call does
    // nothing.
    QPointer<DesktopWebView> self(this);
    params.onHtmlFullscreenChanged = [self](bool value) {
        if (self)
            Q_EMIT self->htmlFullscreenChanged(value);
    };
    params.onControllerReady = [self](DesktopPlayerHandle *handle) {
        if (!self)
            return;
        self->m_handle = handle;
        // Set before the signal hands the handle to QML, so that the JavaScript engine never
        // collects it.
        QJSEngine::setObjectOwnership(handle, QJSEngine::CppOwnership);
        Q_EMIT self->controllerReady(handle);
    };
    params.onDownloadOffer = [self](const DesktopDownloadOffer &offer) {
        if (self)
            Q_EMIT self->downloadOffer(offer);
    };
    m_host = new WindowsDesktopWebView(m_browser, std::move(params), this);
    connect(m_host, &WindowsDesktopWebView::browserReadyChanged, this, &DesktopWebView::browserReadyChanged);
    // The host starts in its constructor and may already be ready; without
    // this the view would stay hidden behind the loading indicator.
    if (m_host->browserReady())
        Q_EMIT browserReadyChanged();
}

void DesktopWebView::pushParams()
{
    if (!m_host)
        return;
    // Starts from the host's present params so that the callbacks set in start() survive; a fresh
    // struct would carry none.
    DesktopWebViewParams params = m_host->params();
    params.url = m_url;
    params.blockedDomains = m_blockedDomains;
    params.blockedUrls = m_blockedUrls;
    params.fullscreenBridge = m_fullscreenBridge;
    m_host->updateParams(std::move(params));
}

bool DesktopWebView::browserReady() const
{
    return m_host && m_host->browserReady();
}

void DesktopWebView::reportUrl(const QUrl &url)
{
    if (m_browser)
        m_browser->reportUrl(url.toString(QUrl::FullyEncoded));
}

void DesktopWebView::reportLoading(int status)
{
    if (m_browser)
        m_browser->reportLoading(status);
}

void DesktopWebView::reportFullScreen(bool on)
{
    if (m_browser)
        m_browser->reportFullScreen(on);
}

void DesktopWebView::reportDownload(QObject *download)
{
    if (m_browser)
        m_browser->reportDownload(download);
}

void DesktopWebView::reportScriptResult(int id, const QString &json)
{
    if (m_browser)
        m_browser->reportScriptResult(id, json);
}

bool DesktopWebView::trustsCertificate(const QWebEngineCertificateError &error) const
{
    const BrowserEnvironment *env = BrowserEnvironment::instance();
    // Without an environment the answer is false, so no certificate error is waived.
    return env && env->trustsCertificate(error);
}

bool DesktopWebView::opensPopupsInPlace() const
{
    // Pop-ups count as opening in place until start() has run; afterwards only policy 2 says so,
    // and a new browser view begins with 0.
    return !m_browser || m_browser->popupWindowPolicy() == 2;
}

void DesktopWebView::handleNewWindow(const QUrl &url, bool userInitiated)
{
    if (BridgePolicy::opensInDesktopBrowser(url, userInitiated) && !refusesAddress(url))
        QDesktopServices::openUrl(url);
}

bool DesktopWebView::refusesAddress(const QUrl &url) const
{
    const BrowserEnvironment *env = BrowserEnvironment::instance();
    // The filter joins the rules of all live views, so an address that another view blocks is
    // refused here too. Without an environment nothing is refused.
    return env && env->interceptor()->blocks(url.toString(QUrl::FullyEncoded));
}
