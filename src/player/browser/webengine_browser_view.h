#pragma once

#include "player/browser_view.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>

class BrowserEnvironment;

/// BrowserView over a QML WebEngineView. The QML side (DesktopWebView.qml)
/// forwards the view's events here and offers the two helpers this class
/// calls: runScript(id, script) and addScript(name, source, subFrames).
class WebEngineBrowserView : public BrowserView {
    Q_OBJECT
public:
    WebEngineBrowserView(QQuickItem *webView, QObject *page, QObject *parent = nullptr);
    ~WebEngineBrowserView() override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> setRequestRules(QStringList domains, QStringList urls) override;
    QCoro::Task<> setBackgroundColor(QColor color) override;
    QCoro::Task<> setPopupWindowPolicy(int policy) override;
    QCoro::Task<> addScriptToExecuteOnDocumentCreated(QString script) override;
    QCoro::Task<> loadUrl(QString url) override;
    QCoro::Task<> loadStringContent(QString html) override;
    QCoro::Task<std::optional<QString>> executeScript(QString script) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> goBack() override;
    void dispose() override;

    int popupWindowPolicy() const { return m_popupPolicy; }

    // Called by the QML side.
    void reportUrl(const QString &url);
    void reportLoading(int status);
    void reportFullScreen(bool on);
    void reportDownload(QObject *download);
    void reportScriptResult(int id, const QString &json);
    void reportPostedText(const QString &text);

Q_SIGNALS:
    void scriptDone(int id, const QString &json);
    void loadSettled();

private:
    void requireView() const;

    QPointer<QQuickItem> m_web;
    QPointer<QObject> m_page;
    bool m_disposed = false;
    int m_nextScript = 0;
    int m_popupPolicy = 0;
    bool m_loading = false;
};
