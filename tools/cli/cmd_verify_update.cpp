/*
 * Checks one installer file against an expected SHA-256. WindowsUpdate::verifyFile reports a
 * refusal by throwing StateError, whose message is passed on as a CliError, so "ok" is printed
 * only when it returned normally.
 */
#include "cli_command.h"

#include "core/state_error.h"
#include "data/update/windows_update.h"

VYX_CLI_COMMAND(
    QStringLiteral("verify-update"), QStringLiteral("FILE --sha256 HEX"),
    QStringLiteral("check a downloaded installer's SHA-256 and executable header; prints ok or the refusal"),
    [](QStringList argv) -> QCoro::Task<int> {
        const CliArgs args(argv);
        if (args.positional().size() != 1)
            throw CliError(QStringLiteral("verify-update: expected one FILE"));
        try {
            co_await WindowsUpdate::verifyFile(args.positional().first(), args.required(QStringLiteral("sha256")));
        } catch (const StateError &e) {
            throw CliError(e.message());
        }
        cliOut(QStringLiteral("ok"));
        co_return 0;
    });
