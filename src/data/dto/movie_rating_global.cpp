#include "data/dto/movie_rating_global.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieRatingGlobalFields = std::tuple{field("global", &MovieRatingGlobal::global)};

MovieRatingGlobal MovieRatingGlobal::fromJson(JsonValue map)
{
    return readFields(map, kMovieRatingGlobalFields);
}

Json MovieRatingGlobal::toJson() const
{
    return writeFields(*this, kMovieRatingGlobalFields);
}
