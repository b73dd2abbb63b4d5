/*
 * Supplies the file names, folders and format checks of the self-update that differ between
 * Windows and other systems; the choice is made at compile time, and the base folder also depends
 * on the environment.
 */
#include "data/update/update_platform.h"

#include "core/app_paths.h"
#include "core/state_error.h"

#include <QDir>
#include <QFileInfo>

QString UpdatePlatform::programFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("vyx.exe");
#else
    return QStringLiteral("vyx");
#endif
}

QString UpdatePlatform::helperFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("VYXApplyUpdate.exe");
#else
    return QStringLiteral("VYXApplyUpdate");
#endif
}

QString UpdatePlatform::baseFolder()
{
    // A set LOCALAPPDATA wins on every platform: "/tmp/a" gives "/tmp/a/VYX".
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        return QDir::cleanPath(QFileInfo(local).absoluteFilePath() + QStringLiteral("/VYX"));
#ifdef Q_OS_WIN
    throw StateError(QStringLiteral("LOCALAPPDATA is not set"));
#else
    // Windows always has LOCALAPPDATA; elsewhere the data directory plays its part.
    return AppPaths::root();
#endif
}

QString UpdatePlatform::runtimeFolder(const QString &base)
{
    return base + QStringLiteral("/runtime");
}

// UpdateHelper::run spells out this name and that of the runtime folder itself, so a change here
// has to be made there too.
QString UpdatePlatform::stagingFolder(const QString &base)
{
    return base + QStringLiteral("/runtime_staging");
}

QByteArray UpdatePlatform::installerMagic()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("MZ");
#else
    // Split in two because a hex escape takes in every hex digit that follows, and the E would
    // become part of the number.
    return QByteArrayLiteral("\x7f"
                             "ELF");
#endif
}

QString UpdatePlatform::installerFormatError()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Получен неверный формат установщика Windows");
#else
    return QStringLiteral("Получен неверный формат установщика Linux");
#endif
}

bool UpdatePlatform::selfUpdateAllowed(const QString &programFolder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(programFolder);
    return true;
#else
    const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    // The slash in the prefix keeps a sibling such as /usrdata from matching, while /usr/local/vyx
    // is refused.
    if (folder == QLatin1String("/usr") || folder.startsWith(QLatin1String("/usr/")))
        return false;
    return QFileInfo(folder).isWritable();
#endif
}
