#include "cli_command.h"
#include "film_record_file.h"

#include "data/downloads/season_plan.h"

#include <QDir>
#include <nlohmann/json.hpp>

VYX_CLI_COMMAND(QStringLiteral("season-plan"), QStringLiteral("FILE --season S --voice V --to DIR [--registry FILE]"),
                QStringLiteral("print, one JSON line per episode, what downloading a season in one voice would add"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    if (args.positional().size() != 1)
                        throw CliError(QStringLiteral("season-plan: give one FILE"));
                    const MovieDto movie = readFilmRecordFile(QStringLiteral("season-plan"), args.positional().first());
                    const QString season = args.required(QStringLiteral("season"));
                    const QString voice = args.required(QStringLiteral("voice"));
                    const QString folder = QDir(args.required(QStringLiteral("to"))).absolutePath();
                    const auto registry = args.option(QStringLiteral("registry"));
                    const QList<DownloadEntry> entries =
                        registry ? readRegistryFile(QStringLiteral("season-plan"), *registry) : QList<DownloadEntry>{};
                    if (!SeasonPlan::voices(movie, season).contains(voice))
                        throw CliError(QStringLiteral("season-plan: season \"%1\" offers no voice \"%2\"").arg(season, voice));
                    for (const SeasonPlan::Item &item : SeasonPlan::plan(movie, season, voice, folder, entries)) {
                        const nlohmann::ordered_json line{
                            {"id", item.id.toStdString()},
                            {"season", item.season.toStdString()},
                            {"episode", item.episode.toStdString()},
                            {"fileName", item.fileName.toStdString()},
                            {"url", item.url.toStdString()},
                            {"skip",
                             item.skip ? nlohmann::ordered_json(item.skip->toStdString()) : nlohmann::ordered_json(nullptr)}};
                        cliOut(QString::fromStdString(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
                    }
                    co_return 0;
                });
