/*
 * Hands the command-line values to WindowsUpdate::download() and prints the path it returns; a
 * StateError from it becomes a CliError.
 */
#include "cli_command.h"

#include "core/cancel_token.h"
#include "core/state_error.h"
#include "data/update/windows_update.h"

VYX_CLI_COMMAND(QStringLiteral("fetch-update"), QStringLiteral("--url URL --sha256 HEX --version N [--signature B64]"),
                QStringLiteral("download and verify an update installer over HTTPS; prints its path"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    bool ok = false;
                    // A missing --version is an error, but text that is not an integer is passed
                    // on as no version: "12" gives 12, "abc" gives nullopt.
                    const int version = args.required(QStringLiteral("version")).toInt(&ok);
                    QString path;
                    try {
                        // The token is created for this call and not kept, so the command itself
                        // does not cancel the download.
                        path = co_await WindowsUpdate::download(
                            std::make_shared<CancelToken>(), args.required(QStringLiteral("sha256")), {},
                            args.required(QStringLiteral("url")), ok ? std::optional<int>(version) : std::nullopt,
                            args.option(QStringLiteral("signature")));
                    } catch (const StateError &e) {
                        throw CliError(e.message());
                    }
                    cliOut(path);
                    co_return 0;
                });
