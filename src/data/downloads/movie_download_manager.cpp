#include "data/downloads/movie_download_manager.h"

#include "data/app_paths.h"
#include "data/downloads/checked_download.h"
#include "data/downloads/download_cancel_token.h"
#include "data/downloads/download_http_client.h"
#include "data/downloads/download_http_error.h"
#include "player/state_error.h"
#include "data/url_utils.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent>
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
constexpr qint64 kEmitIntervalMs = 250;
// Body bytes moved to the part file per write. Small enough to stay in the
// CPU cache between the copy out of the reply and the kernel's copy into the
// page cache: pieces of 1 MiB cost about half as much CPU again per byte.
constexpr qint64 kWritePiece = 128 * 1024;

qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Replaces the registry in one step: a crash mid-write leaves the old file.
QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create directory ") + dir;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (out.write(bytes) != bytes.size()) {
        const QString err = out.errorString();
        out.cancelWriting();
        return err;
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

std::optional<QByteArray> header(const QNetworkReply *reply, const char *name)
{
    if (!reply->hasRawHeader(name))
        return std::nullopt;
    return reply->rawHeader(name);
}

std::optional<QString> nonEmpty(const std::optional<QString> &v)
{
    if (!v || v->isEmpty())
        return std::nullopt;
    return v;
}

void openFolder(const QString &folder)
{
    const QUrl url = QUrl::fromLocalFile(folder);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QDesktopServices::openUrl(url);
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

} // namespace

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
{
}

// Running transfers notice the manager is gone at their next step.
MovieDownloadManager::~MovieDownloadManager() = default;

void MovieDownloadManager::setSaveFileChooser(SaveFileChooser chooser)
{
    m_chooser = std::move(chooser);
}

void MovieDownloadManager::setRegistryFile(const QString &path)
{
    m_registryFile = path;
}

QString MovieDownloadManager::registryFile() const
{
    return m_registryFile.isEmpty() ? AppPaths::downloadsRegistryFile() : m_registryFile;
}

QCoro::Task<void> MovieDownloadManager::ensureLoaded()
{
    if (m_loaded)
        co_return;
    m_loaded = true;
    QString path;
    try {
        path = registryFile();
    } catch (const std::exception &e) {
        qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager load: ") + QString::fromUtf8(e.what());
        co_return;
    }
    if (!QFileInfo::exists(path))
        co_return;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        QList<DownloadEntry> list = DownloadEntry::decodeList(file.readAll());
        for (auto &e : list) {
            if (e.status != DownloadStatus::downloading)
                continue;
            const QFileInfo target(e.savePath);
            const QFileInfo part(e.savePath + QStringLiteral(".part"));
            if (target.exists()) {
                e = e.copyWith({.status = DownloadStatus::completed,
                                .bytesReceived = target.size(),
                                .totalBytes = target.size(),
                                .speedBps = 0,
                                .clearError = true});
            } else if (part.exists()) {
                e = e.copyWith({.status = DownloadStatus::canceled,
                                .bytesReceived = part.size(),
                                .speedBps = 0,
                                .error = kInterrupted});
            } else {
                e = e.copyWith({.status = DownloadStatus::canceled, .speedBps = 0, .error = kInterrupted});
            }
        }
        m_entries = list;
    } catch (const std::exception &e) {
        qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager load: ") + QString::fromUtf8(e.what());
        // The next write replaces the file; keep the unreadable one aside so
        // that no record is lost for good.
        const QString keep = path + QStringLiteral(".unreadable");
        QFile::remove(keep);
        QFile::copy(path, keep);
    }
    Q_EMIT entriesChanged();
    co_await _persist();
}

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

    if (existing && existing->status == DownloadStatus::downloading)
        co_return existing;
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
    const std::optional<QString> chosen = co_await m_chooser(fileName, confirm);
    if (!self || !chosen || chosen->isEmpty())
        co_return std::nullopt;

    // The same download may have been started while the dialog was open.
    if (auto running = findById(id); running && running->status == DownloadStatus::downloading)
        co_return running;

    DownloadEntry entry;
    entry.id = id;
    entry.movieId = request.movieId;
    entry.movieTitle = request.movieTitle;
    entry.poster = request.poster;
    entry.voice = request.voice;
    entry.season = request.season;
    entry.episode = request.episode;
    entry.url = url;
    entry.savePath = *chosen;
    entry.referer = nonEmpty(request.referer);
    if (entry.referer)
        entry.referer = normalizeHttpUrl(*entry.referer);
    entry.cookie = nonEmpty(request.cookie);
    _upsert(entry);
    _runDownload(id);
    co_return entry;
}

