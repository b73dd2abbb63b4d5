/*
 * Keeps the list of downloads and decides when each of them runs. A request first passes through
 * ensureLoaded(), which takes the registry lock and reads the stored list; it then becomes an
 * entry in m_entries and either starts at once or waits in m_queue, which lives in memory only.
 * _runDownload() carries one transfer, feeds its progress back into the entry and calls
 * startQueued() when it ends. Changes of status go through _persist(), which writes the whole list
 * on a worker thread. Coroutines here hold a QPointer to the manager and test it after a co_await,
 * since the manager may be destroyed while they are suspended.
 */
#include "data/downloads/movie_download_manager.h"

#include "core/app_paths.h"
#include "core/cancel_token.h"
#include "data/downloads/download_http_error.h"
#include "data/downloads/download_registry.h"
#include "data/downloads/download_transfer.h"
#include "core/state_error.h"
#include "core/url_utils.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>
#include <chrono>
#include <memory>

#if defined(VYX_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

Q_LOGGING_CATEGORY(lcDownloads, "vyx.downloads")

namespace {

const QString kCanceled = QStringLiteral("Отменено");
const QString kInterrupted = QStringLiteral("Прервано");
// The shortest gap between two progress signals of one transfer; without it each piece written
// would rebuild the list shown to the user.
constexpr qint64 kEmitIntervalMs = 250;
// Milliseconds since the first call, from a clock that starts with that call. Only differences
// between two results mean anything, which is all SpeedSample and the signal throttle need.
qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Treats an empty string like an absent one, so that later code has a single case to test for "not
// given".
std::optional<QString> nonEmpty(const std::optional<QString> &v)
{
    if (!v || v->isEmpty())
        return std::nullopt;
    return v;
}

// A new entry for the request; url is already decoded and normalised.
DownloadEntry newEntry(const MovieDownloadManager::StartRequest &request, const QString &id, const QString &url,
                       const QString &savePath)
{
    DownloadEntry entry;
    entry.id = id;
    entry.movieId = request.movieId;
    entry.movieTitle = request.movieTitle;
    entry.poster = request.poster;
    entry.voice = request.voice;
    entry.season = request.season;
    entry.episode = request.episode;
    entry.url = url;
    entry.savePath = savePath;
    entry.referer = nonEmpty(request.referer);
    if (entry.referer)
        entry.referer = normalizeHttpUrl(*entry.referer);
    entry.cookie = nonEmpty(request.cookie);
    return entry;
}

// QDesktopServices needs a GUI application; a process running with only a core application hands
// the folder to xdg-open instead.
void openFolder(const QString &folder)
{
    const QUrl url = QUrl::fromLocalFile(folder);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QDesktopServices::openUrl(url);
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

} // namespace

// Averages over windows of at least 500 ms and keeps the last result until the next window closes,
// so the shown speed does not jump with each piece. For example, 300000 bytes in a window of 600
// ms give 500000 bytes per second. The division cannot meet a zero, as it is reached only from 500
// ms up.
void MovieDownloadManager::SpeedSample::add(qint64 bytes, qint64 now)
{
    windowBytes += bytes;
    const qint64 elapsed = now - windowStartMs;
    if (elapsed >= 500) {
        bytesPerSecond = static_cast<double>(windowBytes) * 1000.0 / static_cast<double>(elapsed);
        windowBytes = 0;
        windowStartMs = now;
    }
}

MovieDownloadManager::MovieDownloadManager(RulesProvider rulesProvider, QObject *parent)
    : QObject(parent), m_rulesProvider(std::move(rulesProvider))
{ }

// Running transfers notice the manager is gone at their next step.
MovieDownloadManager::~MovieDownloadManager() = default;

void MovieDownloadManager::setSaveFileChooser(SaveFileChooser chooser)
{
    m_chooser = std::move(chooser);
}

// Raising the limit starts waiting downloads right away. Lowering it stops nothing: running
// transfers go on, and no new one starts until their number falls below the limit.
void MovieDownloadManager::setMaxParallel(int count)
{
    m_maxParallel = std::clamp(count, kMinParallel, kMaxParallel);
    startQueued();
}

void MovieDownloadManager::setFreeSpaceProvider(DiskSpace::Provider provider)
{
    m_freeSpace = std::move(provider);
}

// Call it before the first ensureLoaded(): the lock is taken for the path valid at that moment,
// while each write asks registryFile() again. An empty path selects the application's default
// file.
void MovieDownloadManager::setRegistryFile(const QString &path)
{
    m_registryFile = path;
}

QString MovieDownloadManager::registryFile() const
{
    return m_registryFile.isEmpty() ? AppPaths::downloadsRegistryFile() : m_registryFile;
}

// Runs the load once and is awaited first by the methods that start downloads. A refused lock is
// remembered, so later calls throw the same message without waiting again. A registry that cannot
// be read does not throw from here; the list then stays empty.
QCoro::Task<void> MovieDownloadManager::ensureLoaded()
{
    if (!m_lockRefusal.isEmpty())
        throw StateError(m_lockRefusal);
    if (m_loaded)
        co_return;
    // Set before the first co_await, so that a call arriving while this one is suspended does not
    // begin a second load.
    m_loaded = true;
    QString path;
    try {
        path = registryFile();
    } catch (const std::exception &e) {
        qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager load: ") + QString::fromUtf8(e.what());
        co_return;
    }
    // One process at a time owns the registry: two writing it in turn would
    // each drop the other's entries.
    const DownloadRegistry registry(path);
    QPointer<MovieDownloadManager> self = this;
    QElapsedTimer waited;
    waited.start();
    QString refusal;
    // tryLock() returns at once, so the waiting happens here, in steps of 100 ms that leave the
    // event loop running. This gives a process that is just closing up to lockWaitMs to let go.
    // The lock must be held before load(), which deletes temporary files that another process
    // could still be writing.
    while (!(m_registryLock = registry.tryLock(&refusal))) {
        // A refusal text means that the lock file itself cannot be made, and waiting for another
        // holder to finish would not help.
        if (!refusal.isEmpty()) {
            m_lockRefusal = refusal;
            qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager load: ") + m_lockRefusal;
            throw StateError(m_lockRefusal);
        }
        if (waited.elapsed() >= DownloadRegistry::lockWaitMs) {
            m_lockRefusal = QStringLiteral("Загрузки уже открыты в другом процессе VYX (") + path
                + QStringLiteral(".lock). Закройте его и повторите.");
            qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager load: ") + m_lockRefusal;
            throw StateError(m_lockRefusal);
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        if (!self)
            co_return;
    }
    try {
        // No stored list means there is no registry file yet: nothing to repair, show or write
        // back.
        const auto stored = registry.load(&m_damagedCopy);
        if (!stored)
            co_return;
        m_entries = *stored;
        // The queue lives in memory: what waited when the last run ended is
        // as interrupted as what ran.
        for (DownloadEntry &e : m_entries) {
            if (e.status == DownloadStatus::queued)
                e = e.copyWith({.status = DownloadStatus::canceled, .speedBps = 0, .error = kInterrupted});
        }
    } catch (const std::exception &e) {
        qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager load: ") + QString::fromUtf8(e.what());
    }
    if (!m_damagedCopy.isEmpty())
        qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager load: the damaged registry was kept as ")
                + m_damagedCopy;
    // The repaired statuses are shown and written back at once, so that the file no longer lists
    // downloads as running or queued from the last run.
    Q_EMIT entriesChanged();
    co_await _persist();
}

// Builds a fresh snapshot in list order. A missing poster, percentage or error becomes an invalid
// QVariant rather than an empty text or a zero. The address, referer and cookie are not passed on.
QVariantList MovieDownloadManager::entryList() const
{
    QVariantList out;
    for (const auto &e : m_entries) {
        QVariantMap m;
        m.insert(QStringLiteral("id"), e.id);
        m.insert(QStringLiteral("movieId"), e.movieId);
        m.insert(QStringLiteral("movieTitle"), e.movieTitle);
        m.insert(QStringLiteral("poster"), e.poster ? QVariant(*e.poster) : QVariant());
        m.insert(QStringLiteral("voice"), e.voice);
        m.insert(QStringLiteral("savePath"), e.savePath);
        m.insert(QStringLiteral("status"), downloadStatusName(e.status));
        m.insert(QStringLiteral("queuePosition"), queuePosition(e.id));
        m.insert(QStringLiteral("bytesReceived"), e.bytesReceived);
        m.insert(QStringLiteral("totalBytes"), e.totalBytes);
        m.insert(QStringLiteral("speedBps"), e.speedBps);
        const auto percent = e.progressPercent();
        m.insert(QStringLiteral("progressPercent"), percent ? QVariant(*percent) : QVariant());
        m.insert(QStringLiteral("displaySubtitle"), e.displaySubtitle());
        m.insert(QStringLiteral("error"), e.error ? QVariant(*e.error) : QVariant());
        m.insert(QStringLiteral("updatedAt"), e.updatedAt);
        m.insert(QStringLiteral("createdAt"), e.createdAt);
        out.append(m);
    }
    return out;
}

// Linear search; -1 for an unknown id. The index holds only until the list changes, so look it up
// again after a co_await.
int MovieDownloadManager::indexOf(const QString &id) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id)
            return i;
    }
    return -1;
}

