/*
 * Builds the rating request body, with the rating as a JSON integer.
 */
#include "data/dto/movie_rating_request.h"

Json MovieRatingRequest::toJson() const
{
    return Json{{"rating", rating}};
}
