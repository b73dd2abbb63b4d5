#include "core/app_paths.h"

#include "core/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <optional>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAppPaths, "vyx.apppaths")

namespace {

std::optional<QString> &resolved()
{
    static std::optional<QString> dir;
    return dir;
}

QString roamingFolder(const QString &applicationSupportDirectory)
{
    // The support directory is <roaming>/<company>/<product>.
    return QDir::cleanPath(applicationSupportDirectory + QStringLiteral("/../.."));
}

void ensureDir(const QString &path)
{
    // A plain file of this name is not a directory, so it goes on to mkpath(), which fails, and
    // the caller gets the exception.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw std::runtime_error(QStringLiteral("cannot create directory %1").arg(path).toStdString());
}

} // namespace

void AppPaths::applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("vyx"));
    QCoreApplication::setApplicationName(QStringLiteral("vyx-desktop"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(AppVersion::kVersion));
}

QString AppPaths::applicationSupportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppPaths::settingsFileName()
{
    return QStringLiteral("vyx_settings.json");
}

QString AppPaths::root()
{
    if (auto &r = resolved())
        return *r;
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = applicationSupportDirectory();
    const QString dir = QDir::cleanPath(base + QStringLiteral("/VYX"));
    ensureDir(dir);
    // The log, the database and the browser's cookies live here: for the user only.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    migrateLegacyIfNeeded(dir);
    resolved() = dir;
    return dir;
}

QString AppPaths::databaseFile()
{
    return root() + QStringLiteral("/storage105_6");
}

QString AppPaths::webviewUserData()
{
    const QString dir = root() + QStringLiteral("/webview");
    ensureDir(dir);
    return dir;
}

QString AppPaths::downloadsRegistryFile()
{
    return root() + QStringLiteral("/downloads.json");
}

void AppPaths::migrateLegacyIfNeeded(const QString &dataDir)
{
    try {
        const QString support = applicationSupportDirectory();
        QString legacy = QDir::cleanPath(support + QStringLiteral("/VYX"));
        if (!QFileInfo(legacy).exists())
            legacy = QDir::cleanPath(roamingFolder(support) + QStringLiteral("/com.vyx/vyx/VYX"));
        if (!QFileInfo(legacy).isDir())
            return;
        // Without LOCALAPPDATA the data directory is itself the first legacy candidate, and there
        // is nothing to copy.
        if (QFileInfo(legacy).canonicalFilePath() == QFileInfo(dataDir).canonicalFilePath())
            return;
        for (const char *name : {"storage105_6", "storage105_6-wal", "storage105_6-shm"}) {
            const QString from = legacy + QLatin1Char('/') + QLatin1String(name);
            const QString to = dataDir + QLatin1Char('/') + QLatin1String(name);
            // A file already in the data directory is never overwritten; the legacy originals stay
            // where they are.
            if (!QFileInfo::exists(from) || QFileInfo::exists(to))
                continue;
            if (!QFile::copy(from, to))
                throw std::runtime_error(QStringLiteral("cannot copy %1 to %2").arg(from, to).toStdString());
            qCWarning(lcAppPaths).noquote() << QStringLiteral("AppPaths: migrated %1 → %2").arg(QLatin1String(name), to);
        }
    } catch (const std::exception &e) {
        // A failed copy does not stop root(), which still returns the directory.
        qCWarning(lcAppPaths).noquote() << "AppPaths: legacy migrate skipped: " + QString::fromUtf8(e.what());
    }
}

void AppPaths::migrateWindowsPreferences(const QString &applicationSupportDirectory)
{
    const QString name = settingsFileName();
    const QString target = QDir(applicationSupportDirectory).filePath(name);
    if (QFileInfo::exists(target))
        return;
    const QString legacy = roamingFolder(applicationSupportDirectory) + QStringLiteral("/com.vyx/vyx/") + name;
    if (!QFileInfo::exists(legacy))
        return;
    // QFile::copy() does not create missing folders.
    ensureDir(applicationSupportDirectory);
    if (!QFile::copy(legacy, target))
        throw std::runtime_error(QStringLiteral("cannot copy settings %1 to %2").arg(legacy, target).toStdString());
}

void AppPaths::resetForTests()
{
    // Files on disk stay; the next root() call reads the environment again.
    resolved().reset();
}