std::optional<DownloadEntry> MovieDownloadManager::find(const QString &movieId, const QString &voice,
                                                        const std::optional<QString> &season,
                                                        const std::optional<QString> &episode) const
{
    return findById(DownloadEntry::makeId(movieId, voice, season, episode));
}

std::optional<DownloadEntry> MovieDownloadManager::findById(const QString &id) const
{
    const int i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return m_entries.at(i);
}

// Returns the existing entry when the same download is active or already on disk, none when there
// is no dialog or the user gave no path, and otherwise the entry just added. Throws StateError for
// an address the rules block, and that check comes before the look at existing entries.
QCoro::Task<std::optional<DownloadEntry>> MovieDownloadManager::startWithSaveDialog(StartRequest request)
{
    QPointer<MovieDownloadManager> self = this;
    co_await ensureLoaded();
    if (!self)
        co_return std::nullopt;
    const QString id = DownloadEntry::makeId(request.movieId, request.voice, request.season, request.episode);
    auto existing = findById(id);

    const QString url = normalizeHttpUrl(_decodeJsUrl(request.url));
    if (m_rulesProvider && m_rulesProvider().blocks(url))
        throw StateError(QStringLiteral("Ссылка заблокирована настройками приложения"));

    if (existing && (existing->status == DownloadStatus::downloading || existing->status == DownloadStatus::queued))
        co_return existing;
    // A completed entry whose file has since been moved or deleted does not count; the user may
    // download it again.
    if (existing && existing->status == DownloadStatus::completed && QFileInfo::exists(existing->savePath))
        co_return existing;

    const QString fileName = request.suggestedFileName && !request.suggestedFileName->isEmpty()
        ? *request.suggestedFileName
        : _suggestedFileName(request.movieTitle, request.voice, request.season, request.episode);
    if (!m_chooser) {
        qCWarning(lcDownloads).noquote() << "MovieDownloadManager: no save dialog available";
        co_return std::nullopt;
    }
    // Arguments of awaited calls are named locals: GCC 12 mishandles
    // temporaries inside co_await expressions.
    const QString confirm = QStringLiteral("Скачать");
    // The dialog can stay open for long, so both the manager and the list have to be examined anew
    // once it returns.
    const std::optional<QString> chosen = co_await m_chooser(fileName, confirm);
    if (!self || !chosen || chosen->isEmpty())
        co_return std::nullopt;

    // The same download may have been started while the dialog was open.
    if (auto running = findById(id); running && isRunning(id))
        co_return running;

    DownloadEntry entry = newEntry(request, id, url, *chosen);
    // Straight to a free slot; else it waits behind the queue.
    const bool startNow = runningCount() < m_maxParallel && m_queue.isEmpty();
    entry.status = startNow ? DownloadStatus::downloading : DownloadStatus::queued;
    // In the queue before the list tells anyone, so the row shows its place.
    if (!startNow && !m_queue.contains(id))
        m_queue << id;
    // The entry must be in the list before _runDownload(), which returns without doing anything
    // for an id it cannot find.
    _upsert(entry);
    if (startNow)
        _runDownload(id);
    // _runDownload() runs up to its first suspension before returning, and may already have
    // changed the entry, for instance to failed for lack of space. Reading it again returns that
    // state and not the one prepared above.
    co_return findById(id).value_or(entry);
}

