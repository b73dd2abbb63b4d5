#pragma once

#include "state/livetv/live_tv_backend.h"

#include <QPointer>
#include <memory>

class AppViewModel;
class MainRepository;

/// The live TV backend of the running application: the repository, the
/// application state and the settings, all of which outlive the screens.
class AppLiveTvBackend : public LiveTvBackend {
public:
    AppLiveTvBackend(MainRepository *repository, AppViewModel *appViewModel, Preferences *preferences);
    /// The backend over the shared objects a screen was given; none while
    /// one of them is missing.
    static std::shared_ptr<AppLiveTvBackend> fromShared(MainRepository *repository, AppViewModel *appViewModel,
                                                        Preferences *preferences);

    Preferences &preferences() override;
    const UserDto *user() const override;
    const PlayerInfo *playerInfo() const override;
    bool premium() const override;
    QCoro::Task<void> loadUser() override;
    QCoro::Task<void> loadPlayerInfo() override;
    QCoro::Task<std::optional<QList<TvChannelCategory>>> categories() override;
    QCoro::Task<std::optional<QList<TvChannel>>> channels(qint64 categoryId) override;
    std::optional<Failure> lastFailure() const override { return m_lastFailure; }
    QCoro::Task<std::optional<TvChannel>> fullChannel(qint64 categoryId, qint64 channelId) override;
    QCoro::Task<TvChannel> mergeBest(TvChannel channel) override;

private:
    QPointer<MainRepository> m_repository;
    QPointer<AppViewModel> m_appViewModel;
    QPointer<Preferences> m_preferences;
    std::optional<Failure> m_lastFailure;
};
