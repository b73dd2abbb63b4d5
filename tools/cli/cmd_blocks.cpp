/*
 * Builds request rules from the repeatable --domain and --url options and prints whether they
 * block the given address; the verdict is only in the text, as both answers exit with 0.
 */
#include "cli_command.h"

#include "core/request_rules.h"

VYX_CLI_COMMAND(QStringLiteral("blocks"), QStringLiteral("ADDRESS [--domain RULE]... [--url U]..."),
                QStringLiteral("print blocked or allowed for an address under the given request rules"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    const QStringList positional = args.positional();
                    // A second address is refused as well as a missing one, because the single
                    // word printed could not tell which address it is about.
                    if (positional.size() != 1)
                        throw CliError(QStringLiteral("blocks: exactly one ADDRESS is required"));
                    const RequestRules rules(args.options(QStringLiteral("domain")), args.options(QStringLiteral("url")));
                    cliOut(rules.blocks(positional.first()) ? QStringLiteral("blocked") : QStringLiteral("allowed"));
                    co_return 0;
                });
