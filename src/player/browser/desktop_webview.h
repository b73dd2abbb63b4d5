/*
 * Gives QML one object that takes the view's inputs as properties and returns its events as
 * signals. The writable properties share the signal paramsChanged, so a single handler can gather
 * any change into one update. The browser view, host and handle pointers start null and are filled
 * in after the component is complete, so each accessor has to be read with that in mind.
 */
#pragma once

#include "player/desktop_download_offer.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QStringList>

#include "player/desktop_player_handle.h"
#include <QQmlWebChannel>
#include <QWebEngineCertificateError>
class WebEngineBrowserView;
class WindowsDesktopWebView;

/// The screen-facing browser view: builds a WindowsDesktopWebView over the
/// WebEngineView of DesktopWebView.qml with the same values, and passes a
/// changed value on to it.
class DesktopWebView : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(DesktopWebViewHost)
    Q_PROPERTY(QQuickItem *webView MEMBER m_webView NOTIFY paramsChanged)
    Q_PROPERTY(QObject *page MEMBER m_page NOTIFY paramsChanged)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY paramsChanged)
    Q_PROPERTY(QStringList blockedDomains MEMBER m_blockedDomains NOTIFY paramsChanged)
    Q_PROPERTY(QStringList blockedUrls MEMBER m_blockedUrls NOTIFY paramsChanged)
    Q_PROPERTY(bool fullscreenBridge MEMBER m_fullscreenBridge NOTIFY paramsChanged)
    Q_PROPERTY(bool browserReady READ browserReady NOTIFY browserReadyChanged)
    Q_PROPERTY(QQmlWebChannel *channel READ channel CONSTANT)
    Q_PROPERTY(DesktopPlayerHandle *handle READ handle NOTIFY controllerReady)
public:
    explicit DesktopWebView(QObject *parent = nullptr);
    ~DesktopWebView() override;

    // Nothing to prepare here: QML assigns the properties after this call, and the start waits for
    // componentComplete().
    void classBegin() override { }
    void componentComplete() override;

    bool browserReady() const;
    QQmlWebChannel *channel() const { return m_channel; }
    DesktopPlayerHandle *handle() const { return m_handle; }
    WindowsDesktopWebView *host() const { return m_host; }

    // Events of the WebEngineView, forwarded by DesktopWebView.qml.
    Q_INVOKABLE void reportUrl(const QUrl &url);
    Q_INVOKABLE void reportLoading(int status);
    Q_INVOKABLE void reportFullScreen(bool on);
    Q_INVOKABLE void reportDownload(QObject *download);
    Q_INVOKABLE void reportScriptResult(int id, const QString &json);
    Q_INVOKABLE bool trustsCertificate(const QWebEngineCertificateError &error) const;
    Q_INVOKABLE bool opensPopupsInPlace() const;
    /// A page asked for a new window: nothing opens, except that a link the
    /// user activated goes to the desktop browser.
    Q_INVOKABLE void handleNewWindow(const QUrl &url, bool userInitiated);
    Q_INVOKABLE bool refusesAddress(const QUrl &url) const;

Q_SIGNALS:
    // The generated setter of a MEMBER property emits this only when the value differs, so
    // assigning the same url again does not reload through this path.
    void paramsChanged();
    void browserReadyChanged();
    void htmlFullscreenChanged(bool value);
    // Also the change signal of the handle property, so m_handle must be set before it is emitted.
    void controllerReady(DesktopPlayerHandle *handle);
    void downloadOffer(const DesktopDownloadOffer &offer);

private:
    void start();
    void pushParams();

    // Read once by start(). A later change of these two queues a push, but pushParams() does not
    // carry them, so the browser view keeps the objects it was built with.
    QPointer<QQuickItem> m_webView;
    QPointer<QObject> m_page;
    QString m_url;
    QStringList m_blockedDomains;
    QStringList m_blockedUrls;
    bool m_fullscreenBridge = false;
    bool m_complete = false;
    // True while a push is pending: four properties changed in one go end in one updateParams().
    bool m_pushQueued = false;
    QQmlWebChannel *m_channel = nullptr;
    // Null until start(); the report methods use that to ignore early events.
    WebEngineBrowserView *m_browser = nullptr;
    WindowsDesktopWebView *m_host = nullptr;
    DesktopPlayerHandle *m_handle = nullptr;
};
