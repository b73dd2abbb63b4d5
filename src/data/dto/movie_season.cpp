/*
 * Converts a season and its nested episodes; the key "series" holds the episode list, and a
 * missing season number becomes "?".
 */
#include "data/dto/movie_season.h"

using namespace lenient;

MovieSeason MovieSeason::fromJson(JsonValue map)
{
    MovieSeason s;
    s.season = _strOr(_at(map, "season"), QStringLiteral("?"));
    s.series = readList<MovieEpisode>(_at(map, "series"));
    return s;
}

Json MovieSeason::toJson() const
{
    return Json{{"season", toJsonValue(season)}, {"series", writeList(series)}};
}
