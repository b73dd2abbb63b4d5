#pragma once

#include "state/livetv/live_tv_backend.h"

#include <QHash>
#include <memory>

/// A live TV backend over data in memory: the command line reads it from
/// files, tests fill it in. The guide merge only trims the channel's own
/// guide (no secondary guide service). Answers may be held back for a while
/// to show what happens when they arrive late.
class FixedLiveTvBackend : public LiveTvBackend {
public:
    explicit FixedLiveTvBackend(std::unique_ptr<Preferences> preferences);
    /// Settings in a file of their own (secrets in memory), the account and
    /// configuration from JSON files where given. Throws std::runtime_error
    /// naming the file that cannot be read.
    static QCoro::Task<std::shared_ptr<FixedLiveTvBackend>> fromFiles(QString settingsFile, std::optional<QString> playerInfoFile,
                                                                      std::optional<QString> userFile,
                                                                      std::optional<QString> userKey,
                                                                      std::optional<QString> tvToken);
    /// The JSON of a file; throws std::runtime_error when it is unreadable or not JSON.
    static Json readJsonFile(const QString &path);
    ~FixedLiveTvBackend() override;

    std::optional<UserDto> userRecord;
    std::optional<PlayerInfo> playerInfoRecord;
    /// What loadUser and loadPlayerInfo find (none keeps the current value).
    std::optional<UserDto> loadableUser;
    std::optional<PlayerInfo> loadablePlayerInfo;
    std::optional<QList<TvChannelCategory>> categoryList;
    QHash<qint64, QList<TvChannel>> channelsByCategory;
    /// Full records by channel id; a channel of a list stands in when missing.
    QHash<qint64, TvChannel> fullChannels;
    /// Milliseconds before the full record of that channel arrives.
    QHash<qint64, int> fullChannelDelayMs;
    int loadUserCalls = 0;
    int loadPlayerInfoCalls = 0;
    int fullChannelCalls = 0;

    Preferences &preferences() override { return *m_preferences; }
    const UserDto *user() const override { return userRecord ? &*userRecord : nullptr; }
    const PlayerInfo *playerInfo() const override { return playerInfoRecord ? &*playerInfoRecord : nullptr; }
    bool premium() const override { return userRecord && userRecord->isPremium(); }
    QCoro::Task<void> loadUser() override;
    QCoro::Task<void> loadPlayerInfo() override;
    QCoro::Task<std::optional<QList<TvChannelCategory>>> categories() override;
    QCoro::Task<std::optional<QList<TvChannel>>> channels(qint64 categoryId) override;
    QCoro::Task<std::optional<TvChannel>> fullChannel(qint64 categoryId, qint64 channelId) override;
    QCoro::Task<TvChannel> mergeBest(TvChannel channel) override;

private:
    std::unique_ptr<Preferences> m_preferences;
};
