#pragma once

#include "data/dto/json_readers.h"

/// An episode of a season as the film record lists it.
struct MovieEpisode {
    QString episode = QStringLiteral("?");
    std::optional<QString> snap;
    std::optional<QString> title;
    std::optional<QString> descr;
    std::optional<QString> date;

    static MovieEpisode fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const MovieEpisode &) const = default;
};
