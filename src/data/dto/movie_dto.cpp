/*
 * Converts a movie record from and to JSON, driven by one field table that readFields and the
 * generated toJson both walk. The player URLs stand outside the table because they come in two
 * shapes, so fromJson adds them after the table has been read. Bad player text makes fromJson
 * throw, and tryFromJson turns that into none. The remaining methods build changed copies, sparse
 * records and a map of display fields without touching JSON.
 */
#include "data/dto/movie_dto.h"

#include "data/dto/json_fields.h"

using namespace lenient;
using namespace jsonfields;

// With several keys the first non-null one is read, and the first key is the one written:
// collapseQuality is accepted on input but goes out as "collapse_quality". The everyKey rows write
// the value under both names. Renaming or reordering keys within a row therefore changes the
// output as well as the input.
constexpr auto kMovieDtoFields = std::tuple{
    field("id", &MovieDto::id),
    field("title", &MovieDto::title),
    field("title_en", &MovieDto::titleEnglish),
    field("year", &MovieDto::year),
    field("genres", &MovieDto::genres),
    field("country", &MovieDto::country),
    field("season", &MovieDto::season),
    field("series", &MovieDto::series),
    field("poster", &MovieDto::poster),
    field("age", &MovieDto::age),
    field("duration", &MovieDto::duration),
    field("overl_rating", &MovieDto::rating),
    field("vyx_rating", &MovieDto::ratingVyx),
    field("kp_rating", &MovieDto::ratingKinopoisk),
    field("imdb_rating", &MovieDto::ratingImdb),
    field("tmdb_rating", &MovieDto::ratingTmdb),
    field({"collapse_quality", "collapseQuality"}, &MovieDto::collapseQuality),
    field({"collapse_id", "collapseId"}, &MovieDto::collapseId),
    field("vyx_votes", &MovieDto::votesVyx),
    field("kinopoisk_votes", &MovieDto::votesKinopoisk),
    field("imdb_votes", &MovieDto::votesImdb),
    field("tmdb_votes", &MovieDto::votesTmdb),
    field("description", &MovieDto::description),
    field({"premiere_russia", "premiereRussia"}, &MovieDto::premiereRussia),
    field({"premiere_world", "premiereWorld"}, &MovieDto::premiereWorld),
    field("actors", &MovieDto::actors),
    field({"actors_dubl", "actorsDubbing"}, &MovieDto::actorsDubbing),
    field("directors", &MovieDto::directors),
    field("scenario", &MovieDto::scenario),
    field("producer", &MovieDto::producer),
    field("operator", &MovieDto::operator_),
    field("composer", &MovieDto::composer),
    field("sequels", &MovieDto::sequels),
    field({"canceled", "series_canceled"}, &MovieDto::canceled).everyKey(),
    field({"finished", "series_finished"}, &MovieDto::finished).everyKey(),
    field({"next_episode", "nextEpisode"}, &MovieDto::nextEpisode),
    field("lgbt", &MovieDto::lgbt),
    field("adver", &MovieDto::adver),
    field("seasons", &MovieDto::seasons),
    // toJson leaves these out: their users store them apart or not at all.
    field("watchedTimestamp", &MovieDto::watchedTimestamp).readOnly(),
    field({"torrent_urls", "torrents", "torrentUrls"}, &MovieDto::torrentUrls).readOnly(),
};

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
        // An empty text is not JSON either, so "" throws where a null gives none.
        if (!decoded)
            throw JsonDecodeError(QStringLiteral("MovieDto: playerUrls is not JSON"));
        // Text that is valid JSON but no object, such as "5", is read as an empty object and does
        // not throw.
        return MoviePlayerUrls::fromJson(_map(decoded->root()));
    }
    return MoviePlayerUrls::fromJson(_map(v));
}

} // namespace

MovieDto MovieDto::fromJson(JsonValue map)
{
    MovieDto m = readFields(map, kMovieDtoFields);
    // When this throws, the record read so far is dropped and the caller gets nothing.
    m.playerUrls = readPlayerUrls(_at(map, "playerUrls"));
    return m;
}

std::optional<MovieDto> MovieDto::tryFromJson(JsonValue map)
{
    // Only the decode error becomes none; other exceptions pass through to the caller.
    try {
        return fromJson(map);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

// Defines MovieDto::toJson. playerUrls has no row in the table, so it is not written, and a record
// read back from this output has none.
VYX_JSON_WRITER(MovieDto, kMovieDtoFields)

MovieDto MovieDto::copyWith(const MovieDtoChanges &changes) const
{
    // A change that is not set keeps the current value, so this can replace a rating or the player
    // URLs but cannot reset them to none.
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
    // Fields not given here keep the defaults of a new MovieDto.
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
    // Each key is present even when the movie lacks the value: none becomes an empty string, so a
    // missing year and an empty one look alike. "quality" is filled from collapseQuality.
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
