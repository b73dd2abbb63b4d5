/*
 * Converts a watched-episode row to and from JSON; season and episode are plain strings here, not
 * optional.
 */
#include "data/dto/watched_part.h"

using namespace lenient;

WatchedPart WatchedPart::fromJson(JsonValue map)
{
    WatchedPart w;
    w.id = _int(_at(map, "id"));
    w.movieId = _strOr(_at(map, "movieId"));
    w.season = _strOr(_at(map, "season"));
    w.episode = _strOr(_at(map, "episode"));
    return w;
}

Json WatchedPart::toJson() const
{
    Json j{{"movieId", toJsonValue(movieId)}, {"season", toJsonValue(season)}, {"episode", toJsonValue(episode)}};
    // A row without an id gets no "id" key at all.
    if (id)
        j["id"] = *id;
    return j;
}
