#pragma once

#include "data/dto/movie_rating_new_rating.h"

/// The answer to a rating: the film's new overall rating and vote count.
struct MovieRatingResponse {
    MovieRatingNewRating newRating;

    static MovieRatingResponse fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const MovieRatingResponse &) const = default;
};
