/*
 * Models a playlist row in which movieId and url are plain strings while the id and episode
 * details may be absent.
 */
#pragma once

#include "data/dto/json_readers.h"

/// A row of "PlaylistItem".
struct PlaylistItem {
    std::optional<qint64> id;
    QString movieId;
    QString url;
    std::optional<QString> season;
    std::optional<QString> episode;
    std::optional<QString> voice;

    static PlaylistItem fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const PlaylistItem &) const = default;
};
