#include "data/dto/watched_part.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kWatchedPartFields = std::tuple{
    field("id", &WatchedPart::id).omitNone(),
    field("movieId", &WatchedPart::movieId),
    field("season", &WatchedPart::season),
    field("episode", &WatchedPart::episode),
};

VYX_JSON_RECORD(WatchedPart, kWatchedPartFields)
