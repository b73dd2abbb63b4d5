#include "cli_command.h"

#include "data/downloads/movie_download_manager.h"
#include "core/state_error.h"

#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString mib(double bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

QString progressLine(const DownloadEntry &e)
{
    QString line = QStringLiteral("download: ") + mib(static_cast<double>(e.bytesReceived));
    if (e.totalBytes > 0)
        line += QStringLiteral(" / ") + mib(static_cast<double>(e.totalBytes))
            + QStringLiteral(" (%1%)").arg(e.progressPercent().value_or(0));
    line += QStringLiteral(", ") + mib(e.speedBps) + QStringLiteral("/s");
    return line;
}

QCoro::Task<int> runDownload(QStringList arguments)
{
    const CliArgs args(arguments);
    if (args.positional().size() != 1)
        throw CliError(QStringLiteral("usage: vyx-cli download URL --to PATH"));
    const QString url = args.positional().first();
    const QString to = QFileInfo(args.required(QStringLiteral("to"))).absoluteFilePath();

    QTemporaryDir scratch;
    QString registry = args.option(QStringLiteral("registry")).value_or(QString());
    if (registry.isEmpty()) {
        if (!scratch.isValid())
            throw CliError(QStringLiteral("cannot create a temporary folder"));
        registry = scratch.filePath(QStringLiteral("downloads.json"));
    }
    const RequestRules rules(args.options(QStringLiteral("block-domain")), args.options(QStringLiteral("block-url")));

    MovieDownloadManager manager([rules] { return rules; });
    manager.setRegistryFile(registry);
    manager.setSaveFileChooser([to](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return to; });
    try {
        co_await manager.ensureLoaded();
    } catch (const StateError &e) {
        throw CliError(e.message());
    }

    QString id;
    QElapsedTimer sinceLine;
    sinceLine.start();
    QObject::connect(&manager, &MovieDownloadManager::entriesChanged, &manager, [&] {
        if (id.isEmpty() || sinceLine.elapsed() < 250)
            return;
        if (const auto e = manager.findById(id); e && e->status == DownloadStatus::downloading) {
            sinceLine.restart();
            cliErr(progressLine(*e));
        }
    });

    // Named locals: GCC 12 mishandles temporaries inside co_await expressions.
    const QString movieId = QStringLiteral("external");
    const QString fileName = QFileInfo(to).fileName();
    const std::optional<QString> referer = args.option(QStringLiteral("referer"));
    const std::optional<QString> cookie = args.option(QStringLiteral("cookie"));
    const std::optional<QString> suggested = fileName;
    const auto started = co_await manager.startExternalUrlWithSaveDialog(url, movieId, fileName, std::nullopt,
                                                                         referer, cookie, suggested);
    if (!started)
        throw CliError(QStringLiteral("no target file"));
    id = started->id;
    while (manager.isRunning(id)) {
        const auto finished = co_await qCoro(&manager, &MovieDownloadManager::transferFinished);
        Q_UNUSED(finished);
    }
    co_await manager._persist();

    // The old file keeps its bytes; saying "completed" would hide that the list lost this download.
    if (const auto failed = manager.registryFailure()) {
        cliErr(QStringLiteral("download: cannot write the registry: ") + failed->userMessage() + QStringLiteral(" (")
               + failed->detail + QLatin1Char(')'));
        co_return 1;
    }
    const auto e = manager.findById(id);
    if (e && e->status == DownloadStatus::completed) {
        cliErr(QStringLiteral("download: completed, %1 bytes in %2").arg(e->bytesReceived).arg(e->savePath));
        co_return 0;
    }
    cliErr(QStringLiteral("download: %1: %2")
               .arg(e ? downloadStatusName(e->status) : QStringLiteral("missing"),
                    e && e->error ? *e->error : QString()));
    co_return 1;
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("download"),
                QStringLiteral("URL --to PATH [--referer R] [--cookie C] [--registry FILE] [--block-domain RULE]... "
                               "[--block-url U]..."),
                QStringLiteral("download a file with the download engine, resuming PATH.part when the server allows"),
                runDownload);
