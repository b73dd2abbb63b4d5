#pragma once

#include "data/dto/json_readers.h"

/// A comment on a film.
struct CommentDto {
    QString movieId; ///< the film the comments were requested for
    QString date;
    QString autor;
    QString text;

    static CommentDto fromJson(JsonValue map, const QString &movieId);
    Json toJson() const;
    bool operator==(const CommentDto &) const = default;
};
