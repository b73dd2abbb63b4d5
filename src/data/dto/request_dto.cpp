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

RequestDto RequestDto::fromJson(JsonValue map)
{
    return readFields(map, kRequestDtoFields);
}

Json RequestDto::toJson() const
{
    return writeFields(*this, kRequestDtoFields);
}
