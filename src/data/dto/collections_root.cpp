#include "data/dto/collections_root.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kCollectionsRootFields = std::tuple{field("collections", &CollectionsRoot::collections)};

CollectionsRoot CollectionsRoot::fromJson(JsonValue map)
{
    return readFields(map, kCollectionsRootFields);
}

Json CollectionsRoot::toJson() const
{
    return writeFields(*this, kCollectionsRootFields);
}
