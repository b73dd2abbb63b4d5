/*
 * Ties a trailer's name, player address and season to their JSON keys, for reading and writing
 * alike.
 */
#include "data/dto/player_trailer.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kPlayerTrailerFields = std::tuple{
    field("name", &PlayerTrailer::name),
    field("iframe_url", &PlayerTrailer::iframeUrl),
    field("season", &PlayerTrailer::season),
};

VYX_JSON_RECORD(PlayerTrailer, kPlayerTrailerFields)
