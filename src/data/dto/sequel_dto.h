#pragma once

#include "data/dto/json_readers.h"

struct MovieDto;

/// A related film as the film record lists it.
struct SequelDto {
    qint64 id = 0;
    QString title;
    QString genres;
    QString overlRating;
    QString poster;

    static SequelDto fromJson(JsonValue map);
    Json toJson() const;
    /// A film record holding only id, title, genres, poster and rating.
    MovieDto mapToMovieDto() const;
    bool operator==(const SequelDto &) const = default;
};
