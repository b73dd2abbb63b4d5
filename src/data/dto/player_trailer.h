/*
 * Describes a trailer whose three texts may each be absent, which differs from empty.
 */
#pragma once

#include "data/dto/json_readers.h"

struct PlayerTrailer {
    std::optional<QString> name;
    std::optional<QString> iframeUrl;
    std::optional<QString> season;

    static PlayerTrailer fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const PlayerTrailer &) const = default;
};
