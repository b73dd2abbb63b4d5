#pragma once

#include "data/dto/movie_dto.h"

/// One page of a catalogue listing.
struct MoviesPage {
    std::optional<QString> nextPage; ///< none or empty on the last page
    QList<MovieDto> items;

    /// Throws JsonDecodeError when an item does (see MovieDto::fromJson).
    static MoviesPage fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const MoviesPage &) const = default;
};
