/*
 * Holds one season label with its episodes, compared member by member for equality.
 */
#pragma once

#include "data/dto/player_episode.h"

struct PlayerSeason {
    QString season = QStringLiteral("?");
    QList<PlayerEpisode> episodes;

    static PlayerSeason fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const PlayerSeason &) const = default;
};
