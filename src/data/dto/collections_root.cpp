/*
 * Reads and writes the object that holds the collections under its "collections" key.
 */
#include "data/dto/collections_root.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kCollectionsRootFields = std::tuple{field("collections", &CollectionsRoot::collections)};

VYX_JSON_RECORD(CollectionsRoot, kCollectionsRootFields)
