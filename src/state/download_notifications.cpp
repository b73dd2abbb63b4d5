/*
 * Turns the download manager's signals into desktop notifications. A started season is recorded
 * with the ids it waits for; each finished transfer is first matched against these records and
 * gets its own notification only if no season claims it. Clicks come back through the notifier and
 * are filtered by the ids posted here.
 */
#include "state/download_notifications.h"

#include "data/downloads/movie_download_manager.h"
#include "state/desktop_notifier.h"

namespace {

const QString kFinished = QStringLiteral("Загрузка завершена");
const QString kFailed = QStringLiteral("Загрузка не удалась");

} // namespace

DownloadNotifications::DownloadNotifications(MovieDownloadManager *manager, DesktopNotifier *notifier, QObject *parent)
    : QObject(parent), m_manager(manager), m_notifier(notifier)
{
    if (m_manager) {
        connect(m_manager, &MovieDownloadManager::seasonStarted, this, &DownloadNotifications::onSeasonStarted);
        connect(m_manager, &MovieDownloadManager::transferFinished, this, &DownloadNotifications::onTransferFinished);
    }
    if (m_notifier) {
        // The notifier may serve other callers too, so only ids posted here open the downloads;
        // which action was picked does not matter.
        connect(m_notifier, &DesktopNotifier::actionInvoked, this, [this](uint id, const QString &) {
            if (m_posted.contains(id))
                Q_EMIT openDownloadsRequested();
        });
    }
}

void DownloadNotifications::onSeasonStarted(const QString &title, const QString &season, const QStringList &ids)
{
    Season s;
    s.title = title;
    s.season = season;
    s.waiting = QSet<QString>(ids.cbegin(), ids.cend());
    m_seasons << s;
}

void DownloadNotifications::onTransferFinished(const QString &id)
{
    if (!m_manager)
        return;
    const auto entry = m_manager->findById(id);
    // An id the manager no longer knows counts as neither, yet it still leaves its season's
    // waiting set below, so the season can end.
    const bool completed = entry && entry->status == DownloadStatus::completed;
    const bool failed = entry && entry->status == DownloadStatus::failed;
    for (qsizetype i = 0; i < m_seasons.size(); ++i) {
        Season &s = m_seasons[i];
        if (!s.waiting.remove(id))
            continue;
        s.completed += completed ? 1 : 0;
        s.failed += failed ? 1 : 0;
        // Episodes still pending: stay silent until the last one ends.
        if (!s.waiting.isEmpty())
            return;
        // Taken out by value because removal invalidates s; the loop must not go on after it.
        const Season done = m_seasons.takeAt(i);
        const QString what = done.title + QStringLiteral(", сезон ") + done.season;
        // One failure makes the whole season a failed one: two completed and one failed give
        // counts 2 and 1. With both at zero nothing is posted.
        if (done.failed > 0)
            post(kFailed, QStringLiteral("%1: готово серий — %2, с ошибкой — %3").arg(what).arg(done.completed).arg(done.failed));
        else if (done.completed > 0)
            post(kFinished, QStringLiteral("%1: серий — %2").arg(what).arg(done.completed));
        return;
    }
    if (!entry || !(completed || failed))
        return;
    QString what = entry->movieTitle;
    if (entry->season && entry->episode)
        what += QStringLiteral(" (С%1 Э%2)").arg(*entry->season, *entry->episode);
    if (completed)
        post(kFinished, what);
    else
        post(kFailed, what + QStringLiteral(": ") + entry->error.value_or(QString()));
}

void DownloadNotifications::post(const QString &title, const QString &body)
{
    // An unset callback must not be called, so it is tested first. A message suppressed here is
    // dropped, not kept for later.
    if (!m_notifier || (m_watching && m_watching()))
        return;
    const uint id = m_notifier->notify(title, body, {{QStringLiteral("default"), QStringLiteral("Открыть загрузки")}});
    if (id != 0)
        m_posted.insert(id);
}
