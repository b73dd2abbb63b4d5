#pragma once

#include "data/dto/json_readers.h"

/// The user's rating of a film, as sent.
struct MovieRatingRequest {
    qint64 rating = 0;

    Json toJson() const;
};
