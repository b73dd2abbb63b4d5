#pragma once

#include "data/dto/json_readers.h"

/// A person in a film's credits.
struct CastBaseDto {
    qint64 id = 0;
    QString name;
    QString poster;

    static CastBaseDto fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const CastBaseDto &) const = default;
};
