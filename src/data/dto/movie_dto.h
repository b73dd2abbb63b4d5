#pragma once

#include "data/dto/cast_base_dto.h"
#include "data/dto/movie_player_urls.h"
#include "data/dto/movie_season.h"
#include "data/dto/sequel_dto.h"
#include "data/dto/torrent_url.h"

#include <QVariantMap>

/// The fields copyWith may replace; an empty optional keeps the old value.
struct MovieDtoChanges {
    // Default initialisers let callers name only what changes ({.votesVyx = v}).
    std::optional<QString> ratingVyx = std::nullopt;
    std::optional<QString> votesVyx = std::nullopt;
    std::optional<qint64> watchedTimestamp = std::nullopt;
    std::optional<MoviePlayerUrls> playerUrls = std::nullopt;
    std::optional<QList<TorrentUrl>> torrentUrls = std::nullopt;
};

/// A film or series: from the service, and a row of the local MovieDto table.
struct MovieDto {
    QString id;
    QString title;
    std::optional<QString> titleEnglish;
    std::optional<QString> year;
    QString genres;
    std::optional<QString> country;
    std::optional<QString> season;
    std::optional<QString> series;
    std::optional<QString> poster;
    std::optional<QString> age;
    std::optional<QString> duration;
    std::optional<QString> rating;
    std::optional<QString> ratingVyx;
    std::optional<QString> ratingKinopoisk;
    std::optional<QString> ratingImdb;
    std::optional<QString> ratingTmdb;
    std::optional<QString> collapseQuality;
    std::optional<QString> collapseId;
    std::optional<QString> votesVyx;
    std::optional<QString> votesKinopoisk;
    std::optional<QString> votesImdb;
    std::optional<QString> votesTmdb;
    QString description;
    QString premiereRussia;
    QString premiereWorld;
    QList<CastBaseDto> actors;
    QList<CastBaseDto> actorsDubbing;
    QList<CastBaseDto> directors;
    QList<CastBaseDto> scenario;
    QList<CastBaseDto> producer;
    QList<CastBaseDto> operator_; // "operator" is a C++ keyword
    QList<CastBaseDto> composer;
    QList<SequelDto> sequels;
    bool canceled = false;
    bool finished = false;
    QString nextEpisode;
    bool lgbt = false;
    bool adver = false;
    QList<MovieSeason> seasons;
    qint64 watchedTimestamp = 0; ///< ms since the epoch of the last viewing; 0 = never
    std::optional<MoviePlayerUrls> playerUrls;
    QList<TorrentUrl> torrentUrls;

    /// Lenient; throws JsonDecodeError only when "playerUrls" is a text
    /// that is not JSON.
    static MovieDto fromJson(JsonValue map);
    /// fromJson without the exception: none where fromJson would throw.
    static std::optional<MovieDto> tryFromJson(JsonValue map);
    /// The film as a list entry knows it (bookmark, subscription): id,
    /// title, genres, poster and overall rating; the film page loads the rest.
    static MovieDto minimal(const QString &id, const QString &title, const QString &genres, const std::optional<QString> &poster,
                            const std::optional<QString> &rating);
    /// Writes every field except watchedTimestamp, playerUrls and torrentUrls.
    Json toJson() const;
    /// What a film tile shows, as texts ("" for none): title, genres, year,
    /// poster, rating, quality, season and series.
    QVariantMap cardFields() const;
    MovieDto copyWith(const MovieDtoChanges &changes) const;
    bool operator==(const MovieDto &) const = default;
};
