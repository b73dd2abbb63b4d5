/*
 * Converts a film's player addresses between JSON, the record and one JSON text. The text forms
 * are thin layers over toJson and fromJson, so a key changed there also changes what stored text
 * means.
 */
#include "data/dto/movie_player_urls.h"

using namespace lenient;

MoviePlayerUrls MoviePlayerUrls::fromJson(JsonValue map)
{
    MoviePlayerUrls u;
    u.iframeUrl = _str(_at(map, "iframe_url"));
    // Accepts two key names; toJson writes only "voices".
    u.voices = _strList(_pick(map, {"voices", "voiceActing"}));
    u.trailers = readList<PlayerTrailer>(_at(map, "trailers"));
    u.seasons = readList<PlayerSeason>(_at(map, "seasons"));
    return u;
}

Json MoviePlayerUrls::toJson() const
{
    return Json{{"iframe_url", toJsonValue(iframeUrl)},
                {"voices", toJsonValue(voices)},
                {"trailers", writeList(trailers)},
                {"seasons", writeList(seasons)}};
}

QString MoviePlayerUrls::toJsonString() const
{
    return jsonText(toJson());
}

std::optional<MoviePlayerUrls> MoviePlayerUrls::fromJsonString(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto doc = JsonDocument::parse(text->toUtf8());
    if (!doc)
        return std::nullopt;
    // The record is built while doc is alive, because root() only views it.
    return fromJson(_map(doc->root()));
}
