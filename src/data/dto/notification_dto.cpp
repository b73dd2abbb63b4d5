/*
 * Converts a subscription between JSON and its record, accepting the rating under two keys.
 */
#include "data/dto/notification_dto.h"

using namespace lenient;

NotificationDto NotificationDto::fromJson(JsonValue map)
{
    NotificationDto n;
    n.id = _strOr(_at(map, "id"));
    n.title = _strOr(_at(map, "title"));
    n.genres = _strOr(_at(map, "genres"));
    // An empty rating counts as none, so "rating" still gets its turn.
    for (const char *key : {"overl_rating", "rating"}) {
        auto r = _str(_at(map, key));
        // The first non-empty text wins: an empty "overl_rating" with "rating" at "7.1" gives
        // "7.1". If neither has text, the rating stays none. toJson writes "rating", so the second
        // key also reads back its output.
        if (r && !r->isEmpty()) {
            n.rating = r;
            break;
        }
    }
    n.poster = _str(_at(map, "poster"));
    return n;
}

Json NotificationDto::toJson() const
{
    return Json{{"id", toJsonValue(id)},
                {"title", toJsonValue(title)},
                {"genres", toJsonValue(genres)},
                {"rating", toJsonValue(rating)},
                {"poster", toJsonValue(poster)}};
}
