/*
 * Downloads one or more URLs with a MovieDownloadManager and turns the outcome into an exit code.
 * runDownload() checks the arguments, loads the registry, starts the transfers in order, then
 * polls until none of them runs, and reports how they ended. The manager asks a callback for the
 * file to save to, so the variable nextTarget carries the current --to value into it. Progress
 * lines come from a signal handler that looks up the started entries by id.
 */
#include "cli_command.h"

#include "data/downloads/movie_download_manager.h"
#include "core/state_error.h"

#include <QCoroTimer>
#include <chrono>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Counts in units of 1024 * 1024 bytes with one decimal: 1572864 bytes gives "1.5 MiB".
QString mib(double bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

QString progressLine(const DownloadEntry &e)
{
    QString line = QStringLiteral("download: ") + mib(static_cast<double>(e.bytesReceived));
    // A totalBytes of zero or less leaves out the total and the percentage: 1572864 bytes at
    // 524288 per second then reads "download: 1.5 MiB, 0.5 MiB/s".
    if (e.totalBytes > 0)
        line += QStringLiteral(" / ") + mib(static_cast<double>(e.totalBytes))
            + QStringLiteral(" (%1%)").arg(e.progressPercent().value_or(0));
    line += QStringLiteral(", ") + mib(e.speedBps) + QStringLiteral("/s");
    return line;
}

QCoro::Task<int> runDownload(QStringList arguments)
{
    const CliArgs args(arguments);
    // Each URL is followed by its own --to; CliArgs keeps both in order.
    const QStringList urls = args.positional();
    const QStringList targets = args.options(QStringLiteral("to"));
    // URLs and targets are paired by index further down, so the counts must be equal: two URLs
    // with one --to stop here, before a transfer starts.
    if (urls.isEmpty() || urls.size() != targets.size())
        throw CliError(QStringLiteral("usage: vyx-cli download URL --to PATH [URL --to PATH]... [--max-parallel N]"));
    int maxParallel = MovieDownloadManager::kDefaultParallel;
    if (const auto given = args.option(QStringLiteral("max-parallel"))) {
        bool ok = false;
        maxParallel = given->toInt(&ok);
        // toInt() clears ok for text and for numbers too large for an int; both limits themselves
        // are accepted.
        if (!ok || maxParallel < MovieDownloadManager::kMinParallel || maxParallel > MovieDownloadManager::kMaxParallel)
            throw CliError(QStringLiteral("download: --max-parallel wants a number from %1 to %2, not \"%3\"")
                               .arg(MovieDownloadManager::kMinParallel)
                               .arg(MovieDownloadManager::kMaxParallel)
                               .arg(*given));
    }

    // Declared before the manager, so it is destroyed after it and the folder exists for as long
    // as the manager may use the registry in it.
    QTemporaryDir scratch;
    QString registry = args.option(QStringLiteral("registry")).value_or(QString());
    // Without --registry the list goes into the temporary folder, which is removed at the end, so
    // downloads of one run are not known to the next.
    if (registry.isEmpty()) {
        if (!scratch.isValid())
            throw CliError(QStringLiteral("cannot create a temporary folder"));
        registry = scratch.filePath(QStringLiteral("downloads.json"));
    }
    const RequestRules rules(args.options(QStringLiteral("block-domain")), args.options(QStringLiteral("block-url")));

    // The rules are captured by value, so the provider returns the same set throughout the run.
    MovieDownloadManager manager([rules] { return rules; });
    manager.setRegistryFile(registry);
    manager.setMaxParallel(maxParallel);
    QString nextTarget;
    manager.setSaveFileChooser([&nextTarget](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return nextTarget; });
    try {
        co_await manager.ensureLoaded();
    } catch (const StateError &e) {
        throw CliError(e.message());
    }

    QStringList ids;
    const bool several = urls.size() > 1;
    QElapsedTimer sinceLine;
    sinceLine.start();
    // The 250 ms limit is shared by the whole list: one round prints a line for each entry that is
    // downloading, then the clock restarts. Nothing is printed until the first start has returned
    // and put its id into ids.
    QObject::connect(&manager, &MovieDownloadManager::entriesChanged, &manager, [&] {
        if (ids.isEmpty() || sinceLine.elapsed() < 250)
            return;
        sinceLine.restart();
        for (const QString &id : ids) {
            if (const auto e = manager.findById(id); e && e->status == DownloadStatus::downloading)
                cliErr(several ? progressLine(*e) + QStringLiteral(" ") + QFileInfo(e->savePath).fileName() : progressLine(*e));
        }
    });

    const std::optional<QString> referer = args.option(QStringLiteral("referer"));
    const std::optional<QString> cookie = args.option(QStringLiteral("cookie"));
    for (qsizetype i = 0; i < urls.size(); ++i) {
        // Named locals: GCC 12 mishandles temporaries inside co_await expressions.
        const QString url = urls.at(i);
        // Must be set before the start below, because the chooser returns whatever nextTarget
        // holds when it is called. The start is awaited before the next pass changes it.
        nextTarget = QFileInfo(targets.at(i)).absoluteFilePath();
        const QString movieId = QStringLiteral("external");
        const QString fileName = QFileInfo(nextTarget).fileName();
        const std::optional<QString> suggested = fileName;
        const auto started =
            co_await manager.startExternalUrlWithSaveDialog(url, movieId, fileName, std::nullopt, referer, cookie, suggested);
        if (!started)
            throw CliError(QStringLiteral("no target file"));
        // An id that comes back a second time is kept once, otherwise its result would be reported
        // twice.
        if (!ids.contains(started->id))
            ids << started->id;
    }
    // Looks only at ids started by this run, so other entries loaded from a registry do not keep
    // the loop waiting.
    const auto anyRunning = [&] {
        for (const QString &id : ids) {
            if (manager.isRunning(id))
                return true;
        }
        return false;
    };
    // Polled: QCoro 0.8's signal awaiter crashes when the signal comes twice
    // before the awaiting coroutine resumes, as it does with several transfers.
    while (anyRunning())
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    // Awaited before registryFailure() is read, so that a failure of this last write is seen as
    // well.
    co_await manager._persist();

    // The old file keeps its bytes; saying "completed" would hide that the list lost this download.
    if (const auto failed = manager.registryFailure()) {
        cliErr(QStringLiteral("download: cannot write the registry: ") + failed->userMessage() + QStringLiteral(" (")
               + failed->detail + QLatin1Char(')'));
        co_return 1;
    }
    // One entry that did not complete is enough for exit code 1, but the loop goes on so that the
    // remaining entries get their lines. An entry the manager no longer knows is reported as
    // "missing".
    int code = 0;
    for (const QString &id : ids) {
        const auto e = manager.findById(id);
        if (e && e->status == DownloadStatus::completed) {
            cliErr(QStringLiteral("download: completed, %1 bytes in %2").arg(e->bytesReceived).arg(e->savePath));
            continue;
        }
        code = 1;
        cliErr(QStringLiteral("download: %1: %2")
                   .arg(e ? downloadStatusName(e->status) : QStringLiteral("missing"), e && e->error ? *e->error : QString()));
    }
    co_return code;
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("download"),
                QStringLiteral("URL --to PATH [URL --to PATH]... [--max-parallel N] [--referer R] [--cookie C] "
                               "[--registry FILE] [--block-domain RULE]... [--block-url U]..."),
                QStringLiteral("download files with the download engine (N at once, 2 unless given), resuming "
                               "PATH.part when the server allows and refusing what the disk cannot hold"),
                runDownload);
