#include "cli_command.h"

#include "data/update/vyx_package_builder.h"

VYX_CLI_COMMAND(QStringLiteral("make-package"), QStringLiteral("--stub FILE --dir DIR --stamp TEXT --out PACKAGE"),
                QStringLiteral("build an update package: the stub, a ZIP of DIR, the stamp and the trailer"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    VyxPackageBuilder::buildVyxPackage(
                        args.required(QStringLiteral("stub")), args.required(QStringLiteral("dir")),
                        args.required(QStringLiteral("stamp")), args.required(QStringLiteral("out")));
                    cliOut(args.required(QStringLiteral("out")));
                    co_return 0;
                });
