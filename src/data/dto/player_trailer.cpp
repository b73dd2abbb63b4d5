#include "data/dto/player_trailer.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kPlayerTrailerFields = std::tuple{
    field("name", &PlayerTrailer::name),
    field("iframe_url", &PlayerTrailer::iframeUrl),
    field("season", &PlayerTrailer::season),
};

PlayerTrailer PlayerTrailer::fromJson(JsonValue map)
{
    return readFields(map, kPlayerTrailerFields);
}

Json PlayerTrailer::toJson() const
{
    return writeFields(*this, kPlayerTrailerFields);
}
