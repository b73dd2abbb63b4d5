/*
 * Maps the nested "new_rating" object, whose own fields are converted by MovieRatingNewRating.
 */
#include "data/dto/movie_rating_response.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieRatingResponseFields = std::tuple{field("new_rating", &MovieRatingResponse::newRating)};

VYX_JSON_RECORD(MovieRatingResponse, kMovieRatingResponseFields)
