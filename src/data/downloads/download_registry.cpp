#include "data/downloads/download_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace {

const QString kInterrupted = QStringLiteral("Прервано");

} // namespace

DownloadRegistry::DownloadRegistry(QString path) : m_path(std::move(path)) {}

std::optional<QList<DownloadEntry>> DownloadRegistry::load() const
{
    if (!QFileInfo::exists(m_path))
        return std::nullopt;
    try {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        QList<DownloadEntry> list = DownloadEntry::decodeList(file.readAll());
        for (auto &e : list)
            e = repairInterrupted(e);
        return list;
    } catch (const std::exception &) {
        // The next write replaces the file; keep the unreadable one aside so
        // that no record is lost for good.
        keepAside();
        throw;
    }
}

void DownloadRegistry::keepAside() const
{
    const QString keep = m_path + QStringLiteral(".unreadable");
    QFile::remove(keep);
    QFile::copy(m_path, keep);
}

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
    if (target.exists())
        return e.copyWith({.status = DownloadStatus::completed,
                           .bytesReceived = target.size(),
                           .totalBytes = target.size(),
                           .speedBps = 0,
                           .clearError = true});
    return e.copyWith({.status = DownloadStatus::canceled, .speedBps = 0, .error = kInterrupted});
}

// Replaces the registry in one step: a crash mid-write leaves the old file.
QString DownloadRegistry::write(const QString &path, const QList<DownloadEntry> &entries)
{
    const QByteArray bytes = DownloadEntry::encodeList(entries);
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
