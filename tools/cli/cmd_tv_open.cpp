#include "cli_command.h"

#include "data/prefs/preferences.h"
#include "testing/fixed_live_tv_backend.h"
#include "ui/screens/tvchannels/tv_channels_view_model.h"

#include <QTemporaryDir>

VYX_CLI_COMMAND(
    QStringLiteral("tv-open"),
    QStringLiteral("CHANNEL_JSON [--player-info FILE] [--user FILE] [--user-key K] [--tv-token T] [--external] [--now UNIX]"),
    QStringLiteral("decide what opening a channel does: refused (with the message), login, external or open (with the address)"),
    [](QStringList args) -> QCoro::Task<int> {
        const CliArgs a(args, {QStringLiteral("external")});
        if (a.positional().size() != 1)
            throw CliError(QStringLiteral("tv-open: give one channel file"));
        if (const auto now = a.option(QStringLiteral("now"))) {
            bool ok = false;
            now->toLongLong(&ok);
            if (!ok)
                throw CliError(QStringLiteral("tv-open: --now needs a Unix time in seconds, got \"%1\"").arg(*now));
        }
        QTemporaryDir dir; // settings of this run only
        if (!dir.isValid())
            throw CliError(QStringLiteral("tv-open: no temporary folder"));
        std::shared_ptr<FixedLiveTvBackend> backend;
        Json channelJson;
        try {
            channelJson = FixedLiveTvBackend::readJsonFile(a.positional().first());
            // Named values: temporaries must not live inside a co_await expression.
            const QString settings = dir.filePath(QStringLiteral("settings.json"));
            const std::optional<QString> info = a.option(QStringLiteral("player-info"));
            const std::optional<QString> user = a.option(QStringLiteral("user"));
            const std::optional<QString> key = a.option(QStringLiteral("user-key"));
            const std::optional<QString> token = a.option(QStringLiteral("tv-token"));
            backend = co_await FixedLiveTvBackend::fromFiles(settings, info, user, key, token);
        } catch (const std::exception &e) {
            throw CliError(QStringLiteral("tv-open: ") + QString::fromUtf8(e.what()));
        }
        const TvChannel channel = TvChannel::fromJson(lenient::_map(channelJson));
        if (a.flag(QStringLiteral("external")))
            backend->preferences().setExternalTvPlayerForAll(true);

        using Kind = TvChannelsViewModel::OpenDecision::Kind;
        TvChannelsViewModel::OpenDecision decision;
        if (const auto early = TvChannelsViewModel::checkBeforeAccount(channel, *backend)) {
            decision = *early;
        } else {
            co_await TvChannelsViewModel::ensureAccount(backend);
            decision = TvChannelsViewModel::decideWithAccount(channel, *backend);
        }
        Json out = Json::object();
        switch (decision.kind) {
        case Kind::Refused:
            out["refused"] = decision.text.toStdString();
            break;
        case Kind::Login:
            out["login"] = true;
            break;
        case Kind::External:
            out["external"] = decision.text.toStdString();
            break;
        case Kind::Open:
            out["open"] = decision.text.toStdString();
            break;
        }
        if (decision.storedTvToken)
            out["storedTvToken"] = decision.storedTvToken->toStdString();
        cliOut(jsonText(out));
        co_await backend->preferences().flush();
        co_return 0;
    });
