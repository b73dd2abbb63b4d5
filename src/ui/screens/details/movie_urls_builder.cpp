/*
 * Builds the row trees of the film page from player addresses, the film's own episode records,
 * watched pairs and known downloads. createMovieUrlItems() picks a tree of seasons, episodes and
 * voices or, for a film without seasons, a flat list of voices. The download lookup is handed down
 * unchanged through the levels and asked only when a named voice row is made. Torrents and
 * trailers become flat lists with no download data. Nothing is kept between calls, so a changed
 * download or watched mark shows only after building again.
 */
#include "ui/screens/details/movie_urls_builder.h"

#include "data/downloads/movie_download_manager.h"

#include <QFileInfo>
#include <algorithm>
#include <QPointer>

namespace {

// Folds an empty text into none, so that the fallback chains below need only one test.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// None for an empty text, for one with other characters such as "1a", and for a number too large
// for qlonglong.
std::optional<qlonglong> wholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

} // namespace

MovieUrlsBuilder::DownloadLookup MovieUrlsBuilder::lookupIn(const MovieDownloadManager *engine)
{
    // Returns an empty function, which _createVoicesButtons() tests for before calling.
    if (!engine)
        return {};
    // QPointer turns null when the manager is destroyed, so a lookup that outlives it finds
    // nothing instead of using a dangling pointer.
    return [engine = QPointer<const MovieDownloadManager>(engine)](
               const QString &movieId, const QString &voice, const std::optional<QString> &season,
               const std::optional<QString> &episode) -> std::optional<DownloadEntry> {
        return engine ? engine->find(movieId, voice, season, episode) : std::nullopt;
    };
}

MovieUrlsBuilder::DownloadLookup MovieUrlsBuilder::lookupIn(QList<DownloadEntry> registry)
{
    // The lambda owns the list, so this lookup answers from a fixed snapshot, while the one above
    // asks the manager at each call.
    return [registry = std::move(registry)](const QString &movieId, const QString &voice, const std::optional<QString> &season,
                                            const std::optional<QString> &episode) -> std::optional<DownloadEntry> {
        // The id is made from all four parts, so the same voice of another episode does not match.
        const QString id = DownloadEntry::makeId(movieId, voice, season, episode);
        for (const DownloadEntry &e : registry)
            if (e.id == id)
                return e;
        return std::nullopt;
    };
}

bool MovieUrlsBuilder::_samePartId(const QString &a, const QString &b)
{
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    const auto nx = wholeNumber(x);
    const auto ny = wholeNumber(y);
    // "01" and "1" are the same part, as both read as 1. If either is not a whole number, the
    // trimmed texts must be equal, so "1a" and "01a" differ.
    if (nx && ny)
        return *nx == *ny;
    return x == y;
}

QList<MovieUrlItem> MovieUrlsBuilder::createMovieUrlItems(const DownloadLookup &downloads, const QString &movieId,
                                                          const std::optional<MoviePlayerUrls> &playerUrls,
                                                          const QList<MovieSeason> &filmSeasons,
                                                          const QList<SeasonAndEpisode> &watched)
{
    if (!playerUrls)
        return {};
    // Seasons take precedence: an address for the whole film is ignored once there is at least one
    // season.
    if (!playerUrls->seasons.isEmpty())
        return _createSeasonsButtons(downloads, movieId, *playerUrls, filmSeasons, watched);
    // With no season or episode, the voices are looked up as downloads of the film itself.
    if (playerUrls->iframeUrl && !playerUrls->iframeUrl->isEmpty())
        return _createVoicesButtons(downloads, std::nullopt, movieId, std::nullopt, *playerUrls->iframeUrl, playerUrls->voices);
    return {};
}

QList<MovieUrlItem> MovieUrlsBuilder::_createSeasonsButtons(const DownloadLookup &downloads, const QString &movieId,
                                                            const MoviePlayerUrls &playerUrls,
                                                            const QList<MovieSeason> &filmSeasons,
                                                            const QList<SeasonAndEpisode> &watched)
{
    QList<MovieUrlItem> out;
    for (const PlayerSeason &season : playerUrls.seasons) {
        // Stays empty when the film record has no season with exactly this text; its episodes then
        // use the player's own details.
        QList<MovieEpisode> descriptive;
        for (const MovieSeason &s : filmSeasons) {
            if (s.season == season.season) {
                descriptive = s.series;
                break;
            }
        }
        MovieUrlItem item;
        item.type = MovieUrlItem::Type::season;
        item.season = season.season;
        item.items = _createEpisodesButtons(downloads, season.episodes, descriptive, movieId, season.season, watched);
        out << item;
    }
    return out;
}

