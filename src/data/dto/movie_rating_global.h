#pragma once

#include "data/dto/json_readers.h"

struct MovieRatingGlobal {
    QString global; ///< the film's new overall rating

    static MovieRatingGlobal fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const MovieRatingGlobal &) const = default;
};
