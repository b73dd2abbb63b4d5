/*
 * Connects the download manager to the list model and runs the actions of the rows. Changes in the
 * manager reach onEntriesChanged, which either copies the list into the model through sync at once
 * or, for mere progress, lets a single-shot timer do it later. Actions go the other way: trigger
 * finds the entry by id and hands it to the router, the revealer or the manager. The two
 * coroutines guard themselves with QPointer, because the screen may be gone when they resume.
 */
#include "ui/screens/downloads/downloads_view_model.h"

#include "data/downloads/movie_download_manager.h"
#include "data/dto/movie_dto.h"
#include "navigation/app_router.h"
#include "ui/screens/downloads/download_error_text.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDownloadsScreen, "vyx.downloads.screen")

namespace {

// Only byte counts and speed moved: the rows may wait for the next tick.
bool onlyProgressChanged(const QList<DownloadEntry> &shown, const QList<DownloadEntry> &now)
{
    if (shown.size() != now.size())
        return false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const DownloadEntry &a = shown.at(i);
        const DownloadEntry &b = now.at(i);
        // A queued entry always counts as a change: its place in the queue isn't part of the
        // entries compared here, so a move could otherwise go unseen.
        if (a.id != b.id || a.status != b.status || a.error != b.error || a.savePath != b.savePath
            || a.status == DownloadStatus::queued)
            return false;
    }
    return true;
}

} // namespace

DownloadsViewModel::DownloadsViewModel(QObject *parent) : ScreenController(parent)
{
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, &DownloadsViewModel::sync);
    // empty is derived from the row count, so its signal also fires when the count changes without
    // reaching or leaving zero.
    connect(&m_model, &DownloadsListModel::countChanged, this, &DownloadsViewModel::emptyChanged);
    // The default reveal needs only the id. It reads m_downloadManager when called, so it follows
    // a manager set later.
    m_revealer = [this](const QString &id, const QString &) {
        if (m_downloadManager)
            m_downloadManager->revealInExplorer(id);
    };
}

// Drops the connections to the old manager first, so its signals no longer reach this screen. The
// closing sync also runs without a manager and then empties the list.
void DownloadsViewModel::downloadManagerSet(MovieDownloadManager *previous)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (m_downloadManager) {
        connect(m_downloadManager, &MovieDownloadManager::entriesChanged, this, &DownloadsViewModel::onEntriesChanged);
        connect(m_downloadManager, &MovieDownloadManager::registryWriteFailed, this, &DownloadsViewModel::message);
    }
    sync();
}

void DownloadsViewModel::start()
{
    // A zero timer runs the load from the event loop, after the current call has returned. With
    // this as its context, it doesn't fire if the screen is destroyed first. The task is dropped,
    // but the coroutine runs on.
    QTimer::singleShot(0, this, [this] {
        auto task = _load();
        Q_UNUSED(task);
    });
}

QCoro::Task<void> DownloadsViewModel::_load()
{
    QPointer<DownloadsViewModel> self = this;
    QPointer<MovieDownloadManager> manager = m_downloadManager;
    if (!manager)
        co_return;
    try {
        co_await manager->ensureLoaded();
    } catch (const std::exception &) {
        // The manager logged it; the list stays as it is.
    }
    // Both objects may have been deleted during the wait, so neither is touched before this check.
    if (!self || !manager)
        co_return;
    const QString copy = manager->takeDamagedCopy();
    if (!copy.isEmpty())
        Q_EMIT message(QStringLiteral("Список загрузок был повреждён; копия сохранена: ") + copy);
}

// Limits progress updates to one per interval, while any other change is shown at once. If the
// last sync was 100 ms ago, a progress tick starts the timer with the remaining 150 ms.
void DownloadsViewModel::onEntriesChanged()
{
    if (!m_downloadManager)
        return;
    const bool progressOnly = onlyProgressChanged(m_model.entries(), m_downloadManager->entries());
    if (!progressOnly || !m_sinceSync.isValid() || m_sinceSync.elapsed() >= kProgressIntervalMs) {
        sync();
        return;
    }
    // A running timer is left as it is: sync reads the manager's list when it fires, so later
    // ticks are covered too.
    if (!m_pending.isActive())
        m_pending.start(int(kProgressIntervalMs - m_sinceSync.elapsed()));
}

// Stopping the timer drops an update that this one makes needless, and restarting the clock opens
// a new interval.
void DownloadsViewModel::sync()
{
    m_pending.stop();
    m_sinceSync.start();
    m_model.setEntries(m_downloadManager ? m_downloadManager->entries() : QList<DownloadEntry>(),
                       m_downloadManager ? m_downloadManager->queue() : QStringList());
}

// Does nothing for an id the manager no longer knows, for example when a button is pressed just as
// its entry goes away, and nothing for an unknown key.
void DownloadsViewModel::trigger(const QString &id, const QString &action)
{
    if (!m_downloadManager)
        return;
    const auto entry = m_downloadManager->findById(id);
    if (!entry)
        return;
    if (action == QLatin1String("open")) {
        MovieDto movie;
        movie.id = entry->movieId;
        movie.title = entry->movieTitle;
        movie.poster = entry->poster;
        if (m_router)
            m_router->openMovie(movie);
    } else if (action == QLatin1String("watch")) {
        // The file may have been moved or deleted since the download ended, so the user gets a
        // message instead of a player that can't open it.
        if (!QFileInfo(entry->savePath).isFile()) {
            Q_EMIT message(QStringLiteral("Файл не найден: ") + entry->savePath);
            return;
        }
        if (m_router)
            m_router->play(QUrl::fromLocalFile(entry->savePath).toString(QUrl::FullyEncoded));
    } else if (action == QLatin1String("reveal")) {
        if (m_revealer)
            m_revealer(id, entry->savePath);
    } else if (action == QLatin1String("up")) {
        m_downloadManager->moveQueued(id, -1);
    } else if (action == QLatin1String("down")) {
        m_downloadManager->moveQueued(id, +1);
    } else if (action == QLatin1String("cancel")) {
        m_downloadManager->cancel(id);
    } else if (action == QLatin1String("delete")) {
        m_downloadManager->deleteEntry(id);
    } else if (action == QLatin1String("retry")) {
        retry(id);
    }
}

// The id is taken by value, so the coroutine keeps its own copy after trigger's reference is gone.
// trigger doesn't await the task, so a failure has to be reported in here.
QCoro::Task<void> DownloadsViewModel::retry(QString id)
{
    QPointer<DownloadsViewModel> self(this);
    QPointer<MovieDownloadManager> manager = m_downloadManager;
    if (!manager)
        co_return;
    try {
        QCoro::Task<bool> retrying = manager->retry(id);
        co_await std::move(retrying);
    } catch (const std::exception &e) {
        // Logged in the original wording and before the check of self, so the failure leaves a
        // trace even if the screen has closed; the user sees the translated text.
        qCWarning(lcDownloadsScreen).noquote() << QStringLiteral("DownloadsScreen retry: ") + QString::fromUtf8(e.what());
        if (self)
            Q_EMIT message(QStringLiteral("Не удалось повторить загрузку: ")
                           + DownloadErrorText::forUser(QString::fromUtf8(e.what())));
    }
}
