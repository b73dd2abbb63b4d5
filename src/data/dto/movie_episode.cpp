/*
 * Reads one episode of a film record from JSON and writes it back under the same five keys.
 */
#include "data/dto/movie_episode.h"

using namespace lenient;

MovieEpisode MovieEpisode::fromJson(JsonValue map)
{
    MovieEpisode e;
    // The fallback matches the member's initial value, so an episode without a number looks the
    // same whether read or default-built.
    e.episode = _strOr(_at(map, "episode"), QStringLiteral("?"));
    e.snap = _str(_at(map, "snap"));
    e.title = _str(_at(map, "title"));
    e.descr = _str(_at(map, "descr"));
    e.date = _str(_at(map, "date"));
    return e;
}

Json MovieEpisode::toJson() const
{
    return Json{{"episode", toJsonValue(episode)},
                {"snap", toJsonValue(snap)},
                {"title", toJsonValue(title)},
                {"descr", toJsonValue(descr)},
                {"date", toJsonValue(date)}};
}
