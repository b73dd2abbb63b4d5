#include "data/dto/movie_dto.h"

using namespace lenient;

namespace {

// "playerUrls" arrives as an object or as a text holding one.
std::optional<MoviePlayerUrls> readPlayerUrls(JsonValue v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.isString()) {
        // The document lives only for this call: it may view v's text in place.
        const std::string_view text = v.text();
        const auto decoded = JsonDocument::parse(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
        if (!decoded)
            throw JsonDecodeError(QStringLiteral("MovieDto: playerUrls is not JSON"));
        return MoviePlayerUrls::fromJson(_map(decoded->root()));
    }
    return MoviePlayerUrls::fromJson(_map(v));
}

} // namespace

MovieDto MovieDto::fromJson(JsonValue map)
{
    MovieDto m;
    m.id = _strOr(_at(map, "id"));
    m.title = _strOr(_at(map, "title"));
    m.titleEnglish = _str(_at(map, "title_en"));
    m.year = _str(_at(map, "year"));
    m.genres = _strOr(_at(map, "genres"));
    m.country = _str(_at(map, "country"));
    m.season = _str(_at(map, "season"));
    m.series = _str(_at(map, "series"));
    m.poster = _str(_at(map, "poster"));
    m.age = _str(_at(map, "age"));
    m.duration = _str(_at(map, "duration"));
    m.rating = _str(_at(map, "overl_rating"));
    m.ratingVyx = _str(_at(map, "vyx_rating"));
    m.ratingKinopoisk = _str(_at(map, "kp_rating"));
    m.ratingImdb = _str(_at(map, "imdb_rating"));
    m.ratingTmdb = _str(_at(map, "tmdb_rating"));
    m.collapseQuality = _str(_pick(map, {"collapse_quality", "collapseQuality"}));
    m.collapseId = _str(_pick(map, {"collapse_id", "collapseId"}));
    m.votesVyx = _str(_at(map, "vyx_votes"));
    m.votesKinopoisk = _str(_at(map, "kinopoisk_votes"));
    m.votesImdb = _str(_at(map, "imdb_votes"));
    m.votesTmdb = _str(_at(map, "tmdb_votes"));
    m.description = _strOr(_at(map, "description"));
    m.premiereRussia = _strOr(_pick(map, {"premiere_russia", "premiereRussia"}));
    m.premiereWorld = _strOr(_pick(map, {"premiere_world", "premiereWorld"}));
    m.actors = readList<CastBaseDto>(_at(map, "actors"));
    m.actorsDubbing = readList<CastBaseDto>(_pick(map, {"actors_dubl", "actorsDubbing"}));
    m.directors = readList<CastBaseDto>(_at(map, "directors"));
    m.scenario = readList<CastBaseDto>(_at(map, "scenario"));
    m.producer = readList<CastBaseDto>(_at(map, "producer"));
    m.operator_ = readList<CastBaseDto>(_at(map, "operator"));
    m.composer = readList<CastBaseDto>(_at(map, "composer"));
    m.sequels = readList<SequelDto>(_at(map, "sequels"));
    m.canceled = _bool(_pick(map, {"canceled", "series_canceled"}));
    m.finished = _bool(_pick(map, {"finished", "series_finished"}));
    m.nextEpisode = _strOr(_pick(map, {"next_episode", "nextEpisode"}));
    m.lgbt = _bool(_at(map, "lgbt"));
    m.adver = _bool(_at(map, "adver"));
    m.seasons = readList<MovieSeason>(_at(map, "seasons"));
    m.watchedTimestamp = _intOr(_at(map, "watchedTimestamp"));
    m.playerUrls = readPlayerUrls(_at(map, "playerUrls"));
    m.torrentUrls = readList<TorrentUrl>(_pick(map, {"torrent_urls", "torrents", "torrentUrls"}));
    return m;
}

std::optional<MovieDto> MovieDto::tryFromJson(JsonValue map)
{
    try {
        return fromJson(map);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

Json MovieDto::toJson() const
{
    Json j = Json::object();
    j["id"] = toJsonValue(id);
    j["title"] = toJsonValue(title);
    j["title_en"] = toJsonValue(titleEnglish);
    j["year"] = toJsonValue(year);
    j["genres"] = toJsonValue(genres);
    j["country"] = toJsonValue(country);
    j["season"] = toJsonValue(season);
    j["series"] = toJsonValue(series);
    j["poster"] = toJsonValue(poster);
    j["age"] = toJsonValue(age);
    j["duration"] = toJsonValue(duration);
    j["overl_rating"] = toJsonValue(rating);
    j["vyx_rating"] = toJsonValue(ratingVyx);
    j["kp_rating"] = toJsonValue(ratingKinopoisk);
    j["imdb_rating"] = toJsonValue(ratingImdb);
    j["tmdb_rating"] = toJsonValue(ratingTmdb);
    j["collapse_quality"] = toJsonValue(collapseQuality);
    j["collapse_id"] = toJsonValue(collapseId);
    j["vyx_votes"] = toJsonValue(votesVyx);
    j["kinopoisk_votes"] = toJsonValue(votesKinopoisk);
    j["imdb_votes"] = toJsonValue(votesImdb);
    j["tmdb_votes"] = toJsonValue(votesTmdb);
    j["description"] = toJsonValue(description);
    j["premiere_russia"] = toJsonValue(premiereRussia);
    j["premiere_world"] = toJsonValue(premiereWorld);
    j["actors"] = writeList(actors);
    j["actors_dubl"] = writeList(actorsDubbing);
    j["directors"] = writeList(directors);
    j["scenario"] = writeList(scenario);
    j["producer"] = writeList(producer);
    j["operator"] = writeList(operator_);
    j["composer"] = writeList(composer);
    j["sequels"] = writeList(sequels);
    j["canceled"] = canceled;
    j["series_canceled"] = canceled;
    j["finished"] = finished;
    j["series_finished"] = finished;
    j["next_episode"] = toJsonValue(nextEpisode);
    j["lgbt"] = lgbt;
    j["adver"] = adver;
    j["seasons"] = writeList(seasons);
    return j;
}

MovieDto MovieDto::copyWith(const MovieDtoChanges &changes) const
{
    MovieDto m = *this;
    if (changes.ratingVyx)
        m.ratingVyx = changes.ratingVyx;
    if (changes.votesVyx)
        m.votesVyx = changes.votesVyx;
    if (changes.watchedTimestamp)
        m.watchedTimestamp = *changes.watchedTimestamp;
    if (changes.playerUrls)
        m.playerUrls = changes.playerUrls;
    if (changes.torrentUrls)
        m.torrentUrls = *changes.torrentUrls;
    return m;
}

MovieDto MovieDto::minimal(const QString &id, const QString &title, const QString &genres, const std::optional<QString> &poster,
                           const std::optional<QString> &rating)
{
    MovieDto movie;
    movie.id = id;
    movie.title = title;
    movie.genres = genres;
    movie.poster = poster;
    movie.rating = rating;
    return movie;
}

QVariantMap MovieDto::cardFields() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("genres"), genres},
            {QStringLiteral("year"), year.value_or(QString())},
            {QStringLiteral("poster"), poster.value_or(QString())},
            {QStringLiteral("rating"), rating.value_or(QString())},
            {QStringLiteral("quality"), collapseQuality.value_or(QString())},
            {QStringLiteral("season"), season.value_or(QString())},
            {QStringLiteral("series"), series.value_or(QString())}};
}
