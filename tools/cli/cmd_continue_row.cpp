/*
 * Opens the database named by --db and prints its continue row, one JSON object per item, in the
 * order continueRow() returns them. A DatabaseError is turned into a CliError, so it leaves the
 * command the same way as a wrong argument. An empty row prints nothing and still exits with 0.
 */
#include "cli_command.h"

#include "data/db/app_database.h"

#include <nlohmann/json.hpp>

VYX_CLI_COMMAND(QStringLiteral("continue-row"), QStringLiteral("--db PATH"),
                QStringLiteral("print the home screen's \"Продолжить просмотр\" row of the database at PATH as JSON lines"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    if (!args.positional().isEmpty())
                        throw CliError(QStringLiteral("unexpected argument: ") + args.positional().first());
                    const std::optional<QString> path = args.option(QStringLiteral("db"));
                    // An empty --db gets the same usage error as an absent one, so openFile() is
                    // not called with an empty path.
                    if (!path || path->isEmpty())
                        throw CliError(QStringLiteral("usage: continue-row --db PATH"));
                    try {
                        const auto database = AppDatabase::openFile(*path);
                        // An item without a voice still gets the "voice" key, with null as its
                        // value.
                        for (const ContinueItem &item : database->continueRow()) {
                            // Keys in the documented order.
                            nlohmann::ordered_json line{
                                {"collapseId", item.at.collapseId.toStdString()},
                                {"title", item.title.toStdString()},
                                {"season", item.at.season.toStdString()},
                                {"episode", item.at.episode.toStdString()},
                                {"voice",
                                 item.at.voice ? nlohmann::ordered_json(item.at.voice->toStdString()) : nlohmann::ordered_json()},
                                {"position", item.at.position},
                                {"duration", item.at.duration},
                                {"progress", item.progress()}};
                            // dump() without an indent adds no line breaks and escapes those
                            // inside a title, so one item stays one line.
                            cliOut(QString::fromStdString(line.dump()));
                        }
                    } catch (const DatabaseError &e) {
                        throw CliError(e.message());
                    }
                    co_return 0;
                });