QCoro::Task<std::optional<DownloadEntry>>
MovieDownloadManager::startExternalUrlWithSaveDialog(QString url, QString movieId, QString movieTitle,
                                                     std::optional<QString> poster, std::optional<QString> referer,
                                                     std::optional<QString> cookie, std::optional<QString> suggestedFileName)
{
    StartRequest r;
    r.movieId = movieId;
    r.movieTitle = movieTitle;
    r.poster = poster;
    r.url = url;
    // Such a request has no season, episode or voice to tell it from others of the same movieId. A
    // hash of the address takes the place of the voice, so the same address leads to the same id
    // again, and different addresses normally to different ones.
    r.voice = QStringLiteral("player-") + QString::number(stableHash(url));
    r.referer = referer;
    r.cookie = cookie;
    r.suggestedFileName = suggestedFileName;
    auto started = co_await startWithSaveDialog(std::move(r));
    co_return started;
}

// Works in two passes: first all entries are built and their addresses checked, then they are
// queued. A blocked address in the middle of the season therefore throws before anything was
// added. Returns the ids of the episodes queued, without those skipped.
QCoro::Task<QStringList> MovieDownloadManager::startSeason(SeasonRequest request)
{
    QPointer<MovieDownloadManager> self = this;
    co_await ensureLoaded();
    if (!self)
        co_return QStringList();
    QList<DownloadEntry> added;
    for (const SeasonPlan::Item &item : request.items) {
        // The plan may be older than the list: judge by the list as it is now.
        if (item.skip || SeasonPlan::skipReason(findById(item.id)) || isRunning(item.id))
            continue;
        const QString url = normalizeHttpUrl(_decodeJsUrl(item.url));
        if (m_rulesProvider && m_rulesProvider().blocks(url))
            throw StateError(QStringLiteral("Ссылка заблокирована настройками приложения"));
        MovieDownloadManager::StartRequest single;
        single.movieId = request.movieId;
        single.movieTitle = request.movieTitle;
        single.poster = request.poster;
        single.voice = request.voice;
        single.season = item.season;
        single.episode = item.episode;
        single.referer = request.referer;
        single.cookie = request.cookie;
        DownloadEntry entry = newEntry(single, item.id, url, item.savePath);
        entry.status = DownloadStatus::queued;
        added << entry;
    }
    // The queue is filled in episode order before the entries enter the list, so the first signal
    // already carries their queue positions. With episodes 1, 2, 3 the queue gets 1, 2, 3, while
    // the list receives 3, 2, 1, each put on top of the last.
    QStringList ids;
    for (const DownloadEntry &e : added) {
        ids << e.id;
        if (!m_queue.contains(e.id))
            m_queue << e.id;
    }
    // Newest first in the list, so the first episode ends up on top.
    for (auto it = added.crbegin(); it != added.crend(); ++it)
        _upsert(*it);
    // Sent before startQueued(), so listeners know the season's ids before any of its transfers
    // can finish.
    if (!ids.isEmpty())
        Q_EMIT seasonStarted(request.movieTitle, request.season, ids);
    startQueued();
    co_return ids;
}

