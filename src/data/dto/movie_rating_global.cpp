/*
 * One-key JSON mapping for the new overall rating, read and written through the same table.
 */
#include "data/dto/movie_rating_global.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieRatingGlobalFields = std::tuple{field("global", &MovieRatingGlobal::global)};

VYX_JSON_RECORD(MovieRatingGlobal, kMovieRatingGlobalFields)
