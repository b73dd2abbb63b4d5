/*
 * Reads a guide answer as JSON from standard input, builds the programme guide for the moment
 * given by --now and prints it as tab-separated lines. The clock is an argument, so one saved
 * answer can be tried at different moments. Arguments are checked before the input is read. The
 * current programme comes first, then the future ones, then the past ones.
 */
#include "cli_command.h"

#include "data/api/tv_epg.h"
#include "core/printable_text.h"

#include <QDateTime>

namespace {

// The five values go into one arg() call, which replaces the markers in a single pass, so a title
// containing "%5" is not taken for a marker. A missing jumpto prints as "-".
QString line(const char *kind, const TvProgram &p)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(QLatin1String(kind), PrintableText::escape(p.startText), PrintableText::escape(p.stopText),
             PrintableText::escape(p.title), PrintableText::escape(p.jumpto.value_or(QStringLiteral("-"))));
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("epg"), QStringLiteral("--now UNIX [--timeshift] < answer.json"),
                QStringLiteral("build the programme guide from a secondary guide answer at the given clock"),
                [](QStringList args) -> QCoro::Task<int> {
                    const CliArgs a(args, {QStringLiteral("timeshift")});
                    const QString nowText = a.required(QStringLiteral("now"));
                    bool ok = false;
                    const qint64 now = nowText.toLongLong(&ok);
                    if (!ok)
                        throw CliError(QStringLiteral("--now needs a Unix time in seconds, got \"%1\"").arg(nowText));
                    if (!a.positional().isEmpty())
                        throw CliError(QStringLiteral("unexpected argument \"%1\"").arg(a.positional().first()));
                    const auto json = parseJson(cliReadStdin());
                    if (!json)
                        throw CliError(QStringLiteral("standard input is not valid JSON"));

                    const auto guide =
                        TvEpg::buildFromZelmora(*json, a.flag(QStringLiteral("timeshift")), QDateTime::fromSecsSinceEpoch(now));
                    // Having no guide is a valid result here: it prints "none" and exits with 0,
                    // unlike broken JSON, which is an error.
                    if (!guide) {
                        cliOut(QStringLiteral("none"));
                        co_return 0;
                    }
                    if (guide->current)
                        cliOut(line("current", *guide->current));
                    for (const auto &p : guide->future)
                        cliOut(line("future", p));
                    for (const auto &p : guide->past)
                        cliOut(line("past", p));
                    co_return 0;
                });
