/*
 * Maps a playlist entry to and from JSON.
 */
#include "data/dto/playlist_item.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

// omitNone leaves the "id" key out when there is no id, instead of writing a null.
constexpr auto kPlaylistItemFields = std::tuple{
    field("id", &PlaylistItem::id).omitNone(), field("movieId", &PlaylistItem::movieId), field("url", &PlaylistItem::url),
    field("season", &PlaylistItem::season),    field("episode", &PlaylistItem::episode), field("voice", &PlaylistItem::voice),
};

VYX_JSON_RECORD(PlaylistItem, kPlaylistItemFields)
