/*
 * Maps a season and its episodes; each element of "series" is converted by MovieEpisode.
 */
#include "data/dto/movie_season.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieSeasonFields = std::tuple{field("season", &MovieSeason::season), field("series", &MovieSeason::series)};

VYX_JSON_RECORD(MovieSeason, kMovieSeasonFields)
