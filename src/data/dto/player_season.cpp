#include "data/dto/player_season.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kPlayerSeasonFields =
    std::tuple{field("season", &PlayerSeason::season), field("episodes", &PlayerSeason::episodes)};

PlayerSeason PlayerSeason::fromJson(JsonValue map)
{
    return readFields(map, kPlayerSeasonFields);
}

Json PlayerSeason::toJson() const
{
    return writeFields(*this, kPlayerSeasonFields);
}
