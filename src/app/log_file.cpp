#include "app/log_file.h"

#include "data/prefs/secret_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fileno _fileno
#define close _close
#define fdopen _fdopen
#ifndef STDERR_FILENO
#define STDERR_FILENO 2
#endif
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace LogFile {
namespace {
QMutex g_mutex;
QStringList g_waiting;
FILE *g_log = nullptr; // the log file once open
FILE *g_console = stderr; // the user's terminal (a copy of the original stderr once redirected)
constexpr qsizetype kMaxWaiting = 2000;
QStringList g_secrets;

// Called with g_mutex held.
QString masked(const QString &line)
{
    return g_secrets.isEmpty() ? line : maskSecretsIn(line, g_secrets);
}

// The log holds addresses and account details: for the user only.
FILE *openForUser(const QString &path)
{
#ifdef Q_OS_WIN
    return std::fopen(QFile::encodeName(path).constData(), "a");
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    ::fchmod(fd, 0600);
    FILE *file = ::fdopen(fd, "a");
    if (!file)
        ::close(fd);
    return file;
#endif
}

QString stamped(QtMsgType type, const QString &message)
{
    const char *level = type == QtWarningMsg ? " warning"
        : type == QtCriticalMsg              ? " critical"
        : type == QtFatalMsg                 ? " fatal"
                                             : "";
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1String(level) + QLatin1Char(' ')
        + message;
}

void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    const QString line = masked(stamped(type, message));
    if (g_log) {
        std::fprintf(g_log, "%s\n", qPrintable(line));
        std::fflush(g_log);
    } else if (g_waiting.size() < kMaxWaiting) {
        g_waiting.append(line);
    }
    if (type == QtFatalMsg) {
        std::fprintf(g_console, "%s\n", qPrintable(masked(message)));
        std::fflush(g_console);
    }
}
} // namespace

void install()
{
    qInstallMessageHandler(handler);
}

bool openIn(const QString &dataDir)
{
    {
        // Once per run: a start-up tried again must not rotate its own log away.
        QMutexLocker lock(&g_mutex);
        if (g_log)
            return true;
    }
    const QDir dir(dataDir);
    const QString path = dir.filePath(QStringLiteral("vyx.log"));
    const QString previous = dir.filePath(QStringLiteral("vyx.previous.log"));
    QFile::remove(previous);
    QFile::rename(path, previous);
    QFile::setPermissions(previous, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    FILE *file = openForUser(path);
    QMutexLocker lock(&g_mutex);
    if (!file) {
        // No log file: what waited goes to the console after all.
        for (const QString &line : std::as_const(g_waiting))
            std::fprintf(g_console, "%s\n", qPrintable(line));
        g_waiting.clear();
        qInstallMessageHandler(nullptr);
        return false;
    }
    g_log = file;
    for (const QString &line : std::as_const(g_waiting))
        std::fprintf(g_log, "%s\n", qPrintable(line));
    g_waiting.clear();
    std::fflush(g_log);
    // The browser's helper processes and the graphics stack write to
    // standard error directly: point it at the log, keep the terminal for us.
    std::fflush(stderr);
    const int terminal = ::dup(STDERR_FILENO);
    if (terminal >= 0) {
        if (FILE *console = ::fdopen(terminal, "w"))
            g_console = console;
        else
            ::close(terminal);
        ::dup2(::fileno(g_log), STDERR_FILENO);
    }
    std::fprintf(g_console, "VYX: details are logged to %s\n", qPrintable(QDir::toNativeSeparators(path)));
    std::fflush(g_console);
    return true;
}

void setSecrets(const QStringList &secrets)
{
    QMutexLocker lock(&g_mutex);
    g_secrets.clear();
    for (const QString &s : secrets)
        if (!s.trimmed().isEmpty())
            g_secrets.append(s.trimmed());
}

void console(const QString &text)
{
    QMutexLocker lock(&g_mutex);
    const QString line = masked(text);
    if (!g_log) {
        // No log file (start-up failed before it): the details belong here.
        for (const QString &waiting : std::as_const(g_waiting))
            std::fprintf(g_console, "%s\n", qPrintable(waiting));
        g_waiting.clear();
    }
    std::fprintf(g_console, "%s\n", qPrintable(line));
    std::fflush(g_console);
    if (g_log) {
        std::fprintf(g_log, "%s\n", qPrintable(stamped(QtInfoMsg, line)));
        std::fflush(g_log);
    }
}
} // namespace LogFile
