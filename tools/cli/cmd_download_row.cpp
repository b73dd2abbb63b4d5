/*
 * Decodes one registry entry from the command line, optionally sets its speed, and prints the
 * DownloadRow built from it as JSON on one line. No download manager is involved.
 */
#include "cli_command.h"

#include "ui/screens/downloads/download_row.h"

#include <cmath>

namespace {

QCoro::Task<int> runDownloadRow(QStringList arguments)
{
    const CliArgs args(arguments);
    if (args.positional().size() != 1)
        throw CliError(QStringLiteral("usage: vyx-cli download-row ENTRY_JSON [--speed BYTES_PER_SECOND]"));
    // With exceptions off, malformed text yields a discarded value. That is not an object either,
    // so the check below covers both cases.
    const nlohmann::json object =
        nlohmann::json::parse(args.positional().first().toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())
        throw CliError(QStringLiteral("download-row: ENTRY_JSON must be one registry entry, a JSON object"));
    DownloadEntry entry;
    try {
        entry = DownloadEntry::fromJson(object);
    } catch (const std::exception &e) {
        throw CliError(QStringLiteral("download-row: ") + QString::fromUtf8(e.what()));
    }
    if (const auto speed = args.option(QStringLiteral("speed"))) {
        bool ok = false;
        const double bps = speed->toDouble(&ok);
        if (!ok || !std::isfinite(bps) || bps < 0)
            throw CliError(QStringLiteral("download-row: --speed needs a number of bytes per second, 0 or more"));
        entry.speedBps = bps;
    }
    cliOut(QString::fromStdString(DownloadRow::fromEntry(entry).toJson().dump()));
    co_return 0;
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("download-row"), QStringLiteral("ENTRY_JSON [--speed BYTES_PER_SECOND]"),
                QStringLiteral("the downloads list's row for one registry entry: status, subtitle, error, progress, actions"),
                runDownloadRow);
