#pragma once

#include "core/atomic_file.h"
#include "data/downloads/download_entry.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QLockFile;

/// The registry file "downloads.json": reading it at start with the repair of
/// downloads that were running when the application ended, and replacing it
/// in one step.
class DownloadRegistry {
public:
    explicit DownloadRegistry(QString path);

    QString path() const { return m_path; }

    /// How long a second process waits for the registry before refusing.
    static inline int lockWaitMs = 3000;
    /// Holds "<path>.lock" for the life of the result; null while another
    /// process (or another manager in this one) holds it. A lock left by a
    /// process that died is taken over. When the lock file cannot be made at
    /// all (no space, no permission) refusal says so, for the user.
    std::unique_ptr<QLockFile> tryLock(QString *refusal = nullptr) const;

    /// The stored list with interrupted downloads repaired, or none when no
    /// file exists. Throws std::runtime_error for a file it cannot read; that
    /// file, like one of another shape than a list of objects, is then copied
    /// to "<name>.damaged-<time>" (each damage its own copy), whose path goes
    /// to keptAside. Removes temporary files that a write cut short left
    /// behind (call it with the lock held).
    std::optional<QList<DownloadEntry>> load(QString *keptAside = nullptr) const;

    /// Replaces the file with the list as stored (see forStorage); none on success. A failed
    /// write leaves the old file's bytes. Safe to call from a worker thread.
    static std::optional<FileWriteFailure> write(const QString &path, const QList<DownloadEntry> &entries);

    /// A download found "downloading" at start ended with the process: it
    /// finished (target file there) or was interrupted.
    static DownloadEntry repairInterrupted(const DownloadEntry &entry);

    /// The entry as the file keeps it: addresses without user name and
    /// password, the referer also without its query and fragment.
    static DownloadEntry forStorage(const DownloadEntry &entry);

private:
    void removeStaleTemporaries() const;

    QString keepAside() const;

    QString m_path;
};
