#pragma once

#include "player/browser_view.h"
#include "player/desktop_webview_params.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class DesktopPlayerHandle;

/// The web view host: installs the page scripts, applies the request rules,
/// plays HLS in the stream page, hands download offers to its screen and
/// brings the player page back, and shows the error page.
class WindowsDesktopWebView : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool browserReady READ browserReady NOTIFY browserReadyChanged)
public:
    /// Takes ownership of the browser view; starts it at once.
    WindowsDesktopWebView(BrowserView *controller, DesktopWebViewParams params, QObject *parent = nullptr);
    ~WindowsDesktopWebView() override;

    /// The screen rebuilt the view with new values.
    void updateParams(DesktopWebViewParams params);
    /// Cancels the feeds and disposes the browser view.
    void dispose();

    /// Draw the browser surface instead of the loading indicator.
    bool browserReady() const { return m_browserReady; }
    const DesktopWebViewParams &params() const { return m_params; }
    BrowserView *controller() const { return m_controller; }

    /// The install script built from the six page-script assets.
    static QString buildInstallScript(bool fullscreenBridge);
    /// Page shown when no error page asset can be read.
    static QString builtInErrorPage();

Q_SIGNALS:
    void browserReadyChanged();

private:
    QCoro::Task<> _init();
    QCoro::Task<> _applyRequestRules();
    QCoro::Task<> _loadUrlInternal(QString url);
    void _onUrlChanged(const QString &url);
    void _onLoadingState(BrowserLoadingState state);
    QCoro::Task<> _injectScripts();
    void _onLoadError(const QString &kind);
    void _onDownloadOffer(const BrowserDownloadEvent &event);
    QCoro::Task<> _restorePlayer();
    QCoro::Task<> _showErrorPage();
    QCoro::Task<> _loadOrHandOff(QString url);
    QCoro::Task<> stopAndGoBack();

    QPointer<BrowserView> m_controller;
    DesktopWebViewParams m_params;
    QList<QMetaObject::Connection> _subscriptions;
    std::unique_ptr<DesktopPlayerHandle> m_handle;
    std::optional<QString> _installScript;
    bool _errorShown = false;
    bool _playerLoaded = false;
    bool _downloadOfferPending = false;
    std::optional<QString> _currentUrl;
    std::optional<QString> _lastPlayerUrl;
    bool m_browserInitialized = false;
    bool m_browserReady = false;
    bool m_disposed = false;
};
