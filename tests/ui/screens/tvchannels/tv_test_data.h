#pragma once

#include "await_task.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "testing/fixed_live_tv_backend.h"

#include <QTemporaryDir>
#include <memory>

// Small channel records and a backend over them with settings in a temporary folder.
namespace tvtest {

inline TvProgram program(const QString &title, const QDateTime &start, const QDateTime &stop,
                         std::optional<QString> jumpto = std::nullopt)
{
    // Qt::ISODate drops milliseconds, so a start at 12:00:00.500 is stored as 12:00:00.
    return TvProgram{title, start.toString(Qt::ISODate), stop.toString(Qt::ISODate), std::move(jumpto)};
}

inline TvChannel channel(qint64 id, const QString &name, bool timeshift = true, const QString &online = QStringLiteral("true"))
{
    TvChannel c;
    c.id = id;
    c.name = name;
    c.url = QStringLiteral("https://{server}/play/%1/{tv_token}/{user_token}/video.m3u8").arg(id);
    c.online = online;
    c.timeshift = timeshift;
    return c;
}

inline PlayerInfo playerInfo(bool withServer = true)
{
    PlayerInfo info;
    if (withServer)
        info.servers << TvServer{35, QStringLiteral("Москва"), QStringLiteral("tv.example")};
    return info;
}

inline UserDto user(std::optional<QString> tvToken = QStringLiteral("tvtok"))
{
    UserDto u;
    u.id = 7;
    u.group = 1;
    u.userKey = QStringLiteral("ukey");
    u.tvToken = std::move(tvToken);
    return u;
}

inline std::shared_ptr<FixedLiveTvBackend> backend(const QTemporaryDir &dir, bool signedIn = true)
{
    auto prefs =
        awaitTask(Preferences::open(dir.filePath(QStringLiteral("settings.json")), std::make_unique<MemorySecretStore>()));
    if (signedIn)
        prefs->setUserKey(QStringLiteral("ukey"));
    auto b = std::make_shared<FixedLiveTvBackend>(std::move(prefs));
    b->userRecord = user();
    b->playerInfoRecord = playerInfo();
    return b;
}

} // namespace tvtest
