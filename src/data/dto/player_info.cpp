/*
 * Reads the service configuration and derives from it the block lists by premium status, the
 * premium and download links and the TV server to use. Most links are normalised once in fromJson,
 * so the methods building on them start from an address that has already been through
 * normalizeHttpUrl. A download link carries a complete video address as one encoded value, which
 * is why it has an encoder of its own.
 */
#include "data/dto/player_info.h"

#include "core/url_utils.h"
#include "data/dto/json_fields.h"
#include "data/prefs/preferences.h"

#include <QSet>
#include <QUrl>

using namespace jsonfields;

constexpr auto kPlayerInfoFields = std::tuple{
    field("main_domain", &PlayerInfo::mainDomain),
    field("adver_domain", &PlayerInfo::adverDomain),
    field("timeout", &PlayerInfo::timeout),
    field("api_ccdn", &PlayerInfo::apiCcdn),
    field("domain_ccdn", &PlayerInfo::domainCcdn),
    field("blocked_domains", &PlayerInfo::blockedDomains),
    field("blocked_adver", &PlayerInfo::blockedAdver),
    field("prem_block", &PlayerInfo::premBlock),
    field("adv_block", &PlayerInfo::advBlock),
    field("watch_link", &PlayerInfo::watchLink),
    field("download_link", &PlayerInfo::downloadLink),
    field("tv_alert", &PlayerInfo::tvAlert),
    field("tv_alert_link", &PlayerInfo::tvAlertLink),
    field("pro_link", &PlayerInfo::proLink),
    field("servers", &PlayerInfo::servers),
};

namespace {

// Absent and empty links stay as they are; only real text goes through normalizeHttpUrl.
std::optional<QString> _normUrl(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return text;
    return normalizeHttpUrl(*text);
}

// Keeps the first occurrence of each text and the order of the lists: {a, b} and {b, c} give {a,
// b, c}. A null second list adds nothing.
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
    PlayerInfo p = readFields(map, kPlayerInfoFields);
    // mainDomain and apiCcdn are kept exactly as they arrived. A new link field has to be listed
    // here to be normalised.
    for (const auto link : {&PlayerInfo::adverDomain, &PlayerInfo::domainCcdn, &PlayerInfo::watchLink, &PlayerInfo::downloadLink,
                            &PlayerInfo::tvAlert, &PlayerInfo::tvAlertLink, &PlayerInfo::proLink})
        p.*link = _normUrl(p.*link);
    return p;
}

VYX_JSON_WRITER(PlayerInfo, kPlayerInfoFields)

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
    // The voice must join the address before the encoding below, so that "oneSound" travels inside
    // the encoded value. Added afterwards, it would become a parameter of the outer link.
    const QString u = addVoiceToUrl(url, voice);
    if (!downloadLink)
        return normalizeHttpUrl(u);
    // This is plain joining, so downloadLink has to end exactly where the encoded address is to
    // begin.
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
    // A lone server is used whatever choice is saved.
    if (servers.size() == 1)
        return servers.first();
    // The list is in order of preference. With 12 saved and only servers 40 and 29 on offer, 12
    // and 35 find nothing and 29 is taken, although 40 comes first.
    for (const qint64 wanted : {preferredTvServerId, qint64(35), qint64(29)}) {
        // -1 stands for no saved choice, so it must not be looked up as an id.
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
    // A literal "+" is already "%2B" at this point, so turning "%20" into "+" stays unambiguous:
    // "a b+c" becomes "a+b%2Bc". The key is not encoded and must be fit for a URL as given.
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
    // Besides letters, digits and "-._~", these five characters stay unescaped. Separators such as
    // "/", "?" and "&" are escaped, so the inner address cannot split the outer one.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
    encoded.replace(QLatin1String("%20"), QLatin1String("+"));
    return encoded;
}
