#pragma once

#include "data/dto/player_info.h"
#include "data/dto/user_dto.h"

class Preferences;

/// What a stream address is built from, already resolved.
struct TvStreamContext {
    std::optional<TvServer> server;
    QString tvToken; ///< trimmed; "" when there is none
    QString userToken; ///< trimmed; "" when there is none
    /// The clock for time-shifted playlists, ms since the epoch; now when unset.
    std::optional<qint64> nowMs;
};

/// The server, TV token and user token that formatTvStreamUrl would use.
TvStreamContext tvStreamContext(const PlayerInfo *playerInfo, const Preferences &preferences, const UserDto *user);

/// The playable HLS address of a channel template: placeholders filled,
/// the programme's playlist (jumpto) or the live / time-shifted one, https.
QString formatTvStreamUrl(const std::optional<QString> &jumpto, const PlayerInfo *playerInfo, const Preferences &preferences,
                          const QString &urlTemplate, const UserDto *user, qint64 offsetSeconds = 0);
QString formatTvStreamUrl(const std::optional<QString> &jumpto, const TvStreamContext &context, const QString &urlTemplate,
                          qint64 offsetSeconds = 0);

/// The template with "{server}", "{user_token}" and "{tv_token}" replaced in
/// one pass; "{start}" and anything a value brings in stay as they are.
QString substituteTvPlaceholders(const QString &urlTemplate, const TvStreamContext &context);

/// The address cut before "video.m3u8..." (any case), or with a "/" added.
QString tvPlayDirectory(const QString &url);

/// True while the address still lacks a part: a placeholder, a scheme
/// without host, or an empty segment after the play number.
bool tvUrlHasUnresolvedPlaceholders(const QString &url);
