/*
 * Maps a user account to and from JSON, with the user key supplied by the caller.
 */
#include "data/dto/user_dto.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

// The TV token is accepted under three spellings but written only as "tv_token".
constexpr auto kUserDtoFields = std::tuple{
    field("id", &UserDto::id),
    field("name", &UserDto::name),
    field("group", &UserDto::group),
    field("mail", &UserDto::mail),
    field("telegram_id", &UserDto::telegramId),
    field("notif_email", &UserDto::notifEmail),
    field("notif_tg", &UserDto::notifTg),
    field("user_key", &UserDto::userKey).writeOnly(),
    field({"tvToken", "tv_token", "tvtoken"}, &UserDto::tvToken).writtenAs("tv_token"),
};

UserDto UserDto::fromJson(JsonValue map, const QString &userKey)
{
    UserDto u = readFields(map, kUserDtoFields);
    // readFields skips the write-only "user_key", so without this line the key would stay unset.
    u.userKey = userKey;
    return u;
}

VYX_JSON_WRITER(UserDto, kUserDtoFields)
