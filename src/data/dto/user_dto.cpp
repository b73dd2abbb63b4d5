/*
 * Converts the account record to and from JSON. The caller supplies the user key, which is not
 * read from the map although toJson writes it as "user_key", so reading that output back needs the
 * key passed again.
 */
#include "data/dto/user_dto.h"

using namespace lenient;

UserDto UserDto::fromJson(JsonValue map, const QString &userKey)
{
    UserDto u;
    u.id = _intOr(_at(map, "id"));
    u.name = _strOr(_at(map, "name"));
    u.group = _intOr(_at(map, "group"));
    u.mail = _strOr(_at(map, "mail"));
    u.telegramId = _strOr(_at(map, "telegram_id"));
    u.notifEmail = _bool(_at(map, "notif_email"));
    u.notifTg = _bool(_at(map, "notif_tg"));
    u.userKey = userKey;
    // The token is looked up under three spellings, but toJson writes only "tv_token".
    u.tvToken = _str(_pick(map, {"tvToken", "tv_token", "tvtoken"}));
    return u;
}

Json UserDto::toJson() const
{
    return Json{{"id", id},
                {"name", toJsonValue(name)},
                {"group", group},
                {"mail", toJsonValue(mail)},
                {"telegram_id", toJsonValue(telegramId)},
                {"notif_email", notifEmail},
                {"notif_tg", notifTg},
                {"user_key", toJsonValue(userKey)},
                {"tv_token", toJsonValue(tvToken)}};
}
