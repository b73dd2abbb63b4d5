/*
 * Reads a list of channels from a JSON file and prints one line per channel for a window of the
 * programme guide. TvGuideGrid chooses the start of the window from --now and builds the lines,
 * while the command supplies the length. The arguments are checked before the file is read.
 */
#include "cli_command.h"

#include "testing/fixed_live_tv_backend.h"
#include "ui/screens/tvguide/tv_guide_grid.h"

VYX_CLI_COMMAND(QStringLiteral("guide-grid"), QStringLiteral("--channels FILE --now UNIX [--hours H]"),
                QStringLiteral("print the programme guide grid's window (from half an hour before now, H hours, default 3), one "
                               "JSON line per channel"),
                [](QStringList args) -> QCoro::Task<int> {
                    const CliArgs a(args);
                    if (!a.positional().isEmpty())
                        throw CliError(QStringLiteral("guide-grid: unexpected argument \"%1\"").arg(a.positional().first()));
                    const QString file = a.required(QStringLiteral("channels"));
                    const QString nowText = a.required(QStringLiteral("now"));
                    bool ok = false;
                    const qint64 now = nowText.trimmed().toLongLong(&ok);
                    if (!ok)
                        throw CliError(QStringLiteral("guide-grid: --now needs a Unix time in seconds, got \"%1\"").arg(nowText));
                    const QString hoursText = a.option(QStringLiteral("hours")).value_or(QStringLiteral("3"));
                    // Reuses ok, which toLongLong() sets anew, so the check of --now has to come
                    // before this call. The default "3" passes through the same conversion.
                    const qint64 hours = hoursText.trimmed().toLongLong(&ok);
                    if (!ok || hours < 1 || hours > 48)
                        throw CliError(
                            QStringLiteral("guide-grid: --hours needs a whole number from 1 to 48, got \"%1\"").arg(hoursText));
                    Json json;
                    try {
                        json = FixedLiveTvBackend::readJsonFile(file);
                    } catch (const std::exception &e) {
                        // Failures of readJsonFile() arrive as standard exceptions and get the
                        // command's name in front.
                        throw CliError(QStringLiteral("guide-grid: ") + QString::fromUtf8(e.what()));
                    }
                    // An empty array passes and prints nothing; an object is refused even if it
                    // contains a list.
                    if (!json.is_array())
                        throw CliError(QStringLiteral("guide-grid: %1 is not a list of channels").arg(file));
                    // The end is counted from this start, not from now: 3 hours give from + 10800.
                    const qint64 from = TvGuideGrid::windowStartFor(now);
                    for (const TvChannel &c : lenient::readList<TvChannel>(json))
                        cliOut(TvGuideGrid::rowJson(c, now, from, from + hours * 3600));
                    co_return 0;
                });
