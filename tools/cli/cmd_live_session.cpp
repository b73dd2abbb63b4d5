#include "cli_command.h"

#include "data/prefs/preferences.h"
#include "ui/screens/nativeplayer/live_player_controller.h"
#include "testing/manual_clock.h"
#include "testing/memory_player_window.h"
#include "testing/fixed_live_tv_backend.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QHash<QString, int> kKeys = {
    {QStringLiteral("F11"), Qt::Key_F11},
    {QStringLiteral("Escape"), Qt::Key_Escape},
    {QStringLiteral("Left"), Qt::Key_Left},
    {QStringLiteral("Right"), Qt::Key_Right},
    {QStringLiteral("Space"), Qt::Key_Space},
    {QStringLiteral("Down"), Qt::Key_Down},
    {QStringLiteral("Up"), Qt::Key_Up},
    {QStringLiteral("J"), Qt::Key_J},
    {QStringLiteral("L"), Qt::Key_L},
    {QStringLiteral("K"), Qt::Key_K},
    {QStringLiteral("I"), Qt::Key_I},
    {QStringLiteral("PageUp"), Qt::Key_PageUp},
    {QStringLiteral("PageDown"), Qt::Key_PageDown},
    {QStringLiteral("ChannelUp"), Qt::Key_ChannelUp},
    {QStringLiteral("ChannelDown"), Qt::Key_ChannelDown},
    {QStringLiteral("Plus"), Qt::Key_Plus},
    {QStringLiteral("Minus"), Qt::Key_Minus},
    {QStringLiteral("Home"), Qt::Key_Home},
    {QStringLiteral("End"), Qt::Key_End},
    {QStringLiteral("Enter"), Qt::Key_Return},
    {QStringLiteral("0"), Qt::Key_0},
    {QStringLiteral("1"), Qt::Key_1},
    {QStringLiteral("2"), Qt::Key_2},
    {QStringLiteral("3"), Qt::Key_3},
    {QStringLiteral("4"), Qt::Key_4},
    {QStringLiteral("5"), Qt::Key_5},
    {QStringLiteral("6"), Qt::Key_6},
    {QStringLiteral("7"), Qt::Key_7},
    {QStringLiteral("8"), Qt::Key_8},
    {QStringLiteral("9"), Qt::Key_9},
};

// The category the --channels list stands for.
constexpr qint64 kListCategory = 1;

Json textOrNull(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? Json(nullptr) : Json(v.toString().toStdString());
}

Json osdJson(const LivePlayerController &p)
{
    const QVariantMap osd = p.osd();
    if (osd.isEmpty())
        return Json(nullptr);
    return Json{{"number", osd.value(QStringLiteral("number")).toInt()},
                {"name", osd.value(QStringLiteral("name")).toString().toStdString()},
                {"now", textOrNull(osd.value(QStringLiteral("now")))},
                {"next", textOrNull(osd.value(QStringLiteral("next")))}};
}

Json timelineJson(const LivePlayerController &p)
{
    const QVariantMap t = p.timeline();
    if (t.isEmpty())
        return Json(nullptr);
    return Json{{"start", t.value(QStringLiteral("start")).toLongLong()},
                {"end", t.value(QStringLiteral("end")).toLongLong()},
                {"position", t.value(QStringLiteral("position")).toLongLong()},
                {"live", t.value(QStringLiteral("live")).toLongLong()}};
}

Json emptyIsNull(const QString &text)
{
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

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
                {"controlsVisible", p.controlsVisible()},
                {"channelId", p.channelId()},
                {"videoPaused", p.videoPaused()},
                {"osd", osdJson(p)},
                {"numberEntry", emptyIsNull(p.numberEntry())},
                {"refused", emptyIsNull(p.refused())},
                {"timeline", timelineJson(p)}};
}

// Used for the starting channel and for "refresh" events. Callers catch std::exception around it
// to add their own context to the message.
TvChannel readChannel(const QString &path)
{
    const Json json = FixedLiveTvBackend::readJsonFile(path);
    return TvChannel::fromJson(lenient::_map(json));
}

QList<TvChannel> readChannels(const QString &path)
{
    const Json json = FixedLiveTvBackend::readJsonFile(path);
    if (!json.is_array())
        throw std::runtime_error(QStringLiteral("%1: not a list of channels").arg(path).toStdString());
    return lenient::readList<TvChannel>(json);
}

} // namespace

VYX_CLI_COMMAND(
    QStringLiteral("live-session"),
    QStringLiteral("--channel FILE [--channels FILE] [--player-info FILE] [--user FILE] [--user-key K] [--tv-token T] --now UNIX "
                   "< events (key NAME (also PageUp, PageDown, Plus, Minus, 0-9, Enter, Home, End) | wait SECONDS | pick INDEX | "
                   "double-tap left|right | long-press | refresh FILE)"),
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
        std::optional<QList<TvChannel>> lineup;
        try {
            channel = readChannel(a.required(QStringLiteral("channel")));
            if (const std::optional<QString> listFile = a.option(QStringLiteral("channels")))
                lineup = readChannels(*listFile);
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
        if (lineup) {
            if (std::none_of(lineup->begin(), lineup->end(), [&](const TvChannel &c) { return c.id == channel.id; }))
                throw CliError(QStringLiteral("live-session: the --channels list lacks channel %1").arg(channel.id));
            backend->channelsByCategory.insert(kListCategory, *lineup);
            // The refresh finds the --channel record, guide and all.
            backend->fullChannels.insert(channel.id, channel);
        }
        player.configure(QString(), lineup ? std::optional<qint64>(kListCategory) : std::nullopt, channel.id, channel);
        player.start();
        // The list arrives on the event loop; the session starts once it is in.
        for (int i = 0; lineup && !player.refreshTimerRunning() && i < 1000; ++i)
            QCoreApplication::processEvents();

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
                    throw fail(
                        QStringLiteral("no programme at index \"%1\" (%2 in the guide)").arg(arg).arg(player._programs().size()));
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
