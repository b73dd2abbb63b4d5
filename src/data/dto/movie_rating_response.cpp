#include "data/dto/movie_rating_response.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieRatingResponseFields = std::tuple{field("new_rating", &MovieRatingResponse::newRating)};

MovieRatingResponse MovieRatingResponse::fromJson(JsonValue map)
{
    return readFields(map, kMovieRatingResponseFields);
}

Json MovieRatingResponse::toJson() const
{
    return writeFields(*this, kMovieRatingResponseFields);
}
