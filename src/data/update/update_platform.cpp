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

QString UpdatePlatform::stagingFolder(const QString &base)
{
    return base + QStringLiteral("/runtime_staging");
}
