#pragma once

#include "data/dto/movie_dto.h"

/// The films of one collection; elements that fail to decode are skipped.
struct CollectionItems {
    QList<MovieDto> movies;

    static CollectionItems fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const CollectionItems &) const = default;
};
