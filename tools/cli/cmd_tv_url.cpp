#include "cli_command.h"

#include "player/tv_url_utils.h"

namespace {

// A missing option yields the fallback, but a malformed one is an error, not a fallback: " 90 "
// gives 90, while "1.5" throws.
qint64 integerOption(const CliArgs &a, const QString &name, qint64 fallback)
{
    const auto v = a.option(name);
    if (!v)
        return fallback;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    if (!ok)
        throw CliError(QStringLiteral("tv-url: --%1 needs an integer, got \"%2\"").arg(name, *v));
    return n;
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("tv-url"),
                QStringLiteral("--template T [--jumpto J] [--offset SECONDS] [--server-domain D] [--tv-token T] "
                               "[--user-token U] [--now UNIX]"),
                QStringLiteral("build a live TV stream address from a channel template and say whether parts are missing"),
                [](QStringList args) -> QCoro::Task<int> {
                    const CliArgs a(args);
                    const QString urlTemplate = a.required(QStringLiteral("template"));
                    TvStreamContext ctx;
                    if (const auto domain = a.option(QStringLiteral("server-domain")))
                        ctx.server = TvServer{0, QStringLiteral("cli"), *domain};
                    ctx.tvToken = a.option(QStringLiteral("tv-token")).value_or(QString()).trimmed();
                    ctx.userToken = a.option(QStringLiteral("user-token")).value_or(QString()).trimmed();
                    if (a.option(QStringLiteral("now")))
                        ctx.nowMs = integerOption(a, QStringLiteral("now"), 0) * 1000;
                    const qint64 offset = integerOption(a, QStringLiteral("offset"), 0);
                    const QString url = formatTvStreamUrl(a.option(QStringLiteral("jumpto")), ctx, urlTemplate, offset);
                    cliOut(url);
                    cliOut(QStringLiteral("unresolved: ")
                           + (tvUrlHasUnresolvedPlaceholders(url) ? QStringLiteral("true") : QStringLiteral("false")));
                    co_return 0;
                });
