/*
 * Keeps one rule set per view and blocks a browser request as soon as one set matches its fully
 * encoded address.
 */
#include "player/browser/browser_request_interceptor.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRequestFilter, "vyx.player.requestfilter")

void BrowserRequestInterceptor::setRules(const QObject *view, const QStringList &domains, const QStringList &urls)
{
    m_rules.insert(view, RequestRules(domains, urls));
}

// The pointer is only a key and is not followed, so the rules of a view keep blocking until this
// call removes them.
void BrowserRequestInterceptor::removeRules(const QObject *view)
{
    m_rules.remove(view);
}

bool BrowserRequestInterceptor::blocks(const QString &url) const
{
    for (const RequestRules &rules : m_rules) {
        if (rules.blocks(url))
            return true;
    }
    return false;
}

void BrowserRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QString url = info.requestUrl().toString(QUrl::FullyEncoded);
    if (blocks(url)) {
        qCDebug(lcRequestFilter).noquote() << "BrowserRequestInterceptor blocked" << url;
        info.block(true);
    }
}
