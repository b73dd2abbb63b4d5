/*
 * Converts one credited person between JSON and the struct, with the same three keys in both
 * directions.
 */
#include "data/dto/cast_base_dto.h"

using namespace lenient;

CastBaseDto CastBaseDto::fromJson(JsonValue map)
{
    CastBaseDto d;
    d.id = _intOr(_at(map, "id"));
    d.name = _strOr(_at(map, "name"));
    d.poster = _strOr(_at(map, "poster"));
    return d;
}

Json CastBaseDto::toJson() const
{
    return Json{{"id", id}, {"name", toJsonValue(name)}, {"poster", toJsonValue(poster)}};
}
