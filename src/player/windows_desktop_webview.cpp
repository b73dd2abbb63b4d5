/*
 * Hosts a browser view for player and stream pages and steers it by its events. Start-up is a
 * coroutine that initializes the browser, sets rules and scripts, subscribes to events, loads the
 * first address and hands out a script handle. Afterwards address changes, finished navigations,
 * load errors and download offers decide whether to go back, inject scripts, restore the player or
 * show an error page. The handlers share the current address, the last player address and flags
 * for a loaded player, a shown error and a pending offer. Coroutines that use members after a wait
 * first check that the object still exists.
 */
#include "player/windows_desktop_webview.h"

#include "core/app_config.h"
#include "core/request_rules.h"
#include "core/url_utils.h"
#include "player/browser_platform_error.h"
#include "player/desktop_webview_shared.h"
#include "player/hls_utils.h"
#include "player/stream_player_html.h"
#include "player/watch_url.h"
#include "player/win_player_handle.h"

#include <QLoggingCategory>
#include <algorithm>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDesktopWebView, "vyx.player.webview")

namespace {

const QColor kBackground(0x19, 0x22, 0x2D);
constexpr int kPopupsInSameView = 2;
// For this long after a download offer, load errors do not bring up the error page.
constexpr int kOfferFlagMs = 2000;

QString errorText(const std::exception &e)
{
    if (const auto *platform = dynamic_cast<const BrowserPlatformError *>(&e))
        return platform->code() + QLatin1Char(' ') + platform->message();
    return QString::fromUtf8(e.what());
}

bool isNavigable(const QString &url)
{
    return !url.isEmpty() && url != QLatin1String("about:blank");
}

// "host" set once; a repeated key keeps its last value at its first position.
QString withHostParameter(const QUrl &url, const QString &host)
{
    // A list keeps the order of the keys: "a=1&b=2&a=3" becomes "a=3&b=2", and a new "host" goes
    // to the end.
    QList<QPair<QString, QString>> items;
    for (const QString &part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = formDecodeComponent(eq < 0 ? part : part.left(eq));
        const QString value = eq < 0 ? QString() : formDecodeComponent(part.mid(eq + 1));
        auto it = std::find_if(items.begin(), items.end(), [&](const auto &item) { return item.first == key; });
        if (it != items.end())
            it->second = value;
        else
            items.append({key, value});
    }
    // Repeated keys are merged by now, so at most one "host" is left to replace.
    auto it = std::find_if(items.begin(), items.end(), [](const auto &item) { return item.first == QLatin1String("host"); });
    if (it != items.end())
        it->second = host;
    else
        items.append({QStringLiteral("host"), host});

    QStringList parts;
    for (const auto &[key, value] : items)
        parts << formEncodeComponent(key) + QLatin1Char('=') + formEncodeComponent(value);
    QString out = url.scheme() + QLatin1String("://") + url.authority(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded)
        + QLatin1Char('?') + parts.join(QLatin1Char('&'));
    if (url.hasFragment())
        out += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    return out;
}

// A missing asset becomes an empty text, which guarded() turns into nothing, so the remaining
// scripts still work.
QString asset(const char *name)
{
    return loadDesktopAsset(QStringLiteral("assets/js/") + QLatin1String(name)).value_or(QString());
}

// Each script is guarded so that one failing script does not stop the rest.
QString guarded(const QString &script)
{
    if (script.trimmed().isEmpty())
        return {};
    return QStringLiteral("try {\n") + script + QStringLiteral("\n} catch (e) {}\n");
}

} // namespace

WindowsDesktopWebView::WindowsDesktopWebView(BrowserView *controller, DesktopWebViewParams params, QObject *parent)
    : QObject(parent), m_controller(controller), m_params(std::move(params))
{
    // As a child the view is deleted together with this object, after the destructor has disposed
    // of it.
    controller->setParent(this);
    // The coroutine starts at once but the constructor does not wait for it. The view is usable
    // only when browserReadyChanged() has been emitted.
    _init();
}

WindowsDesktopWebView::~WindowsDesktopWebView()
{
    dispose();
}

