#pragma once

#include "core/request_rules.h"

#include <QHash>
#include <QWebEngineUrlRequestInterceptor>

/// The profile's request filter: refuses requests of pages and their frames
/// that a view's rules match. Qt WebEngine offers no per-view filter in QML,
/// so the rules of all live views apply together.
class BrowserRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    /// Replaces the rules of one view (domains in nativeDomains form).
    void setRules(const QObject *view, const QStringList &domains, const QStringList &urls);
    void removeRules(const QObject *view);
    bool blocks(const QString &url) const;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QHash<const QObject *, RequestRules> m_rules;
};
