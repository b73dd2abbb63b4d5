/*
 * Answers live TV requests from public members that the caller fills, so a test or the command
 * line decides what each request finds. fromFiles builds such a backend from JSON files and a
 * settings file. loadUser and loadPlayerInfo then copy the loadable records over the current ones,
 * which user(), premium() and playerInfo() read. Of the requests, fullChannel alone can suspend,
 * when a delay is set for its channel.
 */
#include "testing/fixed_live_tv_backend.h"

#include "data/prefs/preferences.h"
#include "data/api/tv_epg.h"

#include "data/prefs/secret_store.h"

#include <QCoroTimer>
#include <QFile>
#include <stdexcept>
#include <QTimer>

FixedLiveTvBackend::FixedLiveTvBackend(std::unique_ptr<Preferences> preferences) : m_preferences(std::move(preferences)) { }

FixedLiveTvBackend::~FixedLiveTvBackend() = default;

Json FixedLiveTvBackend::readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    std::optional<Json> json = parseJson(file.readAll());
    if (!json)
        throw std::runtime_error(QStringLiteral("%1 is not valid JSON").arg(path).toStdString());
    return *json;
}

QCoro::Task<std::shared_ptr<FixedLiveTvBackend>>
FixedLiveTvBackend::fromFiles(QString settingsFile, std::optional<QString> playerInfoFile, std::optional<QString> userFile,
                              std::optional<QString> userKey, std::optional<QString> tvToken)
{
    // Read everything first: a bad file stops before any settings are written.
    std::optional<PlayerInfo> info;
    if (playerInfoFile) {
        const Json json = readJsonFile(*playerInfoFile);
        info = PlayerInfo::fromJson(lenient::_map(json));
    }
    std::optional<UserDto> user;
    if (userFile) {
        const Json json = readJsonFile(*userFile);
        // A missing key becomes an empty string for the record, while further down it leaves the
        // preferences untouched.
        user = UserDto::fromJson(lenient::_map(json), userKey.value_or(QString()));
    }
    std::unique_ptr<SecretStore> secrets = std::make_unique<MemorySecretStore>();
    std::unique_ptr<Preferences> preferences = co_await Preferences::open(settingsFile, std::move(secrets));
    if (userKey)
        preferences->setUserKey(*userKey);
    if (tvToken)
        preferences->setTvToken(*tvToken);
    auto backend = std::make_shared<FixedLiveTvBackend>(std::move(preferences));
    backend->playerInfoRecord = info;
    backend->userRecord = user;
    co_return backend;
}

QCoro::Task<void> FixedLiveTvBackend::loadUser()
{
    // Counted even when nothing is loadable, so a caller can tell that the load was asked for.
    ++loadUserCalls;
    if (loadableUser)
        userRecord = loadableUser;
    co_return;
}

QCoro::Task<void> FixedLiveTvBackend::loadPlayerInfo()
{
    ++loadPlayerInfoCalls;
    if (loadablePlayerInfo)
        playerInfoRecord = loadablePlayerInfo;
    co_return;
}

QCoro::Task<std::optional<QList<TvChannelCategory>>> FixedLiveTvBackend::categories()
{
    // A member named in co_return is moved out by GCC 12: a second call would find none.
    std::optional<QList<TvChannelCategory>> list = categoryList;
    co_return list;
}

QCoro::Task<std::optional<QList<TvChannel>>> FixedLiveTvBackend::channels(qint64 categoryId)
{
    // An unknown category gives none, whereas a known one without channels gives an empty list.
    if (!channelsByCategory.contains(categoryId))
        co_return std::nullopt;
    co_return channelsByCategory.value(categoryId);
}

QCoro::Task<std::optional<TvChannel>> FixedLiveTvBackend::fullChannel(qint64 categoryId, qint64 channelId)
{
    ++fullChannelCalls;
    std::optional<TvChannel> found;
    if (fullChannels.contains(channelId)) {
        found = fullChannels.value(channelId);
    } else {
        // value() yields an empty list for an unknown category, so the answer is then none. If an
        // id occurs twice, the last one wins, as the loop runs to the end.
        for (const TvChannel &c : channelsByCategory.value(categoryId))
            if (c.id == channelId)
                found = c;
    }
    const int delay = fullChannelDelayMs.value(channelId);
    if (delay > 0) {
        // The answer is taken above: a held-back answer is the one of the moment it was asked for.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        // The answer needs a running event loop to arrive. Calls can overtake each other: one held
        // for 50 ms ends after a later one held for 10 ms.
        co_await timer;
    }
    co_return found;
}

QCoro::Task<TvChannel> FixedLiveTvBackend::mergeBest(TvChannel channel)
{
    co_return TvEpg::_normalizeGuide(channel);
}