// Joins the script assets into one text. The relay stands outside install() and runs at once,
// while the others wait until the document has been parsed.
QString WindowsDesktopWebView::buildInstallScript(bool fullscreenBridge)
{
    const QString relay = asset("injection_frame_relay.js");
    const QString bridge = asset("injection_fullscreen_bridge.js");
    const QString common = asset("injection_common.js");
    const QString desktop = asset("injection_desktop_bridge.js");
    const QString history = asset("injection_watch_history.js");
    const QString tv = asset("injection_tv_controls.js");

    QString script = relay;
    // The leading semicolon closes a relay that ends without one; otherwise this parenthesis would
    // be read as a call of its last expression.
    script += QStringLiteral("\n;(function () {\nfunction install() {\n");
    if (fullscreenBridge)
        script += guarded(bridge);
    script += guarded(common);
    // The watch page gets only the common script and, when asked for, the full-screen bridge; the
    // desktop, history and TV scripts are for other pages.
    script += QStringLiteral("if (!location.pathname.endsWith('/video.watch.php')) {\n");
    script += guarded(desktop) + guarded(history) + guarded(tv);
    // The same text runs at document creation and again after a finished navigation, so it has to
    // cope with a document still loading as well as with a ready one.
    script += QStringLiteral("}\n}\n"
                             "if (document.readyState === 'loading') {\n"
                             "  document.addEventListener('DOMContentLoaded', install, { once: true });\n"
                             "} else {\n"
                             "  install();\n"
                             "}\n"
                             "})();\n");
    return script;
}

// The fallback when the error page asset is missing or fails to load. It needs no file, and its
// background is the colour of kBackground.
QString WindowsDesktopWebView::builtInErrorPage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error</title><style>"
                          "html,body{margin:0;height:100%;background:#19222d;color:#ffffff;font-family:sans-serif;}"
                          "body{display:flex;flex-direction:column;align-items:center;justify-content:center;text-align:center;}"
                          "p{color:#cccccc;font-size:18px;}"
                          "</style></head><body><h1>Ошибка подключения</h1>"
                          "<p>Не удалось загрузить страницу. Проверьте интернет-соединение и попробуйте снова.</p>"
                          "</body></html>");
}

QCoro::Task<> WindowsDesktopWebView::_init()
{
    // Lives in the coroutine's own frame, so it can still be read when this object is deleted
    // during a wait. m_disposed covers an object that still exists but has been shut down. Both
    // are checked after each wait before any member is used.
    QPointer<WindowsDesktopWebView> self(this);
    _installScript = buildInstallScript(m_params.fullscreenBridge);
    const QString initial = m_params.url.value_or(QString()).trimmed();
    // co_await is not allowed in a catch block, so the failure is noted here and the error page
    // shown after the try.
    std::optional<QString> failure;
    try {
        co_await m_controller->initialize();
        if (!self || m_disposed)
            co_return;
        // From here on updateParams() may send rules to the browser, and the error page can be
        // shown.
        m_browserInitialized = true;
        co_await _applyRequestRules();
        if (!self || m_disposed)
            co_return;
        co_await m_controller->setBackgroundColor(kBackground);
        if (!self || m_disposed)
            co_return;
        co_await m_controller->setPopupWindowPolicy(kPopupsInSameView);
        if (!self || m_disposed)
            co_return;
        // Registered before the first load, so that the first document gets the scripts too.
        co_await m_controller->addScriptToExecuteOnDocumentCreated(*_installScript);
        if (!self || m_disposed)
            co_return;

        BrowserView *c = m_controller;
        // Connected before the first load so that its address changes and errors are handled. The
        // connections are kept for dispose() to cut.
        _subscriptions << connect(c, &BrowserView::urlChanged, this, &WindowsDesktopWebView::_onUrlChanged)
                       << connect(c, &BrowserView::loadingStateChanged, this, &WindowsDesktopWebView::_onLoadingState)
                       << connect(c, &BrowserView::loadError, this, &WindowsDesktopWebView::_onLoadError)
                       << connect(c, &BrowserView::downloadEvent, this, &WindowsDesktopWebView::_onDownloadOffer)
                       << connect(c, &BrowserView::containsFullScreenElementChanged, this, [this](bool value) {
                              if (m_params.onHtmlFullscreenChanged)
                                  m_params.onHtmlFullscreenChanged(value);
                          });

        if (!initial.isEmpty()) {
            co_await _loadUrlInternal(initial);
            if (!self || m_disposed)
                co_return;
        }

        m_handle = std::make_unique<WinPlayerHandle>(m_controller);
        // The callback may dispose of or delete this object, so the check below is needed although
        // nothing was awaited.
        if (m_params.onControllerReady)
            m_params.onControllerReady(m_handle.get());
        if (!self || m_disposed)
            co_return;
        m_browserReady = true;
        Q_EMIT browserReadyChanged();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self || !failure)
        co_return;
    qCWarning(lcDesktopWebView).noquote() << "WindowsDesktopWebView init failed: " + *failure;
    // Without an initialized browser there is nowhere to show an error page, and readiness is not
    // announced. After a later failure it is announced, with the error page in the view.
    if (m_disposed || !m_browserInitialized)
        co_return;
    co_await _showErrorPage();
    if (!self || m_disposed)
        co_return;
    m_browserReady = true;
    Q_EMIT browserReadyChanged();
}