// Moves an entry by one place; only the sign of delta counts, so 5 acts like 1. In a queue a, b,
// c, moving b by -1 gives b, a, c, and moving a by -1 returns false. Nothing is persisted, because
// the registry does not hold the order of the queue.
bool MovieDownloadManager::moveQueued(const QString &id, int delta)
{
    const qsizetype at = m_queue.indexOf(id);
    const qsizetype to = at + (delta < 0 ? -1 : 1);
    // The test of at is needed on its own: an id that is not queued gives -1, and with a positive
    // delta the target would be 0, which looks valid.
    if (at < 0 || delta == 0 || to < 0 || to >= m_queue.size())
        return false;
    m_queue.move(at, to);
    Q_EMIT entriesChanged();
    return true;
}

void MovieDownloadManager::startQueued()
{
    // A transfer may end at once (no room on the disk) and ask again from
    // inside this loop; the loop itself picks up what that frees.
    if (m_starting)
        return;
    m_starting = true;
    while (runningCount() < m_maxParallel && !m_queue.isEmpty()) {
        // Taken out before the entry is updated, so the signal sent by _update() no longer shows
        // it as waiting. An id whose entry is gone is dropped.
        const QString id = m_queue.takeFirst();
        if (indexOf(id) < 0)
            continue;
        _update(id, {.status = DownloadStatus::downloading, .speedBps = 0, .clearError = true});
        _runDownload(id);
    }
    m_starting = false;
}

