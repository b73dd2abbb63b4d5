/*
 * Swaps a staged build into the runtime folder from a separate process and checks that it starts.
 * run validates its arguments and folders first, waits for the application to end, renames runtime
 * to runtime_old and runtime_staging to runtime, and launches the result. The launched program
 * gets a marker path in its environment; that file appearing is the only sign of success, and
 * until then runtime_old is kept for a rollback. Exit code 2 means the request was refused, 1 that
 * the update did not go through, 0 that the new version started. Progress goes to update.log in
 * the base folder.
 */
#include "data/update/update_helper.h"

#include "core/printable_text.h"

#include "data/update/update_platform.h"
#include "data/update/update_start.h"
#include "data/update/vyx_package_installer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <optional>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {

constexpr int kWaitForExitMs = 60'000;
// How long a new client has to show its first window before it counts as
// failed (tests shorten it through VYX_UPDATE_START_TIMEOUT_MS).
constexpr int kWaitForStartMs = 60'000;

// Callable that appends prefixed lines to update.log through the package installer's own log
// writer.
class Log {
public:
    explicit Log(const QString &base) : m_path(base + QStringLiteral("/update.log")) { }
    void operator()(const QString &message) const
    {
        VyxPackageInstaller::_appendLog(m_path, QStringLiteral("VYXApplyUpdate: ") + message);
    }

private:
    QString m_path;
};

bool processRunning(qint64 pid)
{
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return false;
    // A zero time-out polls: the handle is signalled once the process has ended, so WAIT_TIMEOUT
    // means it still runs.
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    // Signal 0 only tests for existence. ESRCH alone means the process is gone; EPERM, for a
    // process of another user, still counts as running.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // An exited child that its parent has not reaped yet counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may contain some itself, so the state letter
        // is found from the last one. In "42 (a) b) Z 1" that is index 8, and index 10 holds Z, a
        // zombie. X is a dead process.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && (line.at(close + 2) == 'Z' || line.at(close + 2) == 'X'))
            return false;
    }
    return true;
#endif
}

bool programLocked(const QString &program)
{
#ifdef Q_OS_WIN
    if (!QFileInfo::exists(program))
        return false;
    // Asking for write access without sharing fails while Windows runs the file. Any other failure
    // to open it also counts as locked, so the wait goes on instead of the swap.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(program).utf16()), GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(h);
    return false;
#else
    Q_UNUSED(program);
    return false;
#endif
}

// Polls every 100 ms and returns false after about 60 seconds. The condition is tested before the
// clock, so an application that has already ended costs no delay. Without a pid the lock on the
// program file decides, which outside Windows means no wait.
bool waitForApplication(const std::optional<qint64> &pid, const QString &program)
{
    QElapsedTimer t;
    t.start();
    while (pid ? processRunning(*pid) : programLocked(program)) {
        if (t.elapsed() > kWaitForExitMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

/// Starts the program of folder detached, with extra environment variables;
/// its process id, or none.
std::optional<qint64> startProgram(const QString &folder, const Log &log, const QList<std::pair<QString, QString>> &extraEnv = {})
{
    const QString program = folder + QLatin1Char('/') + UpdatePlatform::programFileName();
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The helper may have inherited these variables itself. Removed before extraEnv is applied,
    // they reach the new process only when the caller sets them.
    env.remove(QString::fromLatin1(UpdateStart::kMarkerVariable));
    env.remove(QString::fromLatin1(UpdateStart::kRestoredVariable));
    for (const auto &[name, value] : extraEnv)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        log(QStringLiteral("cannot start ") + program);
        return std::nullopt;
    }
    log(QStringLiteral("started ") + program + QStringLiteral(" pid=") + QString::number(pid));
    return pid;
}

/// The previous version, restored after a failed update, is told so.
void startRestored(const QString &folder, const Log &log)
{
    startProgram(folder, log, {{QString::fromLatin1(UpdateStart::kRestoredVariable), QStringLiteral("1")}});
}

void terminateProcess(qint64 pid)
{
#ifdef Q_OS_WIN
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid))) {
        TerminateProcess(h, 1);
        // TerminateProcess returns before the process is gone, and its files stay in use until
        // then; the rollback renames their folder next.
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
    }
