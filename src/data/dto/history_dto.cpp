/*
 * Converts a search query to and from JSON; omitNone() keeps an unset id out of the output.
 */
#include "data/dto/history_dto.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kHistoryDtoFields = std::tuple{field("id", &HistoryDto::id).omitNone(), field("query", &HistoryDto::query)};

VYX_JSON_RECORD(HistoryDto, kHistoryDtoFields)
