#pragma once

#include "data/dto/movie_player_urls.h"

#include <QString>
#include <QStringList>
#include <optional>

/// Finding one film's or episode's player address in the film's player data,
/// and the episode after it. Season and episode compare as numbers when both
/// read as whole numbers ("01" is 1), else as trimmed texts.
namespace EpisodeLinks {

struct Link {
    QString season; ///< empty for a film without episodes
    QString episode; ///< empty for a film without episodes
    QString playerUrl;
    std::optional<QString> voice;
};

bool samePart(const QString &a, const QString &b);
/// The voice to use among the offered ones: the wanted one when it is offered,
/// else the first; none when none are offered.
std::optional<QString> pickVoice(const QStringList &voices, const std::optional<QString> &wanted);
/// The player address of the episode (or of the film for empty season and
/// episode) with the voice picked as pickVoice does.
std::optional<Link> find(const MoviePlayerUrls &urls, const QString &season, const QString &episode,
                         const std::optional<QString> &voice);
/// The next playable episode in list order (the next season's first after a
/// season's last) that offers the voice, when one is given; none after the last.
std::optional<Link> next(const MoviePlayerUrls &urls, const QString &season, const QString &episode,
                         const std::optional<QString> &voice);

} // namespace EpisodeLinks
