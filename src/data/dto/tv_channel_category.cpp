/*
 * Maps a channel group's id and name between JSON and a record filled by position.
 */
#include "data/dto/tv_channel_category.h"

using namespace lenient;

TvChannelCategory TvChannelCategory::fromJson(JsonValue map)
{
    return TvChannelCategory{_intOr(_at(map, "id")), _strOr(_at(map, "name"))};
}

Json TvChannelCategory::toJson() const
{
    return Json{{"id", id}, {"name", toJsonValue(name)}};
}
