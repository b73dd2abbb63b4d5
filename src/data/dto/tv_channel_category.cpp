/*
 * Ties the id and name of a channel group to their JSON keys, in both directions.
 */
#include "data/dto/tv_channel_category.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kTvChannelCategoryFields =
    std::tuple{field("id", &TvChannelCategory::id), field("name", &TvChannelCategory::name)};

VYX_JSON_RECORD(TvChannelCategory, kTvChannelCategoryFields)
