#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

/// Why a file could not be written.
struct FileWriteFailure {
    enum class Kind { NoSpace, NoPermission, Other };
    Kind kind = Kind::Other;
    /// Path and system reason, for the log.
    QString detail;

    /// What a user who asked for the change is told.
    QString userMessage() const;
};

/// Replaces a file in one step. The bytes go to a temporary file beside it
/// without buffering, every write is checked, and only a complete temporary
/// file replaces the old one: a full disk, a file size limit or a missing
/// permission leaves the old bytes as they were and is reported. (Qt 6.4's
/// buffered QSaveFile loses a failed flush inside commit(), so it is not
/// trusted to notice.)
class AtomicFile {
public:
    /// Writes bytes as the whole content of path; none on success. Missing
    /// parent folders are created. New files get the permissions given
    /// (default: owner read and write only).
    static std::optional<FileWriteFailure> write(const QString &path, const QByteArray &bytes,
                                                 QFileDevice::Permissions permissions = ownerOnly());

    /// Writes all of bytes to an open file, checking each write (for files
    /// that are streamed rather than replaced). False with failure filled in.
    static bool writeAll(QFileDevice &file, const QByteArray &bytes, FileWriteFailure *failure);
    static bool writeAll(QFileDevice &file, const char *data, qint64 size, FileWriteFailure *failure);

    /// Why a small file cannot be made beside path (for a lock file that
    /// could not be created); none when one can. The probe is removed.
    static std::optional<FileWriteFailure> probeBeside(const QString &path);

    static QFileDevice::Permissions ownerOnly() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }

    /// The kind of a failure from errno (ENOSPC, EFBIG, EDQUOT count as no
    /// space; EACCES, EPERM, EROFS as no permission).
    static FileWriteFailure::Kind kindOfErrno(int error);
};
