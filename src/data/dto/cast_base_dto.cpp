/*
 * Pairs JSON keys with the members of a credited person, one table serving reading and writing.
 */
#include "data/dto/cast_base_dto.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kCastBaseDtoFields = std::tuple{
    field("id", &CastBaseDto::id),
    field("name", &CastBaseDto::name),
    field("poster", &CastBaseDto::poster),
};

VYX_JSON_RECORD(CastBaseDto, kCastBaseDtoFields)
