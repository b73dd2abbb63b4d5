/*
 * Converts the nested rating object and the vote count, leaving the inner object to
 * MovieRatingGlobal in both directions.
 */
#include "data/dto/movie_rating_new_rating.h"

using namespace lenient;

MovieRatingNewRating MovieRatingNewRating::fromJson(JsonValue map)
{
    return MovieRatingNewRating{MovieRatingGlobal::fromJson(_map(_at(map, "rating"))), _strOr(_at(map, "vote_num"))};
}

Json MovieRatingNewRating::toJson() const
{
    return Json{{"rating", rating.toJson()}, {"vote_num", toJsonValue(voteNum)}};
}
