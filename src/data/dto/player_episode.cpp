/*
 * Maps one playable episode to and from JSON. The voices are accepted under "voices" or
 * "voiceActing", the same pair of keys MoviePlayerUrls accepts for the whole film.
 */
#include "data/dto/player_episode.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kPlayerEpisodeFields = std::tuple{
    field("episode", &PlayerEpisode::episode),
    field("iframe_poster", &PlayerEpisode::iframePoster),
    field("name", &PlayerEpisode::name),
    field("iframe_url", &PlayerEpisode::iframeUrl),
    field({"voices", "voiceActing"}, &PlayerEpisode::voices),
    field("release_world", &PlayerEpisode::releaseWorld),
    field("release_ru", &PlayerEpisode::releaseRu),
};

VYX_JSON_RECORD(PlayerEpisode, kPlayerEpisodeFields)
