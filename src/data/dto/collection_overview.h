#pragma once

#include "data/dto/json_readers.h"

/// One collection in the list of collections.
struct CollectionOverview {
    qint64 id = 0;
    QString title;
    std::optional<QString> poster;

    static CollectionOverview fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const CollectionOverview &) const = default;
};
