#pragma once

#include "data/dto/tv_server.h"

class Preferences;

/// The service configuration ("domain/"): hosts, links, blocking lists and
/// TV servers.
struct PlayerInfo {
    std::optional<QString> mainDomain;
    std::optional<QString> adverDomain;
    qint64 timeout = 30;
    std::optional<QString> apiCcdn;
    std::optional<QString> domainCcdn;
    QStringList blockedDomains;
    QStringList blockedAdver;
    QStringList premBlock;
    QStringList advBlock;
    std::optional<QString> watchLink;
    std::optional<QString> downloadLink;
    std::optional<QString> tvAlert;
    std::optional<QString> tvAlertLink;
    std::optional<QString> proLink;
    QList<TvServer> servers;

    static PlayerInfo fromJson(JsonValue map);
    Json toJson() const;

    /// blockedAdver, then blockedDomains for premium users; no duplicates.
    QStringList videoBlockedDomains(bool isPremium) const;
    /// advBlock, then premBlock for premium users; no duplicates.
    QStringList videoBlockedUrls(bool isPremium) const;
    std::optional<QString> createPremiumLink(qint64 userId) const;
    QString createDownloadLink(const QString &url, const std::optional<QString> &voice) const;
    /// The saved choice ("preferredTvServerId"), then id 35, then 29, then
    /// the first server; none without servers.
    std::optional<TvServer> getPreferredTvServer(const Preferences &preferences) const;
    /// The same with the saved choice given directly (-1 = none).
    std::optional<TvServer> getPreferredTvServer(qint64 preferredTvServerId) const;

    /// url + ("&" or "?") + key=value, value form-encoded (space -> "+").
    static QString appendQueryParam(const QString &url, const QString &key, const QString &value);
    /// Adds "oneSound=<voice>" when a non-empty voice is given.
    static QString addVoiceToUrl(const QString &url, const std::optional<QString> &voice);
    /// URI-component encoding with "%20" turned into "+".
    static QString _urlEncodeJava(const QString &text);

    bool operator==(const PlayerInfo &) const = default;
};