// Covers both a running and a waiting download, and returns once the registry write that includes
// the change has ended. The partial file stays, so that retry() can continue it.
QCoro::Task<void> MovieDownloadManager::cancel(QString id)
{
    // The token leaves the map before it is canceled. The transfer still counts as owner while the
    // map has no token for its id, and may record its final byte count; once a retry has put a new
    // token there, the old transfer leaves the entry alone.
    if (auto *token = m_cancelTokens.take(id))
        token->cancel(QStringLiteral("canceled"));
    // Must come before startQueued(), which could otherwise pick this very id and start it.
    m_queue.removeAll(id);
    startQueued();
    if (indexOf(id) < 0)
        co_return;
    const int i = indexOf(id);
    m_entries[i] = m_entries.at(i).copyWith({.status = DownloadStatus::canceled, .speedBps = 0, .error = kCanceled});
    Q_EMIT entriesChanged();
    co_await _persist();
}

// Cancels first, then removes the target, the partial file and its metadata, then the entry. A
// file that cannot be deleted is only logged; the entry goes all the same.
QCoro::Task<void> MovieDownloadManager::deleteEntry(QString id)
{
    QPointer<MovieDownloadManager> self = this;
    co_await cancel(id);
    if (!self)
        co_return;
    // Looked up only now, since the list may have changed while cancel() waited for the registry.
    // From here to removeAt() nothing suspends, so the index stays valid.
    const int i = indexOf(id);
    if (i < 0)
        co_return;
    const QString savePath = m_entries.at(i).savePath;
    for (const QString &path : {savePath, savePath + QStringLiteral(".part"), DownloadTransfer::metaPath(savePath)}) {
        QFile file(path);
        if (file.exists() && !file.remove())
            qCWarning(lcDownloads).noquote()
                << QStringLiteral("MovieDownloadManager delete file: ") + path + QStringLiteral(": ") + file.errorString();
    }
    m_entries.removeAt(i);
    Q_EMIT entriesChanged();
    co_await _persist();
}

// Returns true once the download is queued or started, not when it has finished; false for an
// unknown, running, queued or completed one. The save path is kept, so the transfer finds the
// partial file and asks the server to continue from its size.
QCoro::Task<bool> MovieDownloadManager::retry(QString id)
{
    QPointer<MovieDownloadManager> self = this;
    co_await ensureLoaded();
    if (!self)
        co_return false;
    const auto entry = findById(id);
    if (!entry || isRunning(id) || (entry->status != DownloadStatus::failed && entry->status != DownloadStatus::canceled))
        co_return false;
    // Checked again because the rules may differ from those in force when the entry was made.
    if (m_rulesProvider && m_rulesProvider().blocks(entry->url))
        throw StateError(QStringLiteral("Ссылка заблокирована настройками приложения"));
    // Goes to the end of the queue even when a slot is free, so a retry does not overtake
    // downloads already waiting.
    if (!m_queue.contains(id))
        m_queue << id;
    _update(id, {.status = DownloadStatus::queued, .speedBps = 0, .clearError = true});
    startQueued();
    co_return true;
}

