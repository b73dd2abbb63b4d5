#include "cli_command.h"

#include "testing/fixed_live_tv_backend.h"
#include "ui/screens/tvchannels/tv_channels_view_model.h"

#include <QSet>

VYX_CLI_COMMAND(
    QStringLiteral("tv-channels"), QStringLiteral("FILE [--pinned ID[,ID...]] [--query TEXT]"),
    QStringLiteral("print the channel list's shown order (pinned first, filtered by name), one JSON line per channel"),
    [](QStringList args) -> QCoro::Task<int> {
        const CliArgs a(args);
        if (a.positional().size() != 1)
            throw CliError(QStringLiteral("tv-channels: give one channel list file"));
        QSet<qint64> pinned;
        for (const QString &part :
             a.option(QStringLiteral("pinned")).value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = part.trimmed().toLongLong(&ok);
            if (!ok)
                throw CliError(QStringLiteral("tv-channels: --pinned takes channel ids, got \"%1\"").arg(part));
            pinned.insert(id);
        }
        Json json;
        try {
            json = FixedLiveTvBackend::readJsonFile(a.positional().first());
        } catch (const std::exception &e) {
            throw CliError(QStringLiteral("tv-channels: ") + QString::fromUtf8(e.what()));
        }
        if (!json.is_array())
            throw CliError(QStringLiteral("tv-channels: %1 is not a list of channels").arg(a.positional().first()));
        const QList<TvChannel> channels = lenient::readList<TvChannel>(json);
        for (const TvChannel &c :
             TvChannelsViewModel::filtered(channels, a.option(QStringLiteral("query")).value_or(QString()), pinned))
            cliOut(jsonText(Json{{"id", c.id}, {"name", c.name.toStdString()}, {"pinned", pinned.contains(c.id)}}));
        co_return 0;
    });
