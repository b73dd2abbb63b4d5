#pragma once

#include "data/api/failure.h"
#include "data/dto/player_info.h"
#include "data/dto/tv_channel.h"
#include "data/dto/tv_channel_category.h"
#include "data/dto/user_dto.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class Preferences;

/// What the live TV screens need of the rest of the application: the
/// settings, the account and configuration, the channel requests and the
/// guide merge. The application's one forwards to the repository and the
/// application state; the command line and tests give fixed data.
class LiveTvBackend {
public:
    virtual ~LiveTvBackend() = default;

    virtual Preferences &preferences() = 0;
    virtual const UserDto *user() const = 0;
    virtual const PlayerInfo *playerInfo() const = 0;
    virtual bool premium() const = 0;
    virtual QCoro::Task<void> loadUser() = 0;
    virtual QCoro::Task<void> loadPlayerInfo() = 0;

    /// None on failure.
    virtual QCoro::Task<std::optional<QList<TvChannelCategory>>> categories() = 0;
    virtual QCoro::Task<std::optional<QList<TvChannel>>> channels(qint64 categoryId) = 0;
    /// Why the last categories() or channels() gave none; none when unknown.
    virtual std::optional<Failure> lastFailure() const { return std::nullopt; }
    virtual QCoro::Task<std::optional<TvChannel>> fullChannel(qint64 categoryId, qint64 channelId) = 0;
    /// The channel with the best guide; never fails.
    virtual QCoro::Task<TvChannel> mergeBest(TvChannel channel) = 0;
};