void MovieDownloadManager::revealInExplorer(const QString &id)
{
    const auto entry = findById(id);
    if (!entry)
        return;
    const QString path = entry->savePath;
#if defined(Q_OS_WIN)
    // Explorer selects the file only when the path has backslashes, hence the conversion.
    QProcess::startDetached(QStringLiteral("explorer.exe"), {QStringLiteral("/select,"), QDir::toNativeSeparators(path)});
#elif defined(VYX_HAVE_DBUS)
    const QString folder = QFileInfo(path).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems expects URIs, not plain paths.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous, so that a slow file manager does not block the interface. If the call fails,
    // for example because no file manager offers this service, the folder is opened without
    // selecting the file.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher *w) {
        if (w->isError())
            openFolder(folder);
        w->deleteLater();
    });
#else
    openFolder(QFileInfo(path).absolutePath());
#endif
}

QString MovieDownloadManager::_decodeJsUrl(const QString &url)
{
    QString s = url;
    s.replace(QStringLiteral("\\u0026"), QStringLiteral("&"));
    s.replace(QStringLiteral("\\u002F"), QStringLiteral("/"));
    s.replace(QStringLiteral("\\u002f"), QStringLiteral("/"));
    s.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    return s;
}

// Makes a text usable as part of a file name on Windows too. Control characters are replaced
// first, so a tab turns into an underscore, while runs of ordinary spaces shrink to one.
QString MovieDownloadManager::_sanitize(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\x{0}-\\x{1F}]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString s = text;
    s.replace(forbidden, QStringLiteral("_"));
    s.replace(blanks, QStringLiteral(" "));
    return s.trimmed();
}

// Season and episode appear only when both are given. Title "A: B", season 1, episode 2 and voice
// "V" give "A_ B_S1_E2_V.mp4"; a voice with nothing left after cleaning is omitted.
QString MovieDownloadManager::_suggestedFileName(const QString &title, const QString &voice, const std::optional<QString> &season,
                                                 const std::optional<QString> &episode)
{
    QString name = _sanitize(title);
    if (season && episode)
        name += QStringLiteral("_S") + _sanitize(*season) + QStringLiteral("_E") + _sanitize(*episode);
    const QString v = _sanitize(voice);
    if (!v.isEmpty())
        name += QStringLiteral("_") + v;
    return name + QStringLiteral(".mp4");
}

qint64 MovieDownloadManager::_parseTotalBytes(const std::optional<QByteArray> &contentRange,
                                              const std::optional<QByteArray> &contentLength, qint64 resumeOffset, int status)
{
    if (contentRange) {
        const QList<QByteArray> parts = contentRange->split('/');
        if (parts.size() == 2) {
            bool ok = false;
            const qint64 total = parts.at(1).trimmed().toLongLong(&ok);
            if (ok && total > 0)
                return total;
        }
    }
    bool ok = false;
    qint64 length = contentLength ? contentLength->trimmed().toLongLong(&ok) : -1;
    if (!ok)
        length = -1;
    if (length > 0 && status == 206)
        return resumeOffset + length;
    return length;
}

// FNV-1a over the UTF-8 bytes, with unsigned overflow as part of the algorithm. Unlike qHash,
// whose seed can vary between runs, it gives the same value each time; ids stored in the registry
// are built from it, so changing it would break the match with old entries.
quint32 MovieDownloadManager::stableHash(const QString &text)
{
    quint32 h = 2166136261u;
    for (const char c : text.toUtf8()) {
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    return h;
}

// A known id keeps its place in the list and has its whole entry replaced; a new one goes on top.
void MovieDownloadManager::_upsert(const DownloadEntry &entry)
{
    const int i = indexOf(entry.id);
    if (i >= 0)
        m_entries[i] = entry;
    else
        m_entries.prepend(entry);
    Q_EMIT entriesChanged();
    persistLater();
}

// Ignores an unknown id, which happens when a download is deleted while its transfer is still
// winding down.
void MovieDownloadManager::_update(const QString &id, const DownloadEntry::Changes &changes)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    m_entries[i] = m_entries.at(i).copyWith(changes);
    Q_EMIT entriesChanged();
    persistLater();
}

