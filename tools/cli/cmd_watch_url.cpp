#include "cli_command.h"

#include "core/state_error.h"
#include "player/watch_url.h"

VYX_CLI_COMMAND(QStringLiteral("watch-url"), QStringLiteral("--url URL [--main-domain D] [--watch-link W] [--voice V]"),
                QStringLiteral("print the watch page address for a player address"), [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    const QString url = args.required(QStringLiteral("url"));
                    try {
                        cliOut(createWatchUrl(args.option(QStringLiteral("main-domain")), url,
                                              args.option(QStringLiteral("voice")), args.option(QStringLiteral("watch-link"))));
                    } catch (const std::exception &e) {
                        // Same text as the film page shows in its snack bar.
                        cliErr(QString::fromUtf8(e.what()));
                        co_return 1;
                    }
                    co_return 0;
                });
