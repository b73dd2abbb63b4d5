/*
 * Unwraps and rewraps the "new_rating" object, whose contents are handled by MovieRatingNewRating.
 */
#include "data/dto/movie_rating_response.h"

using namespace lenient;

MovieRatingResponse MovieRatingResponse::fromJson(JsonValue map)
{
    return MovieRatingResponse{MovieRatingNewRating::fromJson(_map(_at(map, "new_rating")))};
}

Json MovieRatingResponse::toJson() const
{
    return Json{{"new_rating", newRating.toJson()}};
}