// Works from the current m_params, so updateParams() stores the new ones before calling this.
QCoro::Task<> WindowsDesktopWebView::_applyRequestRules()
{
    QStringList urls;
    for (const QString &u : std::as_const(m_params.blockedUrls))
        urls << u.trimmed();
    co_await m_controller->setRequestRules(RequestRules(m_params.blockedDomains, {}).nativeDomains(), urls);
}

// Throws on an address that does not parse or load. Both callers catch that and show the error
// page.
QCoro::Task<> WindowsDesktopWebView::_loadUrlInternal(QString url)
{
    const QString normalized = normalizeHttpUrl(url);
    const QUrl parsed(normalized);
    if (!parsed.isValid())
        throw std::invalid_argument(("Invalid URL: " + parsed.errorString()).toStdString());
    QString target = normalized;
    if (parsed.path().startsWith(QLatin1String("/embed/movie/")))
        target = withHostParameter(parsed, AppConfig::instance().catalogueHost);
    // A playlist is not a page of its own, so it is wrapped in the generated player page; other
    // addresses are opened directly.
    if (isHlsUrl(target))
        co_await m_controller->loadStringContent(buildInAppStreamPlayerHtml(target));
    else
        co_await m_controller->loadUrl(target);
}

void WindowsDesktopWebView::_onUrlChanged(const QString &url)
{
    // Stored even for a blank page, because the other handlers judge by the address the view is at
    // now.
    _currentUrl = url;
    if (!isNavigable(url))
        return;
    const QString normalized = normalizeHttpUrl(url);
    // A download host is never remembered as the player page. With an offer pending the download
    // is already in hand and the player comes back; without one the page is left until an offer or
    // an error arrives.
    if (isDesktopDownloadHost(normalized)) {
        if (_downloadOfferPending)
            _restorePlayer();
        return;
    }
    if (looksLikeDesktopPlayerPage(normalized))
        _lastPlayerUrl = normalized;
    // The address is tested as received and as normalized, and a match of either form is enough to
    // leave the page.
    if (isBlockedDesktopUrl(url, m_params.blockedDomains) || isBlockedDesktopUrl(normalized, m_params.blockedDomains))
        stopAndGoBack();
}

// The two steps fail independently: going back is tried even when stopping threw, and neither
// error reaches the caller.
QCoro::Task<> WindowsDesktopWebView::stopAndGoBack()
{
    QPointer<WindowsDesktopWebView> self(this);
    try {
        co_await m_controller->stop();
    } catch (...) { }
    if (!self || !m_controller)
        co_return;
    try {
        co_await m_controller->goBack();
    } catch (...) { }
}

void WindowsDesktopWebView::_onLoadingState(BrowserLoadingState state)
{
    if (state != BrowserLoadingState::NavigationCompleted)
        return;
    // A finished navigation allows the error page to be shown again at the next load error.
    _errorShown = false;
    const QString current = _currentUrl.value_or(QString());
    if (!isNavigable(current) || !current.startsWith(QLatin1String("http")))
        return;
    const QString normalized = normalizeHttpUrl(current);
    if (isDesktopDownloadHost(normalized))
        return;
    if (isBlockedDesktopUrl(current, m_params.blockedDomains) || isBlockedDesktopUrl(normalized, m_params.blockedDomains))
        return;
    if (looksLikeDesktopPlayerPage(normalized)) {
        _lastPlayerUrl = normalized;
        // Once this is set, _onLoadError() leaves the view as it is instead of covering it with
        // the error page.
        _playerLoaded = true;
    }
    _injectScripts();
}

QCoro::Task<> WindowsDesktopWebView::_injectScripts()
{
    if (!_installScript || !m_controller)
        co_return;
    // The caller does not wait for this coroutine, so a failure is caught and logged here.
    try {
        co_await m_controller->executeScript(*_installScript);
    } catch (const std::exception &e) {
        qCWarning(lcDesktopWebView).noquote() << "WindowsDesktopWebView inject failed: " + errorText(e);
    }
}

