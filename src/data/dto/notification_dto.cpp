/*
 * Reads and writes a subscription; the rating is read by hand because it may arrive under two
 * keys.
 */
#include "data/dto/notification_dto.h"

#include "data/dto/json_fields.h"

using namespace lenient;
using namespace jsonfields;

// writeOnly makes readFields pass over "rating", which fromJson fills itself, while toJson still
// writes it under that key.
constexpr auto kNotificationDtoFields = std::tuple{
    field("id", &NotificationDto::id),         field("title", &NotificationDto::title),
    field("genres", &NotificationDto::genres), field("rating", &NotificationDto::rating).writeOnly(),
    field("poster", &NotificationDto::poster),
};

NotificationDto NotificationDto::fromJson(JsonValue map)
{
    NotificationDto n = readFields(map, kNotificationDtoFields);
    // An empty rating counts as none, so "rating" still gets its turn.
    for (const char *key : {"overl_rating", "rating"}) {
        // With "overl_rating" empty and "rating" at "7.1" the result is "7.1"; when both are
        // filled, "overl_rating" wins.
        auto r = _str(_at(map, key));
        if (r && !r->isEmpty()) {
            n.rating = r;
            break;
        }
    }
    return n;
}

VYX_JSON_WRITER(NotificationDto, kNotificationDtoFields)
