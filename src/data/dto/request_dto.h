/*
 * Holds a request's date and text unparsed, with the film's id kept as a string.
 */
#pragma once

#include "data/dto/json_readers.h"

/// One request the user sent ("orders/").
struct RequestDto {
    QString date;
    QString text;
    qint64 approved = 0;
    QString movieId;
    QString movieTitle;

    static RequestDto fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const RequestDto &) const = default;
};
