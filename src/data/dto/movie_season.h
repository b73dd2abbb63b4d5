#pragma once

#include "data/dto/movie_episode.h"

/// A season of a series as the film record lists it.
struct MovieSeason {
    QString season = QStringLiteral("?");
    QList<MovieEpisode> series;

    static MovieSeason fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const MovieSeason &) const = default;
};
