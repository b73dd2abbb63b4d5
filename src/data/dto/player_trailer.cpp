#include "data/dto/player_trailer.h"

using namespace lenient;

PlayerTrailer PlayerTrailer::fromJson(JsonValue map)
{
    PlayerTrailer t;
    t.name = _str(_at(map, "name"));
    t.iframeUrl = _str(_at(map, "iframe_url"));
    t.season = _str(_at(map, "season"));
    return t;
}

Json PlayerTrailer::toJson() const
{
    return Json{{"name", toJsonValue(name)}, {"iframe_url", toJsonValue(iframeUrl)}, {"season", toJsonValue(season)}};
}
