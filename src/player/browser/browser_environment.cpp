#include "player/browser/browser_environment.h"

#include "core/tls_config.h"
#include "player/browser/browser_request_interceptor.h"

#include <QDateTime>
#include <QDir>
#include <QQuickWebEngineProfile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <stdexcept>

namespace {
BrowserEnvironment *g_environment = nullptr;
// Where the profile keeps its data, once initialisation has been asked for.
QString g_userDataPath;

bool sameCookie(const QNetworkCookie &a, const QNetworkCookie &b)
{
    return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}
} // namespace

void initializeWindowsWebViewEnvironment(const QString &userDataPath)
{
    if (g_environment || !g_userDataPath.isEmpty())
        return;
    if (!QDir().mkpath(userDataPath))
        throw std::runtime_error(("cannot create " + userDataPath).toStdString());
    // Chromium reads its flags when the first profile starts.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--autoplay-policy="))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --autoplay-policy=no-user-gesture-required").trimmed());
    // Starting the profile starts the browser engine (about half a second):
    // that waits for the first use, or for start-up to warm it after the
    // window's first frame.
    g_userDataPath = userDataPath;
}

BrowserEnvironment::BrowserEnvironment(const QString &userDataPath)
{
    m_profile = new QQuickWebEngineProfile(this);
    m_profile->setStorageName(QStringLiteral("webview"));
    m_profile->setOffTheRecord(false);
    m_profile->setPersistentStoragePath(userDataPath);
    m_profile->setCachePath(QDir(userDataPath).filePath(QStringLiteral("cache")));
    m_profile->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
    m_interceptor = new BrowserRequestInterceptor(this);
    m_profile->setUrlRequestInterceptor(m_interceptor);

    QWebEngineCookieStore *store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
        m_cookies.removeIf([&](const QNetworkCookie &c) { return sameCookie(c, cookie); });
        m_cookies.append(cookie);
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
        m_cookies.removeIf([&](const QNetworkCookie &c) { return sameCookie(c, cookie); });
    });
    store->loadAllCookies();

    // The browser trusts the authorities the application's own HTTPS clients
    // trust. trustsCertificate() checks a page's chain with
    // QSslCertificate::verify(), which reads the process default, so the
    // browser installs the one TLS configuration there; no other client
    // relies on that default.
    QSslConfiguration::setDefaultConfiguration(TlsConfig::configuration());
}

BrowserEnvironment *BrowserEnvironment::instance()
{
    if (!g_environment && !g_userDataPath.isEmpty())
        g_environment = new BrowserEnvironment(g_userDataPath);
    return g_environment;
}

BrowserEnvironment *BrowserEnvironment::create(QQmlEngine *, QJSEngine *)
{
    BrowserEnvironment *environment = instance();
    if (!environment)
        return nullptr;
    QJSEngine::setObjectOwnership(environment, QJSEngine::CppOwnership);
    return environment;
}

QString BrowserEnvironment::cookieHeaderFor(const QUrl &url) const
{
    const QString host = url.host().toLower();
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList parts;
    for (const QNetworkCookie &c : m_cookies) {
        QString domain = c.domain().toLower();
        bool domainOk;
        if (domain.startsWith(QLatin1Char('.'))) {
            domain.remove(0, 1);
            domainOk = host == domain || host.endsWith(QLatin1Char('.') + domain);
        } else {
            domainOk = domain.isEmpty() || host == domain;
        }
        if (!domainOk || !path.startsWith(c.path().isEmpty() ? QStringLiteral("/") : c.path()))
            continue;
        if (c.isSecure() && url.scheme() != QLatin1String("https"))
            continue;
        if (!c.isSessionCookie() && c.expirationDate() < now)
            continue;
        parts << QString::fromUtf8(c.name()) + QLatin1Char('=') + QString::fromUtf8(c.value());
    }
    return parts.join(QLatin1String("; "));
}

bool BrowserEnvironment::trustsCertificate(const QWebEngineCertificateError &error) const
{
    const QList<QSslCertificate> chain = error.certificateChain();
    if (chain.isEmpty())
        return false;
    return QSslCertificate::verify(chain, error.url().host()).isEmpty();
}
