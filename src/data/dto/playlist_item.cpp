/*
 * Converts a playlist row to and from JSON, with camel-case "movieId" as the key.
 */
#include "data/dto/playlist_item.h"

using namespace lenient;

PlaylistItem PlaylistItem::fromJson(JsonValue map)
{
    PlaylistItem p;
    p.id = _int(_at(map, "id"));
    p.movieId = _strOr(_at(map, "movieId"));
    p.url = _strOr(_at(map, "url"));
    p.season = _str(_at(map, "season"));
    p.episode = _str(_at(map, "episode"));
    p.voice = _str(_at(map, "voice"));
    return p;
}

Json PlaylistItem::toJson() const
{
    Json j{{"movieId", toJsonValue(movieId)},
           {"url", toJsonValue(url)},
           {"season", toJsonValue(season)},
           {"episode", toJsonValue(episode)},
           {"voice", toJsonValue(voice)}};
    // A row without an id leaves the key out instead of writing null, unlike season, episode and
    // voice, whose keys are written regardless.
    if (id)
        j["id"] = *id;
    return j;
}
