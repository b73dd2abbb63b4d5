#include "data/downloads/download_registry.h"

#include "core/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcRegistry, "vyx.downloads.registry")

namespace {

const QString kInterrupted = QStringLiteral("Прервано");

// True for a list whose every element is an object: nothing of it is dropped
// by reading.
bool hasRegistryShape(const QByteArray &text)
{
    // With exceptions turned off, broken text gives a discarded value instead of a throw, which
    // keeps the two kinds of bad file apart.
    const auto json = nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (json.is_discarded())
        return true; // reading reports it
    if (!json.is_array())
        return false;
    // An empty list passes, while [{}, 5] does not: the 5 would be missing from the next write.
    for (const auto &element : json)
        if (!element.is_object())
            return false;
    return true;
}

// Returns the original text when there is nothing to strip, so QUrl does not reformat it. With
// dropQuery, user:pw@host/a?k=1#t is reduced to host/a; without it, to host/a?k=1#t.
std::optional<QString> withoutCredentials(const std::optional<QString> &address, bool dropQuery)
{
    if (!address || address->isEmpty())
        return address;
    QUrl url(*address);
    if (!url.isValid())
        return address;
    const bool credentials = !url.userInfo().isEmpty();
    const bool query = dropQuery && (url.hasQuery() || url.hasFragment());
    if (!credentials && !query)
        return address;
    url.setUserInfo(QString());
    if (dropQuery) {
        url.setQuery(QString());
        url.setFragment(QString());
    }
    return url.toString();
}

} // namespace

DownloadRegistry::DownloadRegistry(QString path) : m_path(std::move(path)) { }

std::optional<QList<DownloadEntry>> DownloadRegistry::load(QString *keptAside) const
{
    removeStaleTemporaries();
    if (!QFileInfo::exists(m_path))
        return std::nullopt;
    try {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray text = file.readAll();
        QList<DownloadEntry> list = DownloadEntry::decodeList(text);
        if (!hasRegistryShape(text)) {
            const QString copy = keepAside();
            qCWarning(lcRegistry).noquote() << QStringLiteral("MovieDownloadManager load: ") + m_path
                    + QStringLiteral(" is not a list of downloads; kept aside as ") + copy;
            if (keptAside)
                *keptAside = copy;
        }
        for (auto &e : list)
            e = repairInterrupted(e);
        return list;
    } catch (const std::exception &) {
        // The next write replaces the file; keep the unreadable one aside so
        // that no record is lost for good.
        const QString copy = keepAside();
        if (keptAside)
            *keptAside = copy;
        throw;
    }
}

std::unique_ptr<QLockFile> DownloadRegistry::tryLock(QString *refusal) const
{
    const QString dir = QFileInfo(m_path).absolutePath();
    QDir().mkpath(dir);
    auto lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    // Never considered stale while its process lives, however long it runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() != QLockFile::LockFailedError && refusal) {
        // Not held by anyone: the folder refuses the lock file. A probe tells why.
        const auto failed = AtomicFile::probeBeside(m_path);
        const auto kind = failed                          ? failed->kind
            : lock->error() == QLockFile::PermissionError ? FileWriteFailure::Kind::NoPermission
                                                          : FileWriteFailure::Kind::Other;
        *refusal = kind == FileWriteFailure::Kind::NoSpace
            ? QStringLiteral("Не удалось открыть список загрузок: на диске нет места (") + dir + QLatin1Char(')')
            : kind == FileWriteFailure::Kind::NoPermission
            ? QStringLiteral("Не удалось открыть список загрузок: нет доступа к папке ") + dir
                + QStringLiteral(" (папка только для чтения или чужая)")
            : QStringLiteral("Не удалось открыть список загрузок: не удаётся создать ") + lock->fileName();
    }
    return nullptr;
}

// QSaveFile writes "<name>.XXXXXX" beside the file and renames it; a process
// killed in between leaves it.
void DownloadRegistry::removeStaleTemporaries() const
{
    const QFileInfo info(m_path);
    // The wildcard below also finds the ".lock" and ".unreadable" files. Only exactly six letters
    // or digits after the dot count, so "downloads.json.aB3xYz" goes and "downloads.json.lock"
    // stays. Without the lock this could delete the temporary file of a write in progress.
    const QRegularExpression temporary(QLatin1Char('^') + QRegularExpression::escape(info.fileName())
                                       + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir dir = info.absoluteDir();
    for (const QString &name : dir.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

DownloadEntry DownloadRegistry::forStorage(const DownloadEntry &entry)
{
    DownloadEntry stored = entry;
    // The address keeps its query, since a retry after a restart requests this stored text.
    stored.url = withoutCredentials(entry.url, false).value_or(QString());
    stored.referer = withoutCredentials(entry.referer, true);
    return stored;
}

// Never replaces an earlier copy: each damage may hold records the other lacks.
QString DownloadRegistry::keepAside() const
{
    const QString base =
        m_path + QStringLiteral(".damaged-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString keep = base;
    for (int n = 2; QFileInfo::exists(keep); ++n)
        keep = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::copy(m_path, keep)) {
        qCWarning(lcRegistry).noquote() << QStringLiteral("MovieDownloadManager load: could not copy ") + m_path
                + QStringLiteral(" to ") + keep;
        return QString();
    }
    return keep;
}

// With a 40-byte partial file the entry becomes canceled at 40 bytes, and a retry continues from
// there.
DownloadEntry DownloadRegistry::repairInterrupted(const DownloadEntry &e)
{
    if (e.status != DownloadStatus::downloading)
        return e;
    const QFileInfo target(e.savePath);
    const QFileInfo part(e.savePath + QStringLiteral(".part"));
    // A transfer into an existing file leaves both until it ends: the partial
    // file says it did not.
    if (part.exists())
        return e.copyWith(
            {.status = DownloadStatus::canceled, .bytesReceived = part.size(), .speedBps = 0, .error = kInterrupted});
    // The transfer renames the partial file to the target as its last big step, so a target alone
    // counts as finished, with its size as both counts.
    if (target.exists())
        return e.copyWith({.status = DownloadStatus::completed,
                           .bytesReceived = target.size(),
                           .totalBytes = target.size(),
                           .speedBps = 0,
                           .clearError = true});
    return e.copyWith({.status = DownloadStatus::canceled, .speedBps = 0, .error = kInterrupted});
}

// Replaces the registry in one step: a crash mid-write leaves the old file.
std::optional<FileWriteFailure> DownloadRegistry::write(const QString &path, const QList<DownloadEntry> &entries)
{
    QList<DownloadEntry> stored;
    stored.reserve(entries.size());
    for (const auto &e : entries)
        stored.append(forStorage(e));
    return AtomicFile::write(path, DownloadEntry::encodeList(stored));
}
