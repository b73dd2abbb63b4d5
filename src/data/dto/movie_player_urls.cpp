/*
 * Converts the player addresses to and from JSON, and to and from the single text the database
 * keeps.
 */
#include "data/dto/movie_player_urls.h"

#include "data/dto/json_fields.h"

using namespace lenient;
using namespace jsonfields;

constexpr auto kMoviePlayerUrlsFields = std::tuple{
    field("iframe_url", &MoviePlayerUrls::iframeUrl),
    field({"voices", "voiceActing"}, &MoviePlayerUrls::voices),
    field("trailers", &MoviePlayerUrls::trailers),
    field("seasons", &MoviePlayerUrls::seasons),
};

VYX_JSON_RECORD(MoviePlayerUrls, kMoviePlayerUrlsFields)

QString MoviePlayerUrls::toJsonString() const
{
    return jsonText(toJson());
}

std::optional<MoviePlayerUrls> MoviePlayerUrls::fromJsonString(const std::optional<QString> &text)
{
    // Absent, empty and unparsable text all give none, so a caller cannot tell a damaged column
    // from one never filled.
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto doc = JsonDocument::parse(text->toUtf8());
    if (!doc)
        return std::nullopt;
    return fromJson(_map(doc->root()));
}
