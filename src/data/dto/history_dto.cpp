/*
 * Converts a search query between JSON and the struct.
 */
#include "data/dto/history_dto.h"

using namespace lenient;

HistoryDto HistoryDto::fromJson(JsonValue map)
{
    return HistoryDto{_int(_at(map, "id")), _strOr(_at(map, "query"))};
}

Json HistoryDto::toJson() const
{
    Json j{{"query", toJsonValue(query)}};
    // Tests for presence, not value: an id of 0 is still written.
    if (id)
        j["id"] = *id;
    return j;
}
