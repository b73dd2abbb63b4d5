#pragma once

#include "data/dto/json_readers.h"

/// A favourite; a row of "favorite".
struct FavoriteDto {
    QString id;
    QString title;
    QString genres;
    std::optional<QString> rating;
    std::optional<QString> poster;
    qint64 listId = 0;
    qint64 timestamp = 0; ///< ms since the epoch

    static FavoriteDto fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const FavoriteDto &) const = default;
};
