/*
 * Forwards the live TV screens' requests to the repository and the application state, and turns
 * request results into optionals. The repository, state and settings belong to others and are held
 * through guarded pointers. Each coroutine that uses one copies it into its own frame and tests it
 * before the call. Categories and channels record their outcome in one shared failure slot, so the
 * reason has to be read before the next of these requests finishes.
 */
#include "state/livetv/app_live_tv_backend.h"

#include "data/repository/main_repository.h"
#include "data/api/tv_epg.h"
#include "data/prefs/preferences.h"
#include "state/app_view_model.h"

AppLiveTvBackend::AppLiveTvBackend(MainRepository *repository, AppViewModel *appViewModel, Preferences *preferences)
    : m_repository(repository), m_appViewModel(appViewModel), m_preferences(preferences)
{ }

std::shared_ptr<AppLiveTvBackend> AppLiveTvBackend::fromShared(MainRepository *repository, AppViewModel *appViewModel,
                                                               Preferences *preferences)
{
    // preferences() hands out a reference and so needs a live object; a set with a gap gives null
    // instead of a backend.
    if (!repository || !appViewModel || !preferences)
        return nullptr;
    return std::make_shared<AppLiveTvBackend>(repository, appViewModel, preferences);
}

Preferences &AppLiveTvBackend::preferences()
{
    return *m_preferences;
}

const UserDto *AppLiveTvBackend::user() const
{
    // No copy is made: the address is that of the object the view model holds, so ask again after
    // a reload instead of keeping it.
    return m_appViewModel && m_appViewModel->user() ? &*m_appViewModel->user() : nullptr;
}

const PlayerInfo *AppLiveTvBackend::playerInfo() const
{
    return m_appViewModel && m_appViewModel->playerInfo() ? &*m_appViewModel->playerInfo() : nullptr;
}

bool AppLiveTvBackend::premium() const
{
    return m_appViewModel && m_appViewModel->isPremiumUser();
}

// The callees are long-lived; each step only touches them through guarded pointers.
QCoro::Task<void> AppLiveTvBackend::loadUser()
{
    QPointer<AppViewModel> state = m_appViewModel;
    const std::optional<QString> storedKey; // the stored key
    if (state)
        co_await state->loadUser(storedKey);
}

QCoro::Task<void> AppLiveTvBackend::loadPlayerInfo()
{
    QPointer<AppViewModel> state = m_appViewModel;
    if (state)
        co_await state->loadPlayerInfo();
}

QCoro::Task<std::optional<QList<TvChannelCategory>>> AppLiveTvBackend::categories()
{
    QPointer<MainRepository> repository = m_repository;
    if (!repository)
        co_return std::nullopt;
    const Result<QList<TvChannelCategory>> categories = co_await repository->fetchTvChannelCategories();
    // A success clears the slot. This line runs after the await and writes through this, so the
    // backend must outlive the request; the coroutines in LiveTvOpening hold a shared_ptr to it.
    m_lastFailure = categories ? std::nullopt : std::optional<Failure>(categories.failure());
    co_return categories.toOptional();
}

QCoro::Task<std::optional<QList<TvChannel>>> AppLiveTvBackend::channels(qint64 categoryId)
{
    QPointer<MainRepository> repository = m_repository;
    if (!repository)
        co_return std::nullopt;
    const Result<QList<TvChannel>> channels = co_await repository->fetchTvChannels(categoryId);
    m_lastFailure = channels ? std::nullopt : std::optional<Failure>(channels.failure());
    co_return channels.toOptional();
}

QCoro::Task<std::optional<TvChannel>> AppLiveTvBackend::fullChannel(qint64 categoryId, qint64 channelId)
{
    QPointer<MainRepository> repository = m_repository;
    if (!repository)
        co_return std::nullopt;
    // A failure here comes back only as an empty optional; lastFailure() keeps what categories()
    // or channels() left.
    co_return co_await repository->getFullTvChannel(categoryId, channelId);
}

QCoro::Task<TvChannel> AppLiveTvBackend::mergeBest(TvChannel channel)
{
    co_return co_await TvEpg::mergeBest(std::move(channel));
}
