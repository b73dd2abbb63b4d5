#include "cli_command.h"

#include "data/prefs/preferences.h"
#include "ui/screens/nativeplayer/live_player_controller.h"
#include "testing/manual_clock.h"
#include "testing/memory_player_window.h"
#include "testing/fixed_live_tv_backend.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QHash<QString, int> kKeys = {
    {QStringLiteral("F11"), Qt::Key_F11},     {QStringLiteral("Escape"), Qt::Key_Escape},
    {QStringLiteral("Left"), Qt::Key_Left},   {QStringLiteral("Right"), Qt::Key_Right},
    {QStringLiteral("Space"), Qt::Key_Space}, {QStringLiteral("Down"), Qt::Key_Down},
    {QStringLiteral("Up"), Qt::Key_Up},       {QStringLiteral("J"), Qt::Key_J},
    {QStringLiteral("L"), Qt::Key_L},         {QStringLiteral("K"), Qt::Key_K},
    {QStringLiteral("I"), Qt::Key_I},
};

Json state(const LivePlayerController &p)
{
    return Json{{"offset", p.offsetSeconds()},
                {"jumpto", p.jumpto() ? Json(p.jumpto()->toStdString()) : Json(nullptr)},
                {"paused", p.paused()},
                {"status", p.statusText().toStdString()},
                {"title", p.title().toStdString()},
                {"selected", p._selectedProgramIndex()},
                {"futureStart", p._futureStartIndex()},
                {"url", p.viewUrl().toStdString()},
                {"guideOpen", p.guideOpen()},
                {"controlsVisible", p.controlsVisible()}};
}

TvChannel readChannel(const QString &path)
{
    const Json json = FixedLiveTvBackend::readJsonFile(path);
    return TvChannel::fromJson(lenient::_map(json));
}

} // namespace

VYX_CLI_COMMAND(
    QStringLiteral("live-session"),
    QStringLiteral("--channel FILE [--player-info FILE] [--user FILE] [--user-key K] [--tv-token T] --now UNIX "
                   "< events (key NAME | wait SECONDS | pick INDEX | double-tap left|right | long-press | refresh FILE)"),
    QStringLiteral("drive the live player on a manual clock and print its state after each event"),
    [](QStringList args) -> QCoro::Task<int> {
        const CliArgs a(args);
        const QString nowText = a.required(QStringLiteral("now"));
        bool ok = false;
        const qint64 now = nowText.toLongLong(&ok);
        if (!ok)
            throw CliError(QStringLiteral("live-session: --now needs a Unix time in seconds, got \"%1\"").arg(nowText));
        QTemporaryDir dir;
        if (!dir.isValid())
            throw CliError(QStringLiteral("live-session: no temporary folder"));
        std::shared_ptr<FixedLiveTvBackend> backend;
        TvChannel channel;
        try {
            channel = readChannel(a.required(QStringLiteral("channel")));
            // Named values: temporaries must not live inside a co_await expression.
            const QString settings = dir.filePath(QStringLiteral("settings.json"));
            const std::optional<QString> info = a.option(QStringLiteral("player-info"));
            const std::optional<QString> user = a.option(QStringLiteral("user"));
            const std::optional<QString> key = a.option(QStringLiteral("user-key"));
            const std::optional<QString> token = a.option(QStringLiteral("tv-token"));
            backend = co_await FixedLiveTvBackend::fromFiles(settings, info, user, key, token);
        } catch (const std::exception &e) {
            throw CliError(QStringLiteral("live-session: ") + QString::fromUtf8(e.what()));
        }
        auto clock = std::make_shared<ManualClock>(now * 1000);
        LivePlayerController player;
        player.setBackend(backend);
        player.setClock(clock);
        player.setPlayerWindow(std::make_shared<MemoryPlayerWindow>());
        player.configure(QString(), std::nullopt, channel.id, channel);
        player.start();

        const QStringList lines = QString::fromUtf8(cliReadStdin()).split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            const QString line = lines[n].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QString verb = line.section(QLatin1Char(' '), 0, 0);
            const QString arg = line.section(QLatin1Char(' '), 1).trimmed();
            const auto fail = [&](const QString &why) {
                return CliError(QStringLiteral("live-session: line %1: %2").arg(n + 1).arg(why));
            };
            if (verb == QLatin1String("key")) {
                if (!kKeys.contains(arg))
                    throw fail(QStringLiteral("unknown key \"%1\"").arg(arg));
                player.onHardwareKey(kKeys.value(arg));
            } else if (verb == QLatin1String("wait")) {
                bool okWait = false;
                const double seconds = arg.toDouble(&okWait);
                if (!okWait || seconds < 0)
                    throw fail(QStringLiteral("wait needs seconds, got \"%1\"").arg(arg));
                clock->advance(qint64(seconds * 1000));
            } else if (verb == QLatin1String("pick")) {
                bool okIndex = false;
                const int index = arg.toInt(&okIndex);
                if (!okIndex || index < 0 || index >= player._programs().size())
                    throw fail(QStringLiteral("no programme at index \"%1\" (%2 in the guide)").arg(arg).arg(player._programs().size()));
                player.pickProgram(index);
            } else if (verb == QLatin1String("double-tap")) {
                if (arg != QLatin1String("left") && arg != QLatin1String("right"))
                    throw fail(QStringLiteral("double-tap takes left or right"));
                player.doubleTapAt(arg == QLatin1String("left") ? 0 : 2, 2);
            } else if (verb == QLatin1String("long-press")) {
                player.goLive();
            } else if (verb == QLatin1String("refresh")) {
                TvChannel answer;
                try {
                    answer = readChannel(arg);
                } catch (const std::exception &e) {
                    throw fail(QString::fromUtf8(e.what()));
                }
                co_await player.applyRefreshResult(answer);
            } else {
                throw fail(QStringLiteral("unknown event \"%1\"").arg(verb));
            }
            cliOut(jsonText(state(player)));
        }
        co_await backend->preferences().flush();
        co_return 0;
    });
