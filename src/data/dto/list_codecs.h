#pragma once

#include "data/dto/cast_base_dto.h"
#include "data/dto/movie_season.h"
#include "data/dto/sequel_dto.h"

// JSON-text columns of the MovieDto table. Decoders give an empty list for
// absent, empty or non-JSON text.
QString encodeCastList(const QList<CastBaseDto> &list);
QString encodeSequelList(const QList<SequelDto> &list);
QString encodeSeasonList(const QList<MovieSeason> &list);
QList<CastBaseDto> decodeCastList(const std::optional<QString> &text);
QList<SequelDto> decodeSequelList(const std::optional<QString> &text);
QList<MovieSeason> decodeSeasonList(const std::optional<QString> &text);