#else
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer t;
    t.start();
    // SIGTERM gives the client up to 5 seconds to end by itself; SIGKILL follows only if it is
    // still running.
    while (processRunning(pid) && t.elapsed() < 5000)
        QThread::msleep(50);
    if (processRunning(pid))
        ::kill(pid_t(pid), SIGKILL);
#endif
}

// Exited also covers a program that could not be launched at all.
enum class StartOutcome { Started, Exited, TimedOut };

/// Waits until the new client writes its start marker, ends, or runs out of time.
StartOutcome waitForStart(qint64 pid, const QString &marker)
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue("VYX_UPDATE_START_TIMEOUT_MS", &ok);
    // An unset, non-numeric, zero or negative value keeps the default: "1500" gives 1.5 seconds,
    // "0" gives 60.
    const int timeoutMs = ok && limit > 0 ? limit : kWaitForStartMs;
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (QFileInfo(marker).isFile())
            return StartOutcome::Started;
        if (!processRunning(pid))
            // It may have written the marker just before it ended.
            return QFileInfo(marker).isFile() ? StartOutcome::Started : StartOutcome::Exited;
        if (t.elapsed() > timeoutMs)
            return StartOutcome::TimedOut;
        QThread::msleep(100);
    }
}

/// Accepts only the expected entry of the base folder, and never a link.
bool isOwnEntry(const QString &path, const QString &base, const QString &name)
{
    // The path is made absolute and cleaned but not resolved, so a link stays visible to
    // isSymLink. Only the parent is resolved for the comparison, so base must already be
    // canonical. Cleaning also drops a trailing slash, which would leave fileName empty.
    const QFileInfo fi(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return fi.fileName() == name && QFileInfo(fi.absolutePath()).canonicalFilePath() == base && !fi.isSymLink();
}

} // namespace

