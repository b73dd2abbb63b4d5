/*
 * Maps a season of the player answer and its playable episodes, each converted by PlayerEpisode.
 */
#include "data/dto/player_season.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kPlayerSeasonFields =
    std::tuple{field("season", &PlayerSeason::season), field("episodes", &PlayerSeason::episodes)};

VYX_JSON_RECORD(PlayerSeason, kPlayerSeasonFields)
