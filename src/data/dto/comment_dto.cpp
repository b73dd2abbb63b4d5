/*
 * Converts a film comment to and from JSON; when reading, the film's id comes from the caller.
 */
#include "data/dto/comment_dto.h"

using namespace lenient;

CommentDto CommentDto::fromJson(JsonValue map, const QString &movieId)
{
    CommentDto c;
    c.movieId = movieId;
    c.date = _strOr(_at(map, "date"));
    // Either spelling is read, but toJson writes only "autor".
    c.autor = _strOr(_pick(map, {"autor", "author"}));
    c.text = _strOr(_at(map, "text"));
    return c;
}

Json CommentDto::toJson() const
{
    return Json{{"movie_id", toJsonValue(movieId)},
                {"date", toJsonValue(date)},
                {"autor", toJsonValue(autor)},
                {"text", toJsonValue(text)}};
}
