#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

/// The free space of the file system a download writes to, and the rule a
/// transfer keeps: what it still expects to write plus a margin must fit.
class DiskSpace {
public:
    /// Free bytes of the file system holding the path (or its nearest
    /// existing parent); -1 when unknown.
    using Provider = std::function<qint64(const QString &path)>;

    /// Room left free beside a download, so the disk never ends up full.
    static constexpr qint64 kMargin = 100LL * 1024 * 1024;

    static qint64 freeBytes(const QString &path);
    /// "1.2 GB", "300 MB", "12 KB", "512 B" (binary multiples).
    static QString formatSize(qint64 bytes);
    /// "Недостаточно места на диске: нужно …, свободно …".
    static QString shortageText(qint64 needed, qint64 available);
};

/// A transfer that does not fit, or a write the full disk refused; what()
/// is the message for the user.
class DiskSpaceError : public std::runtime_error {
public:
    DiskSpaceError(qint64 needed, qint64 available) : std::runtime_error(DiskSpace::shortageText(needed, available).toStdString())
    { }
};
