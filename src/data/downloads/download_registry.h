#pragma once

#include "data/downloads/download_entry.h"

#include <QList>
#include <QString>
#include <optional>

/// The registry file "downloads.json": reading it at start with the repair of
/// downloads that were running when the application ended, and replacing it
/// in one step.
class DownloadRegistry {
public:
    explicit DownloadRegistry(QString path);

    QString path() const { return m_path; }

    /// The stored list with interrupted downloads repaired, or none when no
    /// file exists. Throws std::runtime_error for a file it cannot read; that
    /// file is then kept aside as "<name>.unreadable".
    std::optional<QList<DownloadEntry>> load() const;

    /// Replaces the file with the list; returns the failure's text, or an
    /// empty text on success. Safe to call from a worker thread.
    static QString write(const QString &path, const QList<DownloadEntry> &entries);

    /// A download found "downloading" at start ended with the process: it
    /// finished (target file there) or was interrupted.
    static DownloadEntry repairInterrupted(const DownloadEntry &entry);

private:
    void keepAside() const;

    QString m_path;
};
