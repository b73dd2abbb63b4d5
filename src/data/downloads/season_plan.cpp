#include "data/downloads/season_plan.h"

#include "data/downloads/movie_download_manager.h"
#include "data/dto/player_info.h"

#include <QDir>
#include <QFileInfo>

namespace {

const PlayerSeason *findSeason(const MovieDto &movie, const QString &season)
{
    if (!movie.playerUrls)
        return nullptr;
    for (const PlayerSeason &s : movie.playerUrls->seasons) {
        if (s.season == season)
            return &s;
    }
    return nullptr;
}

bool playable(const PlayerEpisode &episode)
{
    return episode.iframeUrl && !episode.iframeUrl->isEmpty();
}

} // namespace

QStringList SeasonPlan::voices(const MovieDto &movie, const QString &season, const std::optional<QString> &remembered)
{
    QStringList out;
    const PlayerSeason *s = findSeason(movie, season);
    if (!s)
        return out;
    for (const PlayerEpisode &episode : s->episodes) {
        if (!playable(episode))
            continue;
        for (const QString &voice : episode.voices) {
            if (!voice.isEmpty() && !out.contains(voice))
                out << voice;
        }
    }
    if (remembered && out.contains(*remembered))
        out.move(out.indexOf(*remembered), 0);
    return out;
}

std::optional<QString> SeasonPlan::skipReason(const std::optional<DownloadEntry> &entry)
{
    if (!entry)
        return std::nullopt;
    switch (entry->status) {
    case DownloadStatus::completed:
        if (QFileInfo::exists(entry->savePath))
            return QStringLiteral("downloaded");
        break;
    case DownloadStatus::downloading:
    case DownloadStatus::queued:
        return QStringLiteral("running");
    case DownloadStatus::failed:
    case DownloadStatus::canceled:
        break;
    }
    return std::nullopt;
}

QList<SeasonPlan::Item> SeasonPlan::plan(const MovieDto &movie, const QString &season, const QString &voice,
                                         const QString &folder, const QList<DownloadEntry> &registry, const LinkMaker &link)
{
    QList<Item> out;
    const PlayerSeason *s = findSeason(movie, season);
    if (!s)
        return out;
    const LinkMaker makeLink = link
        ? link
        : LinkMaker([](const QString &url, const std::optional<QString> &v) { return PlayerInfo().createDownloadLink(url, v); });
    for (const PlayerEpisode &episode : s->episodes) {
        if (!playable(episode) || !episode.voices.contains(voice))
            continue;
        Item item;
        item.season = s->season;
        item.episode = episode.episode;
        item.id = DownloadEntry::makeId(movie.id, voice, item.season, item.episode);
        item.fileName = MovieDownloadManager::_suggestedFileName(movie.title, voice, item.season, item.episode);
        item.savePath = QDir(folder).absoluteFilePath(item.fileName);
        item.url = makeLink(*episode.iframeUrl, voice);
        std::optional<DownloadEntry> entry;
        for (const DownloadEntry &e : registry) {
            if (e.id == item.id) {
                entry = e;
                break;
            }
        }
        item.skip = skipReason(entry);
        out << item;
    }
    return out;
}
