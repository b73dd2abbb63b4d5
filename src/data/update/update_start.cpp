#include "data/update/update_start.h"

#include "core/version.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSaveFile>
#include <utility>

Q_LOGGING_CATEGORY(lcUpdateStart, "vyx.update.start")

namespace {

struct State {
    QString markerPath;
    bool restored = false;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void UpdateStart::takeFromEnvironment()
{
    State &s = state();
    s.markerPath = qEnvironmentVariable(kMarkerVariable);
    s.restored = !qEnvironmentVariable(kRestoredVariable).isEmpty();
    qunsetenv(kMarkerVariable);
    qunsetenv(kRestoredVariable);
}

void UpdateStart::confirmStarted()
{
    State &s = state();
    if (s.markerPath.isEmpty())
        return;
    const QString path = std::exchange(s.markerPath, QString());
    QSaveFile file(path);
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(pid) != pid.size() || !file.flush() || !file.commit())
        qCWarning(lcUpdateStart).noquote() << QStringLiteral("UpdateStart: cannot write %1: %2").arg(path, file.errorString());
    else
        qCInfo(lcUpdateStart).noquote() << "UpdateStart: start confirmed to the update helper";
}

bool UpdateStart::restored()
{
    return state().restored;
}

std::optional<QString> UpdateStart::restoredNotice()
{
    if (!restored())
        return std::nullopt;
    return QStringLiteral("Обновление не запустилось — возвращена версия %1").arg(QString::fromLatin1(AppVersion::kVersion));
}