QCoro::Task<std::optional<DownloadEntry>> MovieDownloadManager::startExternalUrlWithSaveDialog(
    QString url, QString movieId, QString movieTitle, std::optional<QString> poster, std::optional<QString> referer,
    std::optional<QString> cookie, std::optional<QString> suggestedFileName)
{
    StartRequest r;
    r.movieId = movieId;
    r.movieTitle = movieTitle;
    r.poster = poster;
    r.url = url;
    r.voice = QStringLiteral("player-") + QString::number(stableHash(url));
    r.referer = referer;
    r.cookie = cookie;
    r.suggestedFileName = suggestedFileName;
    auto started = co_await startWithSaveDialog(std::move(r));
    co_return started;
}

QCoro::Task<void> MovieDownloadManager::cancel(QString id)
{
    if (auto *token = m_cancelTokens.take(id))
        token->cancel(QStringLiteral("canceled"));
    if (indexOf(id) < 0)
        co_return;
    const int i = indexOf(id);
    m_entries[i] = m_entries.at(i).copyWith({.status = DownloadStatus::canceled, .speedBps = 0, .error = kCanceled});
    Q_EMIT entriesChanged();
    co_await _persist();
}

QCoro::Task<void> MovieDownloadManager::deleteEntry(QString id)
{
    QPointer<MovieDownloadManager> self = this;
    co_await cancel(id);
    if (!self)
        co_return;
    const int i = indexOf(id);
    if (i < 0)
        co_return;
    const QString savePath = m_entries.at(i).savePath;
    for (const QString &path : {savePath, savePath + QStringLiteral(".part")}) {
        QFile file(path);
        if (file.exists() && !file.remove())
            qCWarning(lcDownloads).noquote()
                << QStringLiteral("MovieDownloadManager delete file: ") + path + QStringLiteral(": ") + file.errorString();
    }
    m_entries.removeAt(i);
    Q_EMIT entriesChanged();
    co_await _persist();
}

QCoro::Task<bool> MovieDownloadManager::retry(QString id)
{
    QPointer<MovieDownloadManager> self = this;
    co_await ensureLoaded();
    if (!self)
        co_return false;
    const auto entry = findById(id);
    if (!entry || isRunning(id)
        || (entry->status != DownloadStatus::failed && entry->status != DownloadStatus::canceled))
        co_return false;
    if (m_rulesProvider && m_rulesProvider().blocks(entry->url))
        throw StateError(QStringLiteral("Ссылка заблокирована настройками приложения"));
    _update(id, {.status = DownloadStatus::downloading, .speedBps = 0, .clearError = true});
    _runDownload(id);
    co_return true;
}

void MovieDownloadManager::revealInExplorer(const QString &id)
{
    const auto entry = findById(id);
    if (!entry)
        return;
    const QString path = entry->savePath;
#if defined(Q_OS_WIN)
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
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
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

QString MovieDownloadManager::_sanitize(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\x{0}-\\x{1F}]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString s = text;
    s.replace(forbidden, QStringLiteral("_"));
    s.replace(blanks, QStringLiteral(" "));
    return s.trimmed();
}

QString MovieDownloadManager::_suggestedFileName(const QString &title, const QString &voice,
                                                 const std::optional<QString> &season,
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
                                              const std::optional<QByteArray> &contentLength, qint64 resumeOffset,
                                              int status)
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