void WindowsDesktopWebView::_onLoadError(const QString &)
{
    // Turning a navigation into a download can end it with a load error, which is no reason to
    // show an error page while an offer is pending.
    if (_downloadOfferPending)
        return;
    if (_currentUrl && isDesktopDownloadHost(normalizeHttpUrl(*_currentUrl))) {
        _restorePlayer();
        return;
    }
    // _errorShown is set before the page is loaded, so further errors in the meantime do not load
    // it a second time.
    if (!_playerLoaded && !_errorShown) {
        _errorShown = true;
        _showErrorPage();
    }
}

void WindowsDesktopWebView::_onDownloadOffer(const BrowserDownloadEvent &event)
{
    if (event.state != QLatin1String("offer") || event.url.isEmpty())
        return;
    // Set before the player is restored, so that errors from the navigation being left are already
    // ignored.
    _downloadOfferPending = true;
    if (_currentUrl && isDesktopDownloadHost(normalizeHttpUrl(*_currentUrl)))
        _restorePlayer();
    if (m_params.onDownloadOffer)
        m_params.onDownloadOffer(DesktopDownloadOffer::fromBrowser(event.url, event.cookies, event.suggestedPath));
    // The timer is tied to this object and does not fire after its deletion.
    QTimer::singleShot(kOfferFlagMs, this, [this] { _downloadOfferPending = false; });
}

QCoro::Task<> WindowsDesktopWebView::_restorePlayer()
{
    QPointer<WindowsDesktopWebView> self(this);
    // The last player page seen is preferred, and the configured address is used when there was
    // none. If loading it throws, one step back in the history is tried instead.
    QString target = _lastPlayerUrl.value_or(QString());
    if (target.isEmpty())
        target = m_params.url.value_or(QString()).trimmed();
    if (target.isEmpty() || !m_controller)
        co_return;
    bool failed = false;
    try {
        co_await m_controller->loadUrl(normalizeHttpUrl(target));
    } catch (...) {
        failed = true;
    }
    if (!failed || !self || !m_controller)
        co_return;
    try {
        co_await m_controller->goBack();
    } catch (...) { }
}

QCoro::Task<> WindowsDesktopWebView::_showErrorPage()
{
    QPointer<WindowsDesktopWebView> self(this);
    if (!m_browserInitialized || !m_controller)
        co_return;
    const std::optional<QString> page = loadDesktopAsset(QStringLiteral("assets/js/player_error.html"));
    // Stays false when the asset is missing or its loading throws; both cases lead to the built-in
    // page below.
    bool shown = false;
    if (page) {
        try {
            co_await m_controller->loadStringContent(*page);
            shown = true;
        } catch (...) { }
    }
    if (shown || !self || !m_controller)
        co_return;
    try {
        co_await m_controller->loadStringContent(builtInErrorPage());
    } catch (...) { }
}

// Loads an address for updateParams(), which does not wait for the outcome, so errors end here as
// a log entry and the error page. Before the browser is initialized the call does nothing.
QCoro::Task<> WindowsDesktopWebView::_loadOrHandOff(QString url)
{
    QPointer<WindowsDesktopWebView> self(this);
    if (!m_browserInitialized || !m_controller)
        co_return;
    bool failed = false;
    try {
        co_await _loadUrlInternal(url);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcDesktopWebView).noquote() << "WindowsDesktopWebView loadUrl failed: " + errorText(e);
        failed = true;
    }
    if (failed && self)
        co_await _showErrorPage();
}

void WindowsDesktopWebView::updateParams(DesktopWebViewParams params)
{
    // Has to be read before the new parameters replace the old ones, or the comparison below would
    // find no change.
    const QString oldUrl = m_params.url.value_or(QString()).trimmed();
    m_params = std::move(params);
    if (m_disposed)
        return;
    if (m_browserInitialized)
        _applyRequestRules();
    const QString newUrl = m_params.url.value_or(QString()).trimmed();
    // The same address is not loaded again, and an emptied one leaves the current page standing.
    if (newUrl != oldUrl && !newUrl.isEmpty())
        _loadOrHandOff(newUrl);
}

// May be called repeatedly; the destructor calls it too. The flag is set first so that waiting
// coroutines stop when they resume, and the signals are cut before the view is disposed of, so its
// closing does not reach the handlers.
void WindowsDesktopWebView::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    for (const auto &connection : std::as_const(_subscriptions))
        disconnect(connection);
    _subscriptions.clear();
    if (m_controller)
        m_controller->dispose();
}
