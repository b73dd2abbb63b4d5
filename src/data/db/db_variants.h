#pragma once

#include "data/db/playlist_item_with_data.h"
#include "data/dto/json_value.h"
#include "data/dto/movie_dto.h"

#include <QVariant>

/// The records as QML reads them: their JSON form as variants.
namespace DbVariants {

/// What QJsonDocument::toVariant gives for the JSON text, without writing
/// and parsing the text: integers (and integral numbers in range) as qint64,
/// other numbers as double, null as nullptr.
QVariant fromJson(const Json &json);

template <typename T>
QVariant record(const T &value)
{
    return fromJson(value.toJson());
}

/// The film's JSON fields plus watchedTimestamp.
QVariant movie(const MovieDto &movie);
QVariant playlistItemWithData(const PlaylistItemWithData &row);

} // namespace DbVariants
