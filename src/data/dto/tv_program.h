#pragma once

#include "data/dto/json_readers.h"

/// One programme guide entry.
struct TvProgram {
    QString title;
    QString startText;
    QString stopText;
    /// Playlist of this programme: relative to the channel's play directory
    /// ("video.m3u8?utc=...") or absolute.
    std::optional<QString> jumpto;

    std::optional<QDateTime> start() const { return parseTvDate(startText); }
    std::optional<QDateTime> stop() const { return parseTvDate(stopText); }

    static TvProgram fromJson(JsonValue map);
    /// "jumpto" only when there is one.
    Json toJson() const;
    bool operator==(const TvProgram &) const = default;
};
