/*
 * Opens the database file at PATH, then prints its version and one line per table with the column
 * names joined by commas. Opening comes first, so a file that fails to open gives an error and no
 * output.
 */
#include "cli_command.h"

#include "data/db/app_database.h"

VYX_CLI_COMMAND(QStringLiteral("db"), QStringLiteral("PATH"),
                QStringLiteral("open (creating or upgrading) the database at PATH and print its version and tables"),
                [](QStringList args) -> QCoro::Task<int> {
                    const QStringList positional = CliArgs(args).positional();
                    if (positional.size() != 1)
                        throw CliError(QStringLiteral("usage: db PATH"));
                    // The version and table reads share this try block with the opening, so a
                    // DatabaseError from them becomes a CliError too.
                    try {
                        const auto database = AppDatabase::openFile(positional.first());
                        cliOut(QStringLiteral("version: %1").arg(database->userVersion()));
                        for (const auto &[table, columns] : database->tables())
                            cliOut(QStringLiteral("table ") + table + QStringLiteral(": ") + columns.join(QLatin1Char(',')));
                    } catch (const DatabaseError &e) {
                        throw CliError(e.message());
                    }
                    co_return 0;
                });
