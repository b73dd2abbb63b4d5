#include "cli_command.h"
#include "film_record_file.h"

#include "ui/screens/details/movie_urls_builder.h"

#include <nlohmann/json.hpp>

namespace {

using ordered = nlohmann::ordered_json;

// A missing value becomes null, so the key stays in the output and an absent text can be told from
// an empty one.
ordered text(const std::optional<QString> &value)
{
    return value ? ordered(value->toStdString()) : ordered(nullptr);
}

// Type and label are written for every item; the switch adds the fields that belong to the type.
// Only seasons and episodes descend into their children, while voices, torrents and trailers are
// written as leaves.
ordered itemJson(const MovieUrlItem &item)
{
    ordered j{{"type", MovieUrlItem::typeName(item.type).toStdString()}, {"label", item.label().toStdString()}};
    const auto children = [&] {
        ordered list = ordered::array();
        for (const MovieUrlItem &child : item.items)
            list.push_back(itemJson(child));
        return list;
    };
    switch (item.type) {
    case MovieUrlItem::Type::season:
        j["season"] = text(item.season);
        j["items"] = children();
        break;
    case MovieUrlItem::Type::episode:
        j["episode"] = text(item.episode);
        j["watched"] = item.watched;
        j["date"] = text(item.date);
        j["thumbnail"] = text(item.thumbnail);
        j["description"] = text(item.description);
        j["items"] = children();
        break;
    case MovieUrlItem::Type::voice:
        j["voice"] = text(item.voice);
        j["url"] = item.url.toStdString();
        j["season"] = text(item.season);
        j["episode"] = text(item.episode);
        j["download"] = MovieUrlItem::downloadStateName(item.downloadState).toStdString();
        j["downloadId"] = text(item.downloadId);
        break;
    case MovieUrlItem::Type::torrent: {
        ordered lines = ordered::array();
        for (const QString &l : item.lines())
            lines.push_back(l.toStdString());
        j["url"] = item.url.toStdString();
        j["lines"] = lines;
        break;
    }
    case MovieUrlItem::Type::trailer:
        j["url"] = item.url.toStdString();
        j["season"] = text(item.season);
        break;
    }
    return j;
}

ordered listJson(const QList<MovieUrlItem> &items)
{
    ordered list = ordered::array();
    for (const MovieUrlItem &item : items)
        list.push_back(itemJson(item));
    return list;
}

// Splits each pair at its first colon: "1:5,2:3" gives (1, 5) and (2, 3). A pair with no colon, or
// with nothing before or after it, such as ":5" or "1:", is an error. Both halves stay text and
// are not trimmed.
QList<MovieUrlsBuilder::SeasonAndEpisode> watchedPairs(const QString &spec)
{
    QList<MovieUrlsBuilder::SeasonAndEpisode> out;
    for (const QString &pair : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        if (colon <= 0 || colon == pair.size() - 1)
            throw CliError(QStringLiteral("watch-links: --watched wants SEASON:EPISODE pairs, not \"%1\"").arg(pair));
        out << MovieUrlsBuilder::SeasonAndEpisode(pair.left(colon), pair.mid(colon + 1));
    }
    return out;
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("watch-links"), QStringLiteral("FILE [--watched S:E[,S:E...]] [--registry DOWNLOADS_JSON]"),
                QStringLiteral("print the film page's video, torrent and trailer lists of a film record"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    if (args.positional().size() != 1)
                        throw CliError(QStringLiteral("watch-links: give one FILE"));
                    const MovieDto movie = readFilmRecordFile(QStringLiteral("watch-links"), args.positional().first());
                    const auto watched = watchedPairs(args.option(QStringLiteral("watched")).value_or(QString()));
                    const auto registry = args.option(QStringLiteral("registry"));
                    const MovieUrlsBuilder::DownloadLookup downloads = MovieUrlsBuilder::lookupIn(
                        registry ? readRegistryFile(QStringLiteral("watch-links"), *registry) : QList<DownloadEntry>{});

                    const ordered out{{"video",
                                       listJson(MovieUrlsBuilder::createMovieUrlItems(downloads, movie.id, movie.playerUrls,
                                                                                      movie.seasons, watched))},
                                      {"torrents", listJson(MovieUrlsBuilder::createTorrentUrlItems(movie.torrentUrls))},
                                      {"trailers",
                                       listJson(MovieUrlsBuilder::createMovieUrlTrailersItems(
                                           movie.playerUrls ? movie.playerUrls->trailers : QList<PlayerTrailer>{}))}};
                    cliOut(QString::fromStdString(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
                    co_return 0;
                });
