#include "data/dto/player_info.h"

#include "core/url_utils.h"
#include "data/prefs/preferences.h"

#include <QSet>
#include <QUrl>

using namespace lenient;

namespace {

std::optional<QString> _normUrl(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return text;
    return normalizeHttpUrl(*text);
}

QStringList uniqueConcat(const QStringList &first, const QStringList *second)
{
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QStringList &list) {
        for (const QString &s : list) {
            if (!seen.contains(s)) {
                seen.insert(s);
                out.append(s);
            }
        }
    };
    add(first);
    if (second)
        add(*second);
    return out;
}

} // namespace

PlayerInfo PlayerInfo::fromJson(JsonValue map)
{
    PlayerInfo p;
    p.mainDomain = _str(_at(map, "main_domain"));
    p.adverDomain = _normUrl(_str(_at(map, "adver_domain")));
    p.timeout = _intOr(_at(map, "timeout"), 30);
    p.apiCcdn = _str(_at(map, "api_ccdn"));
    p.domainCcdn = _normUrl(_str(_at(map, "domain_ccdn")));
    p.blockedDomains = _strList(_at(map, "blocked_domains"));
    p.blockedAdver = _strList(_at(map, "blocked_adver"));
    p.premBlock = _strList(_at(map, "prem_block"));
    p.advBlock = _strList(_at(map, "adv_block"));
    p.watchLink = _normUrl(_str(_at(map, "watch_link")));
    p.downloadLink = _normUrl(_str(_at(map, "download_link")));
    p.tvAlert = _normUrl(_str(_at(map, "tv_alert")));
    p.tvAlertLink = _normUrl(_str(_at(map, "tv_alert_link")));
    p.proLink = _normUrl(_str(_at(map, "pro_link")));
    p.servers = readList<TvServer>(_at(map, "servers"));
    return p;
}

Json PlayerInfo::toJson() const
{
    Json j = Json::object();
    j["main_domain"] = toJsonValue(mainDomain);
    j["adver_domain"] = toJsonValue(adverDomain);
    j["timeout"] = timeout;
    j["api_ccdn"] = toJsonValue(apiCcdn);
    j["domain_ccdn"] = toJsonValue(domainCcdn);
    j["blocked_domains"] = toJsonValue(blockedDomains);
    j["blocked_adver"] = toJsonValue(blockedAdver);
    j["prem_block"] = toJsonValue(premBlock);
    j["adv_block"] = toJsonValue(advBlock);
    j["watch_link"] = toJsonValue(watchLink);
    j["download_link"] = toJsonValue(downloadLink);
    j["tv_alert"] = toJsonValue(tvAlert);
    j["tv_alert_link"] = toJsonValue(tvAlertLink);
    j["pro_link"] = toJsonValue(proLink);
    j["servers"] = writeList(servers);
    return j;
}

QStringList PlayerInfo::videoBlockedDomains(bool isPremium) const
{
    return uniqueConcat(blockedAdver, isPremium ? &blockedDomains : nullptr);
}

QStringList PlayerInfo::videoBlockedUrls(bool isPremium) const
{
    return uniqueConcat(advBlock, isPremium ? &premBlock : nullptr);
}

std::optional<QString> PlayerInfo::createPremiumLink(qint64 userId) const
{
    if (!proLink)
        return std::nullopt;
    return appendQueryParam(*proLink, QStringLiteral("user_id"), QString::number(userId));
}

QString PlayerInfo::createDownloadLink(const QString &url, const std::optional<QString> &voice) const
{
    const QString u = addVoiceToUrl(url, voice);
    if (!downloadLink)
        return normalizeHttpUrl(u);
    return normalizeHttpUrl(*downloadLink + _urlEncodeJava(u));
}

std::optional<TvServer> PlayerInfo::getPreferredTvServer(const Preferences &preferences) const
{
    return getPreferredTvServer(qint64(preferences.preferredTvServerId()));
}

std::optional<TvServer> PlayerInfo::getPreferredTvServer(qint64 preferredTvServerId) const
{
    if (servers.isEmpty())
        return std::nullopt;
    if (servers.size() == 1)
        return servers.first();
    for (const qint64 wanted : {preferredTvServerId, qint64(35), qint64(29)}) {
        if (wanted == -1)
            continue;
        for (const TvServer &s : servers) {
            if (s.id == wanted)
                return s;
        }
    }
    return servers.first();
}

QString PlayerInfo::appendQueryParam(const QString &url, const QString &key, const QString &value)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    encoded.replace(QLatin1String("%20"), QLatin1String("+"));
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + key + QLatin1Char('=') + encoded;
}

QString PlayerInfo::addVoiceToUrl(const QString &url, const std::optional<QString> &voice)
{
    if (voice && !voice->isEmpty())
        return appendQueryParam(url, QStringLiteral("oneSound"), *voice);
    return url;
}

QString PlayerInfo::_urlEncodeJava(const QString &text)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
    encoded.replace(QLatin1String("%20"), QLatin1String("+"));
    return encoded;
}
