/*
 * Reads and writes a rating object whose single member is "global", kept as text.
 */
#include "data/dto/movie_rating_global.h"

using namespace lenient;

MovieRatingGlobal MovieRatingGlobal::fromJson(JsonValue map)
{
    return MovieRatingGlobal{_strOr(_at(map, "global"))};
}

Json MovieRatingGlobal::toJson() const
{
    return Json{{"global", toJsonValue(global)}};
}
