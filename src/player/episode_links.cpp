/*
 * Looks up player links in a film's or series' lists, either for a given part or for the one after
 * it. Both searches go through seasons and episodes in list order, compare them with samePart()
 * and skip entries without a usable address. find() accepts any voice and falls back, while next()
 * passes over episodes that lack the wanted one.
 */
#include "player/episode_links.h"

namespace EpisodeLinks {

namespace {

bool playable(const PlayerEpisode &e)
{
    return e.iframeUrl && !e.iframeUrl->trimmed().isEmpty();
}

bool offers(const PlayerEpisode &e, const std::optional<QString> &voice)
{
    // An episode with no voice list is chosen in the player; any voice goes.
    return !voice || voice->isEmpty() || e.voices.isEmpty() || e.voices.contains(*voice);
}

Link linkOf(const PlayerSeason &s, const PlayerEpisode &e, const std::optional<QString> &voice)
{
    // Reads iframeUrl without a test, so callers must check playable() first.
    return Link{s.season, e.episode, e.iframeUrl->trimmed(), pickVoice(e.voices, voice)};
}

} // namespace

bool samePart(const QString &a, const QString &b)
{
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    bool okX = false;
    bool okY = false;
    const qlonglong nx = x.toLongLong(&okX);
    const qlonglong ny = y.toLongLong(&okY);
    // Numbers compare by value, so "01" equals "1"; if either side is not a number, as in "1a",
    // the trimmed texts must match exactly.
    return okX && okY ? nx == ny : x == y;
}

std::optional<QString> pickVoice(const QStringList &voices, const std::optional<QString> &wanted)
{
    if (wanted && voices.contains(*wanted))
        return wanted;
    if (voices.isEmpty())
        return std::nullopt;
    return voices.first();
}

std::optional<Link> find(const MoviePlayerUrls &urls, const QString &season, const QString &episode,
                         const std::optional<QString> &voice)
{
    // Season and episode both blank stand for the film itself, whose address lies outside the
    // seasons.
    if (season.trimmed().isEmpty() && episode.trimmed().isEmpty()) {
        if (!urls.iframeUrl || urls.iframeUrl->trimmed().isEmpty())
            return std::nullopt;
        return Link{QString(), QString(), urls.iframeUrl->trimmed(), pickVoice(urls.voices, voice)};
    }
    for (const PlayerSeason &s : urls.seasons) {
        if (!samePart(s.season, season))
            continue;
        for (const PlayerEpisode &e : s.episodes) {
            // A matching entry without an address does not end the search; a later duplicate may
            // still have one.
            if (samePart(e.episode, episode) && playable(e))
                return linkOf(s, e, voice);
        }
    }
    return std::nullopt;
}

std::optional<Link> next(const MoviePlayerUrls &urls, const QString &season, const QString &episode,
                         const std::optional<QString> &voice)
{
    bool passed = false;
    for (const PlayerSeason &s : urls.seasons) {
        for (const PlayerEpisode &e : s.episodes) {
            // Tested before the mark is set below, so the current episode is not returned as its
            // own successor. The mark outlasts the season: after the last episode of one season
            // comes the first suitable one of the next.
            if (passed && playable(e) && offers(e, voice))
                return linkOf(s, e, voice);
            if (samePart(s.season, season) && samePart(e.episode, episode))
                passed = true;
        }
    }
    return std::nullopt;
}

} // namespace EpisodeLinks
