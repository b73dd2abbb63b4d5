/*
 * Converts one entry of the collection list to and from JSON.
 */
#include "data/dto/collection_overview.h"

using namespace lenient;

CollectionOverview CollectionOverview::fromJson(JsonValue map)
{
    // Values are positional: their order must follow the struct's members.
    return CollectionOverview{_intOr(_at(map, "id")), _strOr(_at(map, "title")), _str(_at(map, "poster"))};
}

Json CollectionOverview::toJson() const
{
    return Json{{"id", id}, {"title", toJsonValue(title)}, {"poster", toJsonValue(poster)}};
}
