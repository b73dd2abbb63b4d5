#pragma once

#include "data/dto/player_season.h"
#include "data/dto/player_trailer.h"

/// Where a film can be played (franchise-details endpoint).
struct MoviePlayerUrls {
    std::optional<QString> iframeUrl;
    QStringList voices;
    QList<PlayerTrailer> trailers;
    QList<PlayerSeason> seasons;

    static MoviePlayerUrls fromJson(JsonValue map);
    Json toJson() const;
    /// The JSON text of toJson() (the database keeps it in one column).
    QString toJsonString() const;
    /// None for absent or empty text and for text that is not JSON.
    static std::optional<MoviePlayerUrls> fromJsonString(const std::optional<QString> &text);
    bool operator==(const MoviePlayerUrls &) const = default;
};
