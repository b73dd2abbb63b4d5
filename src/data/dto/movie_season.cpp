#include "data/dto/movie_season.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieSeasonFields = std::tuple{field("season", &MovieSeason::season), field("series", &MovieSeason::series)};

MovieSeason MovieSeason::fromJson(JsonValue map)
{
    return readFields(map, kMovieSeasonFields);
}

Json MovieSeason::toJson() const
{
    return writeFields(*this, kMovieSeasonFields);
}
