#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace {

FileWriteFailure failure(FileWriteFailure::Kind kind, const QString &path, const QString &reason)
{
    return {kind, path + QStringLiteral(": ") + reason};
}

// Qt's text for ENOSPC is set with QFileDevice::ResourceError; the rest is
// told apart by errno, read right after the call that failed.
FileWriteFailure::Kind kindOf(const QFileDevice &file, int error)
{
    if (file.error() == QFileDevice::ResourceError)
        return FileWriteFailure::Kind::NoSpace;
    return AtomicFile::kindOfErrno(error);
}

} // namespace

QString FileWriteFailure::userMessage() const
{
    switch (kind) {
    case Kind::NoSpace:
        return QStringLiteral("Не удалось сохранить: на диске нет места");
    case Kind::NoPermission:
        return QStringLiteral("Не удалось сохранить: нет доступа к папке данных");
    case Kind::Other:
        break;
    }
    return QStringLiteral("Не удалось сохранить: ") + detail;
}

FileWriteFailure::Kind AtomicFile::kindOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FileWriteFailure::Kind::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileWriteFailure::Kind::NoPermission;
    default:
        return FileWriteFailure::Kind::Other;
    }
}

bool AtomicFile::writeAll(QFileDevice &file, const char *data, qint64 size, FileWriteFailure *out)
{
    qint64 done = 0;
    // A short write is no error to Qt; the next one gives the reason.
    while (done < size) {
        errno = 0;
        const qint64 n = file.write(data + done, size - done);
        if (n <= 0) {
            const int error = errno;
            if (out) {
                QString reason = file.errorString();
                if (error != 0 && (reason.isEmpty() || file.error() == QFileDevice::NoError))
                    reason = QString::fromLocal8Bit(std::strerror(error));
                *out = failure(kindOf(file, error), file.fileName(), reason);
            }
            return false;
        }
        done += n;
    }
    errno = 0;
    if (!file.flush()) {
        const int error = errno;
        if (out)
            *out = failure(kindOf(file, error), file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool AtomicFile::writeAll(QFileDevice &file, const QByteArray &bytes, FileWriteFailure *out)
{
    return writeAll(file, bytes.constData(), bytes.size(), out);
}

std::optional<FileWriteFailure> AtomicFile::write(const QString &path, const QByteArray &bytes,
                                                  QFileDevice::Permissions permissions)
{
    const QString dir = QFileInfo(path).absolutePath();
    errno = 0;
    if (!QDir().mkpath(dir))
        return failure(kindOfErrno(errno), dir, QStringLiteral("cannot create the folder"));
    QSaveFile out(path);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        return failure(kindOf(out, error), path, out.errorString());
    }
    // QSaveFile takes the old file's permissions over; a new file gets ours.
    if (!QFileInfo::exists(path))
        out.setPermissions(permissions);
    FileWriteFailure failed;
    if (!writeAll(out, bytes, &failed)) {
        out.cancelWriting();
        return failed;
    }
    errno = 0;
    if (!out.commit()) {
        const int error = errno;
        return failure(kindOf(out, error), path, out.errorString());
    }
    return std::nullopt;
}

std::optional<FileWriteFailure> AtomicFile::probeBeside(const QString &path)
{
    const QString probe = path + QStringLiteral(".probe");
    auto failed = write(probe, QByteArrayLiteral("probe"));
    QFile::remove(probe);
    return failed;
}
