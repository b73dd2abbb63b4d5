#pragma once

#include "data/dto/movie_dto.h"

/// A person's page with the films they took part in, per role.
struct CastFullDto {
    QString title;
    std::optional<QString> titleOrig;
    std::optional<QString> poster;
    std::optional<QString> description;
    std::optional<QString> height;
    std::optional<QString> dateofbirth;
    std::optional<QString> placeofbirth;
    QList<MovieDto> actors;
    QList<MovieDto> actorsDubl;
    QList<MovieDto> directors;
    QList<MovieDto> scenario;
    QList<MovieDto> operator_; // "operator" is a C++ keyword
    QList<MovieDto> producers;
    QList<MovieDto> composer;

    /// Throws JsonDecodeError when a film does (see MovieDto::fromJson).
    static CastFullDto fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const CastFullDto &) const = default;
};
