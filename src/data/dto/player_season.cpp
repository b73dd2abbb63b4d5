/*
 * Converts one season between JSON and PlayerSeason, leaving each entry of "episodes" to
 * PlayerEpisode through the list helpers.
 */
#include "data/dto/player_season.h"

using namespace lenient;

PlayerSeason PlayerSeason::fromJson(JsonValue map)
{
    PlayerSeason s;
    s.season = _strOr(_at(map, "season"), QStringLiteral("?"));
    s.episodes = readList<PlayerEpisode>(_at(map, "episodes"));
    return s;
}

Json PlayerSeason::toJson() const
{
    return Json{{"season", toJsonValue(season)}, {"episodes", writeList(episodes)}};
}
