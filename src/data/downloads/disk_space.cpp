/*
 * Finds out how much room the file system under a path has and turns byte counts into the text a
 * user reads when it is too little.
 */
#include "data/downloads/disk_space.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

qint64 DiskSpace::freeBytes(const QString &path)
{
    // The target and its folder may not exist yet; their file system is the
    // one of the nearest folder that does.
    QFileInfo at(path);
    // With /data/films/a.mp4 missing, the probe moves to /data/films, then /data. A root is its
    // own parent, which ends the climb with -1.
    QString probe = at.absoluteFilePath();
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            return -1;
        probe = parent;
    }
    const QStorageInfo storage(probe);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

// The unit is picked before rounding, so 1536 bytes give "2 KB" and 1610612736 give "1.5 GB".
QString DiskSpace::formatSize(qint64 bytes)
{
    constexpr double kKb = 1024.0;
    constexpr double kMb = kKb * 1024.0;
    constexpr double kGb = kMb * 1024.0;
    const double n = static_cast<double>(bytes);
    if (n >= kGb)
        return QString::number(n / kGb, 'f', 1) + QStringLiteral(" GB");
    if (n >= kMb)
        return QString::number(qRound64(n / kMb)) + QStringLiteral(" MB");
    if (n >= kKb)
        return QString::number(qRound64(n / kKb)) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

QString DiskSpace::shortageText(qint64 needed, qint64 available)
{
    // An unknown free space of -1 is shown as "0 B".
    return QStringLiteral("Недостаточно места на диске: нужно %1, свободно %2")
        .arg(formatSize(needed), formatSize(qMax<qint64>(available, 0)));
}
