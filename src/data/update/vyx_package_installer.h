#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

/// Installs a downloaded update package: unpacks it into the staging folder
/// beside the runtime folder, provides the update helper in the base folder
/// and starts it detached; the helper swaps the folders once we have exited.
class VyxPackageInstaller {
public:
    using Progress = std::function<void(double)>;
    /// Told the path, relative to the destination, of each file written.
    using FileWritten = std::function<void(const QString &)>;
    static constexpr qint64 kCopyPiece = 262144;
    /// The most bytes a package may unpack to (configurable, 2 GiB unless set).
    static inline qint64 maxUnpackedBytes = qint64(2) << 30;

    /// Completes about 400 ms after the helper has started. The helper gets
    /// the staging and runtime folders and, last, our process id to wait for.
    static QCoro::Task<> installAndRelaunch(Progress onProgress, QString packagePath);
    /// Unpacks the package's payload into destDir; returns the trimmed stamp.
    /// Progress: up to 0.45 while copying the payload out, 0.5, then per file to 1.
    /// Every entry is checked, unpacked and verified in a fresh folder beside
    /// destDir before any file moves into destDir: a refusal changes nothing.
    static QCoro::Task<QString> extractPackage(QString destDir, Progress onProgress, QString packagePath,
                                               FileWritten onFileWritten = {});
    /// Appends "[<local time>] <message>" to the log; never fails.
    static void _appendLog(const QString &logPath, const QString &message);
    /// Like _appendLog, but the line replaces the log's content.
    static void startLog(const QString &logPath, const QString &message);
    /// Deletes the folder with its content if it exists; never fails.
    static void _wipeDir(const QString &path);
};
