#pragma once

#include "data/dto/json_readers.h"

/// A subscription to a film's new episodes; a row of "notification".
struct NotificationDto {
    QString id;
    QString title;
    QString genres;
    std::optional<QString> rating;
    std::optional<QString> poster;

    static NotificationDto fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const NotificationDto &) const = default;
};