quint32 MovieDownloadManager::stableHash(const QString &text)
{
    quint32 h = 2166136261u;
    for (const char c : text.toUtf8()) {
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    return h;
}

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

void MovieDownloadManager::_update(const QString &id, const DownloadEntry::Changes &changes)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    m_entries[i] = m_entries.at(i).copyWith(changes);
    Q_EMIT entriesChanged();
    persistLater();
}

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
    if (m_persisting) {
        while (self && m_persistWritten < wanted)
            co_await qCoro(this, &MovieDownloadManager::registryWritten);
        co_return;
    }
    m_persisting = true;
    while (m_persistWritten < m_persistRequested) {
        const quint64 generation = m_persistRequested;
        const QByteArray bytes = DownloadEntry::encodeList(m_entries);
        QString path;
        QString error;
        try {
            path = registryFile();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (error.isEmpty()) {
            QFuture<QString> write = QtConcurrent::run([path, bytes] { return writeAtomically(path, bytes); });
            error = co_await write;
        }
        if (!self)
            co_return;
        if (!error.isEmpty())
            qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager persist: ") + error;
        m_persistWritten = generation;
        Q_EMIT registryWritten();
    }
    m_persisting = false;
}

QCoro::Task<void> MovieDownloadManager::_runDownload(QString id)
{
    QPointer<MovieDownloadManager> self = this;
    if (indexOf(id) < 0)
        co_return;
    // The token belongs to this transfer; the map only lends it to cancel().
    auto token = std::make_unique<DownloadCancelToken>();
    DownloadCancelToken *myToken = token.get();
    m_cancelTokens.insert(id, myToken);
    m_speedSamples.insert(id, SpeedSample(nowMs()));
    // A newer transfer of the same id owns the entry once this one was canceled.
    auto ownsEntry = [&] {
        return self && (!m_cancelTokens.contains(id) || m_cancelTokens.value(id) == myToken);
    };

    try {
        const DownloadEntry entry = m_entries.at(indexOf(id));
        const QString partPath = entry.savePath + QStringLiteral(".part");
        const QFileInfo target(entry.savePath);
        if (target.exists()) {
            _update(id, {.status = DownloadStatus::completed,
                         .bytesReceived = target.size(),
                         .totalBytes = target.size(),
                         .speedBps = 0,
                         .clearError = true});
        } else {
            if (!QDir().mkpath(target.absolutePath()))
                throw std::runtime_error(
                    QStringLiteral("cannot create directory %1").arg(target.absolutePath()).toStdString());
            const QFileInfo part(partPath);
            const qint64 offset = part.exists() ? part.size() : 0;

            DownloadHttpClient client;
            client.setHeader("User-Agent",
                             "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/120.0.0.0 Safari/537.36");
            client.setHeader("Accept", "*/*");
            client.setHeader("Accept-Language", "ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7");
            if (entry.referer && !entry.referer->isEmpty()) {
                client.setHeader("Referer", entry.referer->toUtf8());
                const QUrl ref(*entry.referer);
                if (ref.isValid() && !ref.scheme().isEmpty() && !ref.host().isEmpty()) {
                    QUrl origin;
                    origin.setScheme(ref.scheme());
                    origin.setHost(ref.host());
                    origin.setPort(ref.port());
                    client.setHeader("Origin", origin.toString().toUtf8());
                }
            }
            if (entry.cookie && !entry.cookie->isEmpty())
                client.setHeader("Cookie", entry.cookie->toUtf8());
            if (offset > 0)
                client.setHeader("Range", "bytes=" + QByteArray::number(offset) + "-");

            const RequestRules rules = m_rulesProvider ? m_rulesProvider() : RequestRules();
            const QString address = normalizeHttpUrl(entry.url);
            QNetworkReply *reply = co_await checkedDownload(client, address, rules, myToken);
            if (!self)
                co_return;
            const int status = DownloadHttpClient::statusOf(reply);
            const qint64 expected =
                _parseTotalBytes(header(reply, "content-range"), header(reply, "content-length"), offset, status);

            QFile file(partPath);
            const bool append = status == 206 && offset > 0;
            if (!append && offset > 0 && status == 200)
                QFile::remove(partPath);
            // Pieces are large; a write buffer would only add a copy.
            const QIODevice::OpenMode mode = (append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate))
                | QIODevice::Unbuffered;
            if (!file.open(mode))
                throw std::runtime_error(
                    QStringLiteral("cannot open %1: %2").arg(partPath, file.errorString()).toStdString());
            qint64 count = append ? offset : 0;
            const int at = indexOf(id);
            const qint64 oldTotal = at >= 0 ? m_entries.at(at).totalBytes : 0;
            _update(id, {.status = DownloadStatus::downloading,
                         .bytesReceived = count,
                         .totalBytes = expected >= 1 ? expected : oldTotal,
                         .clearError = true});

            // One buffer for the whole transfer: no allocation per piece.
            QByteArray buffer(kWritePiece, Qt::Uninitialized);
            char *const data = buffer.data();
            for (;;) {
                if (myToken->isCanceled())
                    break;
                qint64 n = 0;
                try {
                    n = co_await DownloadHttpClient::readInto(reply, data, buffer.size(), myToken);
                } catch (const DownloadHttpError &) {
                    if (self && myToken->isCanceled())
                        break;
                    throw;
                }
                if (!self)
                    co_return;
                if (n == 0 || myToken->isCanceled())
                    break;
                if (file.write(data, n) != n)
                    throw std::runtime_error(
                        QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()).toStdString());
                count += n;
                SpeedSample &sample = m_speedSamples[id];
                const qint64 now = nowMs();
                sample.add(n, now);
                if (now - sample.lastEmitMs >= kEmitIntervalMs) {
                    sample.lastEmitMs = now;
                    if (const int i = indexOf(id); i >= 0 && ownsEntry()) {
                        m_entries[i] = m_entries.at(i).copyWith(
                            {.bytesReceived = count, .totalBytes = expected >= 1 ? expected : count,
                             .speedBps = sample.bytesPerSecond});
                        Q_EMIT entriesChanged();
                    }
                }
            }
            DownloadHttpClient::discard(reply);
            if (!file.flush())
                throw std::runtime_error(
                    QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()).toStdString());
            file.close();

            if (myToken->isCanceled()) {
                if (ownsEntry())
                    _update(id, {.status = DownloadStatus::canceled,
                                 .bytesReceived = count,
                                 .speedBps = 0,
                                 .error = kCanceled});
            } else {
                if (QFile::exists(entry.savePath) && !QFile::remove(entry.savePath))
                    throw std::runtime_error(QStringLiteral("cannot replace %1").arg(entry.savePath).toStdString());
                if (!QFile::rename(partPath, entry.savePath))
                    throw std::runtime_error(
                        QStringLiteral("cannot rename %1 to %2").arg(partPath, entry.savePath).toStdString());
                _update(id, {.status = DownloadStatus::completed,
                             .bytesReceived = count,
                             .totalBytes = count,
                             .speedBps = 0,
                             .clearError = true});
            }
        }
    } catch (const DownloadHttpError &e) {
        if (self && ownsEntry()) {
            if (e.isCancel() || myToken->isCanceled()) {
                _update(id, {.status = DownloadStatus::canceled, .speedBps = 0, .error = kCanceled});
            } else {
                qCWarning(lcDownloads).noquote()
                    << QStringLiteral("MovieDownloadManager DownloadHttpClient: ") + e.message();
                _update(id, {.status = DownloadStatus::failed, .speedBps = 0, .error = e.message()});
            }
        }
    } catch (const std::exception &e) {
        if (self && ownsEntry()) {
            const QString text = QString::fromUtf8(e.what());
            qCWarning(lcDownloads).noquote() << QStringLiteral("MovieDownloadManager: ") + text;
            _update(id, {.status = DownloadStatus::failed, .speedBps = 0, .error = text});
        }
    }
    if (!self)
        co_return;
    if (!m_cancelTokens.contains(id) || m_cancelTokens.value(id) == myToken) {
        m_cancelTokens.remove(id);
        m_speedSamples.remove(id);
    }
    Q_EMIT transferFinished(id);
}
