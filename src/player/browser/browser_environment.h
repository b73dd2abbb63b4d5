#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <QQuickWebEngineProfile>
#include <QWebEngineCertificateError>
class BrowserRequestInterceptor;

/// Prepares the one persistent browser profile of the process; storage in
/// userDataPath, media may start without a user gesture. The profile itself
/// starts on the first BrowserEnvironment::instance(). Throws when the folder
/// cannot be made; a second call does nothing.
void initializeWindowsWebViewEnvironment(const QString &userDataPath);

/// The process-wide browser profile, its request filter and cookie view.
class BrowserEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)
public:
    static BrowserEnvironment *instance(); ///< none before initialisation; starts the profile
    static BrowserEnvironment *create(QQmlEngine *, QJSEngine *);

    QQuickWebEngineProfile *profile() const { return m_profile; }
    BrowserRequestInterceptor *interceptor() const { return m_interceptor; }
    /// "name=value; ..." of the stored cookies that a request to url would carry.
    QString cookieHeaderFor(const QUrl &url) const;
    /// True when the chain is valid for the host under the trusted certificates
    /// (the system's plus the configured certificate authority).
    bool trustsCertificate(const QWebEngineCertificateError &error) const;

private:
    friend void initializeWindowsWebViewEnvironment(const QString &);
    explicit BrowserEnvironment(const QString &userDataPath);

    QQuickWebEngineProfile *m_profile = nullptr;
    BrowserRequestInterceptor *m_interceptor = nullptr;
    QList<QNetworkCookie> m_cookies;
};
