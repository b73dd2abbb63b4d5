#pragma once

#include "data/dto/json_readers.h"

/// A search query; a row of "HistoryDto".
struct HistoryDto {
    std::optional<qint64> id;
    QString query;

    static HistoryDto fromJson(JsonValue map);
    /// "id" only when there is one, so the database assigns new ids.
    Json toJson() const;
    bool operator==(const HistoryDto &) const = default;
};
