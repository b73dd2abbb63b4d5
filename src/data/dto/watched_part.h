#pragma once

#include "data/dto/json_readers.h"

/// An episode watched; a row of "WatchedPart".
struct WatchedPart {
    std::optional<qint64> id;
    QString movieId;
    QString season;
    QString episode;

    static WatchedPart fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const WatchedPart &) const = default;
};
