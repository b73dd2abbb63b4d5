/*
 * Turns a channel's address template into the address a player opens. Server and tokens are
 * gathered into a context, the placeholders are filled from it, the result is cut back to its
 * directory, a playlist name is appended, and http is raised to https at the end. The overload
 * taking a context does the work; the other one only resolves preferences and user first. The
 * clock can be set in the context, which makes a time-shifted address repeatable.
 */
#include "player/tv_url_utils.h"

#include "data/prefs/preferences.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Chooses by priority: a jumpto that is not blank wins and the offset is then ignored, an offset
// of zero or more gives the live playlist, and a negative one gives a time-shifted playlist.
QString resolvePlaylist(const QString &url, const std::optional<QString> &jumpto, qint64 offsetSeconds,
                        const std::optional<qint64> &nowMs)
{
    const QString dir = tvPlayDirectory(url);
    const QString jump = jumpto ? jumpto->trimmed() : QString();
    if (!jump.isEmpty()) {
        if (jump.startsWith(QLatin1String("http://")) || jump.startsWith(QLatin1String("https://")))
            return jump;
        // The directory already ends in a slash, so one leading slash is dropped: "/a.m3u8" after
        // ".../play/5/" gives ".../play/5/a.m3u8".
        return dir + (jump.startsWith(QLatin1Char('/')) ? jump.mid(1) : jump);
    }
    if (offsetSeconds >= 0)
        return dir + QStringLiteral("video.m3u8");
    // The offset is negative here and counts back from now in seconds: a clock of 1700000000000 ms
    // with -3600 gives utc=1699996400.
    const qint64 now = nowMs ? *nowMs : QDateTime::currentMSecsSinceEpoch();
    return dir + QStringLiteral("video.m3u8?utc=") + QString::number(now / 1000 + offsetSeconds);
}

} // namespace

TvStreamContext tvStreamContext(const PlayerInfo *playerInfo, const Preferences &preferences, const UserDto *user)
{
    TvStreamContext c;
    if (playerInfo)
        c.server = playerInfo->getPreferredTvServer(preferences);
    // The two tokens have opposite precedence: the TV token comes from the user first, the user
    // key from the preferences first. The fallback applies only to an absent value; a blank one
    // counts as present and ends up empty.
    std::optional<QString> tv = user ? user->tvToken : std::nullopt;
    if (!tv)
        tv = preferences.tvToken();
    c.tvToken = tv.value_or(QString()).trimmed();
    std::optional<QString> key = preferences.userKey();
    if (!key && user)
        key = user->userKey;
    c.userToken = key.value_or(QString()).trimmed();
    return c;
}

QString formatTvStreamUrl(const std::optional<QString> &jumpto, const PlayerInfo *playerInfo, const Preferences &preferences,
                          const QString &urlTemplate, const UserDto *user, qint64 offsetSeconds)
{
    return formatTvStreamUrl(jumpto, tvStreamContext(playerInfo, preferences, user), urlTemplate, offsetSeconds);
}

QString formatTvStreamUrl(const std::optional<QString> &jumpto, const TvStreamContext &context, const QString &urlTemplate,
                          qint64 offsetSeconds)
{
    const QString url = substituteTvPlaceholders(urlTemplate.trimmed(), context);
    QString result = resolvePlaylist(url, jumpto, offsetSeconds, context.nowMs);
    if (result.startsWith(QLatin1String("http://")))
        result = QStringLiteral("https://") + result.mid(7);
    return result;
}

QString substituteTvPlaceholders(const QString &urlTemplate, const TvStreamContext &context)
{
    // One pass over the template: the values come from the service and are
    // never searched for placeholders themselves.
    const std::pair<QLatin1String, QString> placeholders[] = {
        {QLatin1String("{server}"), context.server ? context.server->domain : QString()},
        {QLatin1String("{user_token}"), context.userToken},
        {QLatin1String("{tv_token}"), context.tvToken},
    };
    QString out;
    out.reserve(urlTemplate.size());
    qsizetype at = 0;
    while (at < urlTemplate.size()) {
        bool replaced = false;
        if (urlTemplate.at(at) == QLatin1Char('{')) {
            for (const auto &[name, value] : placeholders) {
                if (QStringView(urlTemplate).sliced(at).startsWith(name)) {
                    out += value;
                    at += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A brace that opens none of the three names is copied like any other character, which is
        // how "{start}" passes through.
        if (!replaced)
            out += urlTemplate.at(at++);
    }
    return out;
}

QString tvPlayDirectory(const QString &url)
{
    static const QRegularExpression playlist(QStringLiteral("video\\.m3u8.*$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = playlist.match(url);
    if (m.hasMatch())
        return url.left(m.capturedStart());
    return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

bool tvUrlHasUnresolvedPlaceholders(const QString &url)
{
    static const QRegularExpression noHost(QStringLiteral("https?://(/|$)"));
    static const QRegularExpression emptySegment(QStringLiteral("/play/\\d+//"));
    for (const char *p : {"{server}", "{tv_token}", "{user_token}", "{start}"}) {
        if (url.contains(QLatin1String(p)))
            return true;
    }
    return noHost.match(url).hasMatch() || emptySegment.match(url).hasMatch();
}
