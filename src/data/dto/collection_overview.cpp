/*
 * Binds the JSON keys of a collection's list entry to its members, with one table for both
 * directions.
 */
#include "data/dto/collection_overview.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kCollectionOverviewFields = std::tuple{
    field("id", &CollectionOverview::id),
    field("title", &CollectionOverview::title),
    field("poster", &CollectionOverview::poster),
};

VYX_JSON_RECORD(CollectionOverview, kCollectionOverviewFields)
