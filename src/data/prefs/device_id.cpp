#include "data/prefs/device_id.h"

#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QUuid>
#include <optional>

Q_LOGGING_CATEGORY(lcDeviceId, "vyx.deviceid")

namespace {
std::optional<QString> &cachedId()
{
    static std::optional<QString> id;
    return id;
}
std::optional<QString> &cachedName()
{
    static std::optional<QString> name;
    return name;
}
} // namespace

QString DeviceId::vyxDir()
{
    QString home = qEnvironmentVariable("USERPROFILE");
    // The order is USERPROFILE, then HOME, then the temporary directory, so there is a base path
    // even with neither variable set.
    if (home.isEmpty())
        home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::tempPath();
    const QString dir = QDir(home).filePath(QStringLiteral(".vyx"));
    QDir().mkpath(dir);
    return dir;
}

QString DeviceId::getId()
{
    if (auto &c = cachedId())
        return *c;
    const QString path = QDir(vyxDir()).filePath(QStringLiteral("device_id.txt"));
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(in.readAll()).trimmed();
        if (!text.isEmpty()) {
            cachedId() = text;
            return text;
        }
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const auto failed = AtomicFile::write(path, id.toUtf8()))
        qCWarning(lcDeviceId).noquote() << "DeviceId: cannot write " + failed->detail;
    cachedId() = id;
    return id;
}

QString DeviceId::getName()
{
    if (auto &c = cachedName())
        return *c;
#ifdef Q_OS_WIN
    const QString system = QStringLiteral("windows");
#else
    const QString system = QSysInfo::kernelType().toLower();
#endif
    QString host = QHostInfo::localHostName();
    if (host.isEmpty())
        host = QStringLiteral("unknown");
    cachedName() = system + QLatin1Char(' ') + host;
    return *cachedName();
}

void DeviceId::resetForTests()
{
    cachedId().reset();
    cachedName().reset();
}
