#pragma once

#include "data/dto/json_readers.h"

/// A group of TV channels ("channels/").
struct TvChannelCategory {
    qint64 id = 0;
    QString name;

    static TvChannelCategory fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const TvChannelCategory &) const = default;
};