// Starts the write without waiting for it; a QCoro task keeps running after its Task object is
// destroyed. Failures are reported by registryWriteFailed.
void MovieDownloadManager::persistLater()
{
    auto task = _persist();
    Q_UNUSED(task);
}

QCoro::Task<void> MovieDownloadManager::_persist()
{
    // One write at a time; a request made during a write is served by one
    // more write after it, so the last state always reaches the file.
    const quint64 wanted = ++m_persistRequested;
    QPointer<MovieDownloadManager> self = this;
    // A caller that arrives during a write waits for its own request number. If requests 2 and 3
    // come while 1 is being written, the loop below does one more write for both and wakes them
    // together.
    if (m_persisting) {
        while (self && m_persistWritten < wanted)
            co_await qCoro(this, &MovieDownloadManager::registryWritten);
        co_return;
    }
    // Without the lock the file belongs to another process. The request counts as served, so that
    // no caller waits for a write that will not come.
    if (!m_lockRefusal.isEmpty()) {
        m_persistWritten = wanted;
        co_return;
    }
    m_persisting = true;
    while (m_persistWritten < m_persistRequested) {
        // Taken together with the copy of the list, before any suspension: a change made during
        // the write raises m_persistRequested above this number and causes another round.
        const quint64 generation = m_persistRequested;
        const QList<DownloadEntry> entries = m_entries;
        QString path;
        std::optional<FileWriteFailure> failed;
        try {
            path = registryFile();
        } catch (const std::exception &e) {
            failed = FileWriteFailure{FileWriteFailure::Kind::Other, QString::fromUtf8(e.what())};
        }
        if (!failed) {
            // The worker gets its own copies of path and list, so it touches no member and can
            // finish even if the manager is destroyed meanwhile.
            QFuture<std::optional<FileWriteFailure>> write =
                QtConcurrent::run([path, entries] { return DownloadRegistry::write(path, entries); });
            failed = co_await write;
        }
        if (!self)
            co_return;
        m_registryFailure = failed;
        if (failed) {
            qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager persist: ") + failed->detail;
            Q_EMIT registryWriteFailed(failed->userMessage());
        }
        // Advanced after a failed write as well, otherwise the loop would repeat it endlessly and
        // the waiting callers would hang. The next change of the list tries again.
        m_persistWritten = generation;
        Q_EMIT registryWritten();
    }
    m_persisting = false;
}

