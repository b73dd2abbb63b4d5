/*
 * Unpacks one package into a directory and prints the package's stamp, followed by the files
 * reported during the extraction. The names are collected by a callback and printed only after
 * extractPackage() has finished, so a failure gives the error without a partial list.
 */
#include "cli_command.h"

#include "core/state_error.h"
#include "core/printable_text.h"
#include "data/update/vyx_package_installer.h"

#include <QDir>

VYX_CLI_COMMAND(QStringLiteral("extract-package"), QStringLiteral("FILE --to DIR"),
                QStringLiteral("unpack an update package into DIR; prints the stamp and each file written"),
                [](QStringList argv) -> QCoro::Task<int> {
                    const CliArgs args(argv);
                    if (args.positional().size() != 1)
                        throw CliError(QStringLiteral("extract-package: expected one FILE"));
                    const QString dest = args.required(QStringLiteral("to"));
                    // mkpath() also creates missing parents and succeeds when the directory
                    // already exists, so an existing DIR is accepted.
                    if (!QDir().mkpath(dest))
                        throw CliError(QStringLiteral("cannot create directory %1").arg(dest));
                    // Lives in the coroutine's frame across the co_await, so the callback can
                    // append to it by reference.
                    QStringList written;
                    QString stamp;
                    try {
                        stamp = co_await VyxPackageInstaller::extractPackage(dest, {}, args.positional().first(),
                                                                             [&](const QString &file) { written.append(file); });
                    } catch (const StateError &e) {
                        throw CliError(e.message());
                    }
                    // The stamp comes from the package: it must not forge lines or escapes.
                    cliOut(QStringLiteral("stamp: ") + PrintableText::escape(stamp));
                    for (const QString &file : written)
                        cliOut(PrintableText::escape(file));
                    co_return 0;
                });
