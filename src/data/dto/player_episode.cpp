#include "data/dto/player_episode.h"

using namespace lenient;

PlayerEpisode PlayerEpisode::fromJson(JsonValue map)
{
    PlayerEpisode e;
    e.episode = _strOr(_at(map, "episode"), QStringLiteral("?"));
    e.iframePoster = _str(_at(map, "iframe_poster"));
    e.name = _str(_at(map, "name"));
    e.iframeUrl = _str(_at(map, "iframe_url"));
    e.voices = _strList(_pick(map, {"voices", "voiceActing"}));
    e.releaseWorld = _str(_at(map, "release_world"));
    e.releaseRu = _str(_at(map, "release_ru"));
    return e;
}

Json PlayerEpisode::toJson() const
{
    return Json{{"episode", toJsonValue(episode)},     {"iframe_poster", toJsonValue(iframePoster)},
                {"name", toJsonValue(name)},           {"iframe_url", toJsonValue(iframeUrl)},
                {"voices", toJsonValue(voices)},       {"release_world", toJsonValue(releaseWorld)},
                {"release_ru", toJsonValue(releaseRu)}};
}
