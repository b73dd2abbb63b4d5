/*
 * The rating is sent but not read back, so only a writer is defined here.
 */
#include "data/dto/movie_rating_request.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieRatingRequestFields = std::tuple{field("rating", &MovieRatingRequest::rating)};

VYX_JSON_WRITER(MovieRatingRequest, kMovieRatingRequestFields)
