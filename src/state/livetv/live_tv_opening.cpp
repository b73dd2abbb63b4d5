/*
 * Decides what happens when a viewer opens a live channel, and gathers the pinned channels. The
 * steps are separate so that a screen can run the check without an account first, then await the
 * loading, then take the final decision from what the backend holds by then. Loading reports no
 * failure itself: a missing token or server shows up as a refusal in the last step.
 */
#include "state/livetv/live_tv_opening.h"

#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "player/tv_url_utils.h"
#include "state/livetv/live_tv_backend.h"

#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

// The channel list's category: its log lines keep their name wherever a channel is opened from.
Q_LOGGING_CATEGORY(lcLiveTvOpening, "vyx.tvchannels")

std::optional<LiveTvOpening::Decision> LiveTvOpening::checkBeforeAccount(const TvChannel &channel, LiveTvBackend &backend)
{
    // Availability comes before the login check, so an offline channel is refused even when nobody
    // is logged in.
    if (channel.url.isEmpty() || !channel.isOnline())
        return Decision{Decision::Kind::Refused, kUnavailable, std::nullopt};
    const std::optional<QString> userKey = backend.preferences().userKey();
    if (!userKey || userKey->isEmpty())
        return Decision{Decision::Kind::Login, {}, std::nullopt};
    return std::nullopt;
}

QCoro::Task<void> LiveTvOpening::ensureAccount(std::shared_ptr<LiveTvBackend> backend)
{
    // Sequential on purpose of order: the configuration request starts only once the user load has
    // ended.
    if (!backend->user())
        co_await backend->loadUser();
    if (!backend->playerInfo())
        co_await backend->loadPlayerInfo();
}

QString LiveTvOpening::maskTokens(QString address, const QString &userToken, const QString &tvToken)
{
    return maskSecretsIn(std::move(address), {userToken, tvToken});
}

LiveTvOpening::Decision LiveTvOpening::decideWithAccount(const TvChannel &channel, LiveTvBackend &backend)
{
    Preferences &preferences = backend.preferences();
    const UserDto *user = backend.user();
    QString token;
    // The account's token wins over the stored one whenever it is present; the stored one serves
    // only when the account has none.
    if (user && user->tvToken)
        token = *user->tvToken;
    else if (preferences.tvToken())
        token = *preferences.tvToken();
    token = token.trimmed();
    if (token.isEmpty())
        return {Decision::Kind::Refused, kNoTvToken, std::nullopt};
    // Saved before the preferences go to formatTvStreamUrl(), so what is read from there is the
    // trimmed token. It stays saved when a later check refuses, which is why those decisions carry
    // it too.
    preferences.setTvToken(token);

    const PlayerInfo *info = backend.playerInfo();
    if (!info || info->servers.isEmpty())
        return {Decision::Kind::Refused, kNoTvServer, token};

    const std::optional<QString> jumpto = channel.current ? channel.current->jumpto : std::nullopt;
    const QString address = formatTvStreamUrl(jumpto, info, preferences, channel.url, user);
    if (tvUrlHasUnresolvedPlaceholders(address)) {
        // Built only on this path, to learn which token values maskTokens() has to replace in the
        // logged address.
        const TvStreamContext context = tvStreamContext(info, preferences, user);
        qCWarning(lcLiveTvOpening).noquote() << QStringLiteral("TV URL unresolved: ")
                + maskTokens(address, context.userToken, context.tvToken) + QStringLiteral(" (raw=") + channel.url
                + QLatin1Char(')');
        return {Decision::Kind::Refused, kUnresolved, token};
    }
    if (preferences.externalTvPlayerForAll())
        return {Decision::Kind::External, address, token};
    return {Decision::Kind::Open, address, token};
}

QCoro::Task<QList<std::pair<TvChannel, qint64>>> LiveTvOpening::pinnedChannels(std::shared_ptr<LiveTvBackend> backend,
                                                                               QList<TvChannelCategory> categories)
{
    QList<std::pair<TvChannel, qint64>> out;
    QSet<qint64> seen;
    for (const TvChannelCategory &category : categories) {
        const qint64 categoryId = category.id;
        // Categories are asked one after another, which keeps the result in category order. One
        // that fails adds nothing and the loop goes on.
        const std::optional<QList<TvChannel>> channels = co_await backend->channels(categoryId);
        // Read after each answer: a pin changed meanwhile counts.
        const QSet<qint64> pinned = backend->preferences().pinnedTvChannelIds();
        for (const TvChannel &c : channels.value_or(QList<TvChannel>()))
            if (pinned.contains(c.id) && !seen.contains(c.id)) {
                // With channel 7 pinned and listed in categories 1 and 2, only {7, 1} is added:
                // the second time its id is already in seen.
                seen.insert(c.id);
                out.append({c, categoryId});
            }
    }
    co_return out;
}
