#pragma once

#include "data/dto/json_readers.h"

struct MovieRatingGlobal {
    QString global;  ///< the film's new overall rating

    static MovieRatingGlobal fromJson(const Json &map);
    Json toJson() const;
    bool operator==(const MovieRatingGlobal &) const = default;
};
