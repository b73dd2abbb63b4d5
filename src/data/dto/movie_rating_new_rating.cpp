#include "data/dto/movie_rating_new_rating.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieRatingNewRatingFields =
    std::tuple{field("rating", &MovieRatingNewRating::rating), field("vote_num", &MovieRatingNewRating::voteNum)};

MovieRatingNewRating MovieRatingNewRating::fromJson(JsonValue map)
{
    return readFields(map, kMovieRatingNewRatingFields);
}

Json MovieRatingNewRating::toJson() const
{
    return writeFields(*this, kMovieRatingNewRatingFields);
}
