/*
 * Converts a favourite to and from JSON through one table, in which the rating goes by either of
 * two keys, "rating" or "overl_rating".
 */
#include "data/dto/favorite_dto.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kFavoriteDtoFields = std::tuple{
    field("id", &FavoriteDto::id),
    field("title", &FavoriteDto::title),
    field("genres", &FavoriteDto::genres),
    field({"rating", "overl_rating"}, &FavoriteDto::rating),
    field("poster", &FavoriteDto::poster),
    field("listId", &FavoriteDto::listId),
    field("timestamp", &FavoriteDto::timestamp),
};

VYX_JSON_RECORD(FavoriteDto, kFavoriteDtoFields)
