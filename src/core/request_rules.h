#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

/// Host rules and exact addresses that block navigations, page requests and
/// downloads. Immutable; the rules are parsed once on construction so that
/// blocks() answers by walking the address's host suffixes instead of
/// scanning every rule.
class RequestRules {
public:
    RequestRules() = default;
    RequestRules(QStringList domains, QStringList urls);

    const QStringList &domains() const { return m_domains; }
    const QStringList &urls() const { return m_urls; }

    /// One host rule ("*.ads.example", "https://x.example/ads") as an
    /// address, or none when the rule has no usable host.
    static std::optional<QUrl> parseDomain(const QString &rule);
    /// The address's path percent-decoded as UTF-8; the raw path when that fails.
    static QString decodedPath(const QUrl &url);

    /// For each usable host rule: lower-cased host followed by its decoded path.
    QStringList nativeDomains() const;

    bool blocks(const QString &address) const;

private:
    QStringList m_domains;
    QStringList m_urls;
    QSet<QString> m_exact;
    // Host -> decoded path prefixes of the rules naming that host.
    QHash<QString, std::vector<QString>> m_hostRules;
};