QList<MovieUrlItem> MovieUrlsBuilder::_createEpisodesButtons(const DownloadLookup &downloads,
                                                             const QList<PlayerEpisode> &playerEpisodes,
                                                             const QList<MovieEpisode> &descriptive, const QString &movieId,
                                                             const QString &season, const QList<SeasonAndEpisode> &watched)
{
    QList<MovieUrlItem> out;
    for (const PlayerEpisode &episode : playerEpisodes) {
        // Points into descriptive, which the caller keeps alive for the whole call; null when the
        // record does not know the episode.
        const MovieEpisode *info = nullptr;
        for (const MovieEpisode &e : descriptive) {
            if (e.episode == episode.episode) {
                info = &e;
                break;
            }
        }
        MovieUrlItem item;
        item.type = MovieUrlItem::Type::episode;
        item.season = season;
        item.episode = episode.episode;
        // An episode without an address is still listed, but has no voice rows under it.
        if (episode.iframeUrl && !episode.iframeUrl->isEmpty())
            item.items = _createVoicesButtons(downloads, episode.episode, movieId, season, *episode.iframeUrl, episode.voices);
        // The film record is preferred for picture, title and date, with the player's data as
        // fallback. An empty text in the record counts as missing and does not hide the player's
        // value.
        const auto snap = info ? nonEmpty(info->snap) : std::nullopt;
        item.thumbnail = snap ? snap : nonEmpty(episode.iframePoster);
        const auto title = info ? nonEmpty(info->title) : std::nullopt;
        item.title = title ? title : nonEmpty(episode.name);
        // The description has no fallback. A blank one is passed on as it is, and hasDescription()
        // filters it out.
        item.description = info ? info->descr : std::nullopt;
        // The order is the record's date, then the Russian release, then the world release.
        std::optional<QString> date = info ? nonEmpty(info->date) : std::nullopt;
        if (!date)
            date = nonEmpty(episode.releaseRu);
        if (!date)
            date = nonEmpty(episode.releaseWorld);
        item.date = date;
        // Both parts must match, since episode numbers repeat across seasons: a watched pair of
        // "1" and "03" marks episode "3" of season "1" only.
        item.watched = std::any_of(watched.cbegin(), watched.cend(), [&](const SeasonAndEpisode &w) {
            return _samePartId(w.first, season) && _samePartId(w.second, episode.episode);
        });
        out << item;
    }
    return out;
}

QList<MovieUrlItem> MovieUrlsBuilder::_createVoicesButtons(const DownloadLookup &downloads, const std::optional<QString> &episode,
                                                           const QString &movieId, const std::optional<QString> &season,
                                                           const QString &playerUrl, const QStringList &voices)
{
    QList<MovieUrlItem> out;
    const auto base = [&] {
        MovieUrlItem item;
        item.type = MovieUrlItem::Type::voice;
        item.season = season;
        item.episode = episode;
        item.url = playerUrl;
        return item;
    };
    // Adds a row without a voice, which leaves the choice to playback. No voices give this row
    // alone, one voice gives just its own row, and two give three rows. Its download state stays
    // unavailable.
    if (voices.size() != 1)
        out << base();
    for (const QString &voice : voices) {
        MovieUrlItem item = base();
        item.voice = voice;
        // Calling an empty std::function would throw, so a missing lookup is treated as no entry.
        const std::optional<DownloadEntry> entry = downloads ? downloads(movieId, voice, season, episode) : std::nullopt;
        item.downloadState = DownloadEntry::voiceState(entry);
        if (entry) {
            item.downloadId = entry->id;
            // Without a save path, the folder and file name stay unset instead of being derived
            // from an empty path.
            if (!entry->savePath.isEmpty()) {
                const QFileInfo file(entry->savePath);
                item.downloadFolder = file.absolutePath();
                item.downloadFileName = file.fileName();
            }
            // A percentage is set only while the download runs; other states leave it unset.
            if (item.downloadState == DownloadVoiceState::inProgress)
                item.downloadPercent = entry->progressPercent();
        }
        out << item;
    }
    return out;
}

QList<MovieUrlItem> MovieUrlsBuilder::createTorrentUrlItems(const QList<TorrentUrl> &torrentUrls)
{
    QList<MovieUrlItem> out;
    for (const TorrentUrl &t : torrentUrls) {
        MovieUrlItem item;
        item.type = MovieUrlItem::Type::torrent;
        item.url = t.link;
        // The name is copied even when missing, because label() supplies the substitute for
        // torrents.
        item.name = t.name;
        item.format = t.format;
        item.video = t.video;
        item.audio = t.audio;
        item.size = t.size;
        out << item;
    }
    return out;
}

QList<MovieUrlItem> MovieUrlsBuilder::createMovieUrlTrailersItems(const QList<PlayerTrailer> &trailers)
{
    QList<MovieUrlItem> out;
    for (const PlayerTrailer &t : trailers) {
        // Without an address there is nothing to play, so the trailer gets no row.
        if (!t.iframeUrl)
            continue;
        MovieUrlItem item;
        item.type = MovieUrlItem::Type::trailer;
        // The substitute is set here because label() has none for trailers.
        item.name = t.name && !t.name->isEmpty() ? *t.name : QStringLiteral("Безымянный трейлер");
        item.url = *t.iframeUrl;
        // An empty season becomes none, so label() does not append "(Сезон )" with no number.
        item.season = nonEmpty(t.season);
        out << item;
    }
    return out;
}
