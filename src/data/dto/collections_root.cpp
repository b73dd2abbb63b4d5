/*
 * Wraps the collection list in an object with one key, leaving each element to CollectionOverview.
 */
#include "data/dto/collections_root.h"

using namespace lenient;

CollectionsRoot CollectionsRoot::fromJson(JsonValue map)
{
    return CollectionsRoot{readList<CollectionOverview>(_at(map, "collections"))};
}

Json CollectionsRoot::toJson() const
{
    return Json{{"collections", writeList(collections)}};
}