// Expects the entry to be in the list. Every ending, whether completion, cancellation or an error,
// is turned into a status of the entry, so the callers need not await the task.
QCoro::Task<void> MovieDownloadManager::_runDownload(QString id)
{
    QPointer<MovieDownloadManager> self = this;
    if (indexOf(id) < 0)
        co_return;
    // The token belongs to this transfer; the map only lends it to cancel().
    auto token = std::make_unique<CancelToken>();
    CancelToken *myToken = token.get();
    m_cancelTokens.insert(id, myToken);
    m_speedSamples.insert(id, SpeedSample(nowMs()));
    // A newer transfer of the same id owns the entry once this one was canceled.
    auto ownsEntry = [&] { return self && (!m_cancelTokens.contains(id) || m_cancelTokens.value(id) == myToken); };

    try {
        // A copy, because DownloadTransfer::run() keeps a reference to it across suspensions,
        // during which m_entries may be changed.
        const DownloadEntry entry = m_entries.at(indexOf(id));
        {
            DownloadTransfer::Observer observer;
            observer.alive = [self] { return !self.isNull(); };
            observer.freeSpace = m_freeSpace;
            // Capturing this is sound because run() asks alive() after each wait and before it
            // calls an observer again. When the server names no size, the total from an earlier
            // attempt is kept.
            observer.started = [this, id](qint64 count, qint64 expected) {
                const int at = indexOf(id);
                const qint64 oldTotal = at >= 0 ? m_entries.at(at).totalBytes : 0;
                _update(id,
                        {.status = DownloadStatus::downloading,
                         .bytesReceived = count,
                         .totalBytes = expected >= 1 ? expected : oldTotal,
                         .clearError = true});
            };
            observer.received = [this, id, ownsEntry](qint64 count, qint64 expected, qint64 piece) {
                SpeedSample &sample = m_speedSamples[id];
                const qint64 now = nowMs();
                // Each piece counts towards the speed, even when the throttle below then skips the
                // signal.
                sample.add(piece, now);
                if (now - sample.lastEmitMs < kEmitIntervalMs)
                    return;
                sample.lastEmitMs = now;
                if (const int i = indexOf(id); i >= 0 && ownsEntry()) {
                    // Without a size from the server the total stays unknown while
                    // running: the count as total would read as 100% done.
                    m_entries[i] = m_entries.at(i).copyWith({.bytesReceived = count,
                                                             .totalBytes = expected >= 1 ? expected : m_entries.at(i).totalBytes,
                                                             .speedBps = sample.bytesPerSecond});
                    // Progress is shown but not persisted, which would rewrite the registry
                    // several times a second. After a crash the count comes from the size of the
                    // partial file instead.
                    Q_EMIT entriesChanged();
                }
            };
            const RequestRules rules = m_rulesProvider ? m_rulesProvider() : RequestRules();
            const DownloadTransfer::Result result = co_await DownloadTransfer::run(entry, rules, myToken, observer);
            if (!self || result.outcome == DownloadTransfer::Outcome::abandoned)
                co_return;
            if (result.outcome == DownloadTransfer::Outcome::canceled) {
                if (ownsEntry())
                    _update(
                        id,
                        {.status = DownloadStatus::canceled, .bytesReceived = result.count, .speedBps = 0, .error = kCanceled});
            } else {
                // The received count becomes the total, so a download whose size was never
                // announced also ends at 100%.
                _update(id,
                        {.status = DownloadStatus::completed,
                         .bytesReceived = result.count,
                         .totalBytes = result.count,
                         .speedBps = 0,
                         .clearError = true});
            }
        }
    } catch (const DownloadHttpError &e) {
        if (self && ownsEntry()) {
            // A cancellation before the body starts arrives here as an exception, one during the
            // body as Outcome::canceled above. The token is asked too, since the abort may surface
            // as another kind of error.
            if (e.isCancel() || myToken->isCanceled()) {
                _update(id, {.status = DownloadStatus::canceled, .speedBps = 0, .error = kCanceled});
            } else {
                qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager DownloadHttpClient: ") + e.message();
                _update(id, {.status = DownloadStatus::failed, .speedBps = 0, .error = e.message()});
            }
        }
    } catch (const DiskSpaceError &e) {
        if (self && ownsEntry() && indexOf(id) >= 0) {
            const QString text = QString::fromUtf8(e.what());
            qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager: ") + text;
            // The file's real size is recorded, because the last count in the entry may lag behind
            // by the pieces the throttle skipped.
            const QFileInfo part(m_entries.at(indexOf(id)).savePath + QStringLiteral(".part"));
            _update(id,
                    {.status = DownloadStatus::failed,
                     .bytesReceived = part.exists() ? part.size() : qint64(0),
                     .speedBps = 0,
                     .error = text});
        }
    } catch (const std::exception &e) {
        // Has to stay the last handler: DownloadHttpError also derives from std::exception and
        // would be caught here without its cancel check.
        if (self && ownsEntry()) {
            const QString text = QString::fromUtf8(e.what());
            qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager: ") + text;
            _update(id, {.status = DownloadStatus::failed, .speedBps = 0, .error = text});
        }
    }
    if (!self)
        co_return;
    // The token dies with this coroutine, so its pointer must leave the map now. If a newer
    // transfer has registered under the same id, its token and speed sample are left in place.
    if (!m_cancelTokens.contains(id) || m_cancelTokens.value(id) == myToken) {
        m_cancelTokens.remove(id);
        m_speedSamples.remove(id);
    }
    Q_EMIT transferFinished(id);
    // Tested again because a slot connected to transferFinished may have destroyed the manager.
    if (self)
        startQueued();
}
