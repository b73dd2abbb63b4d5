/*
 * Holds the list of collections and converts it to and from its enclosing JSON object.
 */
#pragma once

#include "data/dto/collection_overview.h"

/// The answer of "collections/".
struct CollectionsRoot {
    QList<CollectionOverview> collections;

    static CollectionsRoot fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const CollectionsRoot &) const = default;
};