int UpdateHelper::run(const QString &baseFolder, const QStringList &args)
{
    const QString base = QDir::cleanPath(QFileInfo(baseFolder).canonicalFilePath());
    const Log log(base);
    if (args.size() < 2) {
        log(QStringLiteral("usage: VYXApplyUpdate <staging> <runtime> [pid]"));
        return 2;
    }
    const QString staging = QDir::fromNativeSeparators(args.at(0));
    const QString runtime = QDir::fromNativeSeparators(args.at(1));
    std::optional<qint64> pid;
    if (args.size() > 2) {
        bool ok = false;
        pid = args.at(2).toLongLong(&ok);
        // Zero and negative numbers are refused because kill would take them as process groups,
        // not as one process.
        if (!ok || *pid <= 0) {
            log(QStringLiteral("bad process id ") + args.at(2));
            return 2;
        }
    }
    log(QStringLiteral("begin staging=%1 runtime=%2 pid=%3")
            .arg(staging, runtime, pid ? QString::number(*pid) : QStringLiteral("-")));
    const QString old = base + QStringLiteral("/runtime_old");
    // runtime_old is checked too, although it is no argument, because it is deleted recursively
    // below. A folder need not exist to pass.
    if (!isOwnEntry(staging, base, QStringLiteral("runtime_staging")) || !isOwnEntry(runtime, base, QStringLiteral("runtime"))
        || !isOwnEntry(old, base, QStringLiteral("runtime_old"))) {
        log(QStringLiteral("refused: the folders are not runtime_staging and runtime of ") + base);
        return 2;
    }
    // Checked before the wait and the renames, so a staging folder without a program never
    // displaces the present runtime.
    if (!QFileInfo(staging + QLatin1Char('/') + UpdatePlatform::programFileName()).isFile()) {
        log(QStringLiteral("refused: no program in ") + staging);
        return 2;
    }
    QFile stamp(staging + QStringLiteral("/.vyx_pkg_stamp"));
    if (stamp.open(QIODevice::ReadOnly))
        log(QStringLiteral("stamp=") + PrintableText::escape(QString::fromUtf8(stamp.readAll())));

    if (!waitForApplication(pid, runtime + QLatin1Char('/') + UpdatePlatform::programFileName())) {
        log(QStringLiteral("the application is still running; nothing replaced"));
        return 1;
    }
    log(QStringLiteral("application ended"));

    // QDir::rename fails when the target exists, so a runtime_old left by an earlier run has to go
    // first.
    if (QFileInfo::exists(old) && !QDir(old).removeRecursively()) {
        log(QStringLiteral("cannot clear ") + old + QStringLiteral("; nothing replaced"));
        return 1;
    }
    // False on a first install: nothing is moved aside then, and there is no version to go back
    // to.
    const bool hadRuntime = QFileInfo(runtime).isDir();
    QDir dir(base);
    if (hadRuntime && !dir.rename(QStringLiteral("runtime"), QStringLiteral("runtime_old"))) {
        log(QStringLiteral("cannot move the runtime folder aside; nothing replaced"));
        // The old folder is still in its place, so it is started again without a rollback.
        startRestored(runtime, log);
        return 1;
    }
    // Undoes the renames in reverse order: the new folder must give up the name runtime before the
    // old one can take it. If staging never moved, runtime does not exist and the first step is
    // skipped.
    auto rollBack = [&] {
        if (QFileInfo::exists(runtime) && !dir.rename(QStringLiteral("runtime"), QStringLiteral("runtime_staging")))
            log(QStringLiteral("cannot move the new runtime back to staging"));
        if (hadRuntime && !dir.rename(QStringLiteral("runtime_old"), QStringLiteral("runtime")))
            log(QStringLiteral("cannot restore the old runtime; it is in ") + old);
        else
            log(QStringLiteral("old runtime restored"));
    };
    if (!dir.rename(QStringLiteral("runtime_staging"), QStringLiteral("runtime"))) {
        log(QStringLiteral("cannot move staging into place"));
        rollBack();
        startRestored(runtime, log);
        return 1;
    }
    log(QStringLiteral("runtime replaced"));

    // The previous version stays in runtime_old until the new one has shown
    // its window; a new client that ends or hangs before that is replaced by it.
    const QString marker = base + QStringLiteral("/update_start.marker");
    // A marker left by an earlier run would count as a start at once.
    QFile::remove(marker);
    const std::optional<qint64> started =
        startProgram(runtime, log, {{QString::fromLatin1(UpdateStart::kMarkerVariable), QDir::toNativeSeparators(marker)}});
    const StartOutcome outcome = started ? waitForStart(*started, marker) : StartOutcome::Exited;
    QFile::remove(marker);
    if (outcome != StartOutcome::Started) {
        if (outcome == StartOutcome::TimedOut) {
            log(QStringLiteral("the new version did not confirm its start in time; stopping it"));
            // TimedOut comes only from waitForStart, so started holds a pid here. The process is
            // stopped before rollBack renames the folder it runs from.
            terminateProcess(*started);
        } else {
            log(QStringLiteral("the new version ended before its window was shown"));
        }
        // The new runtime stays where it is, since nothing can take its place.
        if (!hadRuntime) {
            log(QStringLiteral("no previous version to restore"));
            return 1;
        }
        rollBack();
        startRestored(runtime, log);
        return 1;
    }
    log(QStringLiteral("the new version started"));
    // A failure here does not undo the update: the exit code stays 0, and the next run tries to
    // clear the folder before its own renames.
    if (hadRuntime && !QDir(old).removeRecursively())
        log(QStringLiteral("cannot delete ") + old);
    log(QStringLiteral("done"));
    return 0;
}
