/*
 * Ties the rating and the vote count, sent as "vote_num", to their JSON keys in both directions.
 */
#include "data/dto/movie_rating_new_rating.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieRatingNewRatingFields =
    std::tuple{field("rating", &MovieRatingNewRating::rating), field("vote_num", &MovieRatingNewRating::voteNum)};

VYX_JSON_RECORD(MovieRatingNewRating, kMovieRatingNewRatingFields)
