#pragma once

#include <QColor>
#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

enum class BrowserLoadingState { None, Loading, NavigationCompleted };

/// One download a page started, as the browser reports it.
struct BrowserDownloadEvent {
    QString url;
    QString suggestedPath;
    QString cookies;
    QString state; ///< "offer" when it is offered
};

/// The embedded browser operations the web view host relies on. One
/// implementation runs Qt WebEngine; tests drive a scripted one.
/// Operations are asynchronous, fail with BrowserPlatformError or another
/// exception, and do nothing once disposed.
class BrowserView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BrowserView() override = default;

    virtual QCoro::Task<> initialize() = 0;
    /// Replaces the request filter: host rules in nativeDomains form and exact addresses.
    virtual QCoro::Task<> setRequestRules(QStringList domains, QStringList urls) = 0;
    virtual QCoro::Task<> setBackgroundColor(QColor color) = 0;
    /// 2: pop-ups open in the same view.
    virtual QCoro::Task<> setPopupWindowPolicy(int policy) = 0;
    virtual QCoro::Task<> addScriptToExecuteOnDocumentCreated(QString script) = 0;
    virtual QCoro::Task<> loadUrl(QString url) = 0;
    virtual QCoro::Task<> loadStringContent(QString html) = 0;
    /// The script's result as JSON text; none once disposed.
    virtual QCoro::Task<std::optional<QString>> executeScript(QString script) = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> goBack() = 0;
    virtual void dispose() = 0;

Q_SIGNALS:
    void urlChanged(const QString &url);
    void loadingStateChanged(BrowserLoadingState state);
    void loadError(const QString &kind);
    void downloadEvent(const BrowserDownloadEvent &event);
    void containsFullScreenElementChanged(bool value);
    /// A page's postMessage value, decoded once from its JSON form.
    void webMessageReceived(const QJsonValue &value);
    /// A posted message that could not be decoded; it is otherwise ignored.
    void webMessageError(const QString &error);
};
