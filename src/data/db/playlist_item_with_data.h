#pragma once

#include "data/dto/movie_dto.h"
#include "data/dto/playlist_item.h"

/// One row of the playlist feed: the entry, its cached film and the id of
/// a matching watched episode.
struct PlaylistItemWithData {
    PlaylistItem item;
    MovieDto movie;
    std::optional<qint64> watchedPartId;

    bool operator==(const PlaylistItemWithData &) const = default;
};
