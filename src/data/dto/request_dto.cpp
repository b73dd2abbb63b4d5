/*
 * Converts a user's request between JSON and its record, using snake-case keys for the film's id
 * and title.
 */
#include "data/dto/request_dto.h"

using namespace lenient;

RequestDto RequestDto::fromJson(JsonValue map)
{
    RequestDto r;
    r.date = _strOr(_at(map, "date"));
    r.text = _strOr(_at(map, "text"));
    r.approved = _intOr(_at(map, "approved"));
    r.movieId = _strOr(_at(map, "movie_id"));
    r.movieTitle = _strOr(_at(map, "movie_title"));
    return r;
}

Json RequestDto::toJson() const
{
    // approved goes out as a plain number, since it has no absent state and starts at 0.
    return Json{{"date", toJsonValue(date)},
                {"text", toJsonValue(text)},
                {"approved", approved},
                {"movie_id", toJsonValue(movieId)},
                {"movie_title", toJsonValue(movieTitle)}};
}
