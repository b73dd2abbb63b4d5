#include "cli_command.h"

#include "core/request_rules.h"

VYX_CLI_COMMAND(QStringLiteral("native-domains"), QStringLiteral("[--domain RULE]..."),
                QStringLiteral("print the host rules as the browser's request filter gets them, one per line"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    for (const QString &line : RequestRules(args.options(QStringLiteral("domain")), {}).nativeDomains())
                        cliOut(line);
                    co_return 0;
                });
