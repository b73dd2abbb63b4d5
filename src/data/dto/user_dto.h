#pragma once

#include "data/dto/json_readers.h"

/// The signed-in account ("user/").
struct UserDto {
    qint64 id = 0;
    QString name;
    qint64 group = 0; ///< 1, 2 and 3 are premium groups
    QString mail;
    QString telegramId;
    bool notifEmail = false;
    bool notifTg = false;
    QString userKey; ///< the key the record was requested with; not in the answer
    std::optional<QString> tvToken;

    static UserDto fromJson(JsonValue map, const QString &userKey);
    Json toJson() const;
    bool isPremium() const { return group >= 1 && group <= 3; }
    bool operator==(const UserDto &) const = default;
};
