/*
 * Converts film comments to and from JSON, taking the film's id from the caller when reading.
 */
#include "data/dto/comment_dto.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kCommentDtoFields = std::tuple{
    field("movie_id", &CommentDto::movieId).writeOnly(),
    field("date", &CommentDto::date),
    field({"autor", "author"}, &CommentDto::autor),
    field("text", &CommentDto::text),
};

CommentDto CommentDto::fromJson(JsonValue map, const QString &movieId)
{
    CommentDto c = readFields(map, kCommentDtoFields);
    // movie_id is writeOnly in the table, so readFields doesn't fill it; without this line it
    // would stay empty.
    c.movieId = movieId;
    return c;
}

VYX_JSON_WRITER(CommentDto, kCommentDtoFields)
