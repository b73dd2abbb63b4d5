/*
 * Declares static builders that keep no state in the class: what a call needs comes in as
 * arguments, and the rows come back as a list of MovieUrlItem. Code that has to know about
 * downloads receives a DownloadLookup, which either overload of lookupIn returns, rather than the
 * manager itself. The private signatures narrow step by step, from a film's whole player data, to
 * one season's episodes, to one player URL with its voices.
 */
#pragma once

#include "data/downloads/download_entry.h"
#include "data/dto/movie_player_urls.h"
#include "data/dto/movie_season.h"
#include "data/dto/player_trailer.h"
#include "data/dto/torrent_url.h"
#include "ui/screens/details/movie_url_item.h"

#include <QList>
#include <QPair>
#include <functional>
#include <optional>

// A forward declaration is enough, as this header only names the manager through a pointer.
class MovieDownloadManager;

/// Turns a film's record into the rows of the "Видео", "Торрент" and
/// "Трейлеры" tabs. Pure apart from the download lookups.
class MovieUrlsBuilder {
public:
    /// The registry's entry for film, voice, season and episode, or none.
    using DownloadLookup =
        std::function<std::optional<DownloadEntry>(const QString &movieId, const QString &voice,
                                                   const std::optional<QString> &season, const std::optional<QString> &episode)>;
    using SeasonAndEpisode = QPair<QString, QString>;

    static DownloadLookup lookupIn(const MovieDownloadManager *engine);
    // The list is taken by value, so a lookup can be made from any set of entries, with no manager
    // at hand.
    static DownloadLookup lookupIn(QList<DownloadEntry> registry);

    // playerUrls may be nullopt, so a film without player data is a valid argument.
    static QList<MovieUrlItem> createMovieUrlItems(const DownloadLookup &downloads, const QString &movieId,
                                                   const std::optional<MoviePlayerUrls> &playerUrls,
                                                   const QList<MovieSeason> &filmSeasons, const QList<SeasonAndEpisode> &watched);
    static QList<MovieUrlItem> createTorrentUrlItems(const QList<TorrentUrl> &torrentUrls);
    static QList<MovieUrlItem> createMovieUrlTrailersItems(const QList<PlayerTrailer> &trailers);

    /// Trimmed comparison; two whole numbers compare as numbers (01 equals 1).
    static bool _samePartId(const QString &a, const QString &b);

private:
    static QList<MovieUrlItem> _createSeasonsButtons(const DownloadLookup &downloads, const QString &movieId,
                                                     const MoviePlayerUrls &playerUrls, const QList<MovieSeason> &filmSeasons,
                                                     const QList<SeasonAndEpisode> &watched);
    // The season is a plain string here, as these episodes belong to one.
    static QList<MovieUrlItem> _createEpisodesButtons(const DownloadLookup &downloads, const QList<PlayerEpisode> &playerEpisodes,
                                                      const QList<MovieEpisode> &descriptive, const QString &movieId,
                                                      const QString &season, const QList<SeasonAndEpisode> &watched);
    // Season and episode are both optional here, matching the optional arguments of
    // DownloadLookup.
    static QList<MovieUrlItem> _createVoicesButtons(const DownloadLookup &downloads, const std::optional<QString> &episode,
                                                    const QString &movieId, const std::optional<QString> &season,
                                                    const QString &playerUrl, const QStringList &voices);
};
