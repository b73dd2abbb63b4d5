/*
 * Maps a request between its members and its JSON keys; both directions share the table, so
 * renaming a key changes what is read and what is written.
 */
#include "data/dto/request_dto.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kRequestDtoFields = std::tuple{
    field("date", &RequestDto::date),
    field("text", &RequestDto::text),
    field("approved", &RequestDto::approved),
    field("movie_id", &RequestDto::movieId),
    field("movie_title", &RequestDto::movieTitle),
};

VYX_JSON_RECORD(RequestDto, kRequestDtoFields)
