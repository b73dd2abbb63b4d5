/*
 * Pairs a film's overall rating with its vote count, which is held as text.
 */
#pragma once

#include "data/dto/movie_rating_global.h"

struct MovieRatingNewRating {
    MovieRatingGlobal rating;
    QString voteNum;

    static MovieRatingNewRating fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const MovieRatingNewRating &) const = default;
};
