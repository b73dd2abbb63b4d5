#include "data/dto/favorite_dto.h"

using namespace lenient;

FavoriteDto FavoriteDto::fromJson(JsonValue map)
{
    FavoriteDto f;
    f.id = _strOr(_at(map, "id"));
    f.title = _strOr(_at(map, "title"));
    f.genres = _strOr(_at(map, "genres"));
    f.rating = _str(_pick(map, {"rating", "overl_rating"}));
    f.poster = _str(_at(map, "poster"));
    f.listId = _intOr(_at(map, "listId"));
    f.timestamp = _intOr(_at(map, "timestamp"));
    return f;
}

Json FavoriteDto::toJson() const
{
    return Json{{"id", toJsonValue(id)},         {"title", toJsonValue(title)},   {"genres", toJsonValue(genres)},
                {"rating", toJsonValue(rating)}, {"poster", toJsonValue(poster)}, {"listId", listId},
                {"timestamp", timestamp}};
}
