#pragma once

#include "core/http_error.h"
#include "data/api/main_api.h"
#include "data/api/result.h"
#include "data/api/network_manager.h"
#include "data/db/app_database.h"
#include "data/prefs/preferences.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <set>
#include <type_traits>

Q_DECLARE_LOGGING_CATEGORY(lcMainRepository)

/// The value type T of a QCoro::Task<T>.
template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

/// The data facade of the screens: the two service clients, the local
/// database and the settings. Service failures become none, or a Failure
/// where a screen tells the user why; nothing throws out of a service
/// operation. A user key the service rejects (401) is cleared and the
/// request retried once.
///
/// Service operations are coroutines; database operations run at once and
/// throw DatabaseError as AppDatabase does. Feeds are owned by the caller.
class MainRepository : public QObject {
    Q_OBJECT
public:
    using SeasonAndEpisode = std::optional<std::pair<QString, QString>>;

    /// database and preferences live for the whole run; the repository
    /// creates its own MainApi and NetworkManager.
    MainRepository(AppDatabase &database, Preferences &preferences, QObject *parent = nullptr);

    Preferences &preferences() { return *m_preferences; }
    AppDatabase &database() { return *m_database; }
    MainApi &api() { return *m_api; }
    NetworkManager &networkManager() { return *m_networkManager; }

    /// Runs request (a callable returning QCoro::Task<T>); on a 401 clears
    /// "userKey2" and runs it once more, now without account headers. None
    /// for any other failure, or when the retry fails.
    template <typename F>
    auto processRequest(F request) -> QCoro::Task<std::optional<typename TaskValue<std::invoke_result_t<F &>>::type>>;
    /// processRequest that keeps the reason of a failure.
    template <typename F>
    auto processResult(F request) -> QCoro::Task<Result<typename TaskValue<std::invoke_result_t<F &>>::type>>;

    // Catalogue pages; each page arrives on moviesFlow. One request per
    // category at a time: a call while the category loads does nothing.
    QCoro::Task<void> request(Category category, ContentFilters filters);
    /// Does nothing when the category has no known next page.
    QCoro::Task<void> requestNextPage(Category category, ContentFilters filters);
    bool isLoading(Category category) const { return m_loading.count(category) > 0; }
    /// The "next_page" of the category's last loaded page (none when unknown or none).
    std::optional<QString> nextPage(Category category) const;

    /// From the service; the cached copy when the service gives none.
    QCoro::Task<std::optional<MovieDto>> getFullMovie(QString id);
    /// From the service only, with the reason when it gives none.
    QCoro::Task<Result<MovieDto>> fetchFullMovie(QString id);
    /// The copy in the local cache; none when there is none or the database fails.
    std::optional<MovieDto> cachedMovie(const QString &id);
    /// The film with fresh player addresses and torrents where they could be loaded.
    QCoro::Task<MovieDto> reloadPlayerUrls(std::optional<QString> apiCcdn, MovieDto movie, std::optional<QString> mainDomain);
    QCoro::Task<std::optional<QList<TorrentUrl>>> getTorrentUrls(QString id, std::optional<QString> mainDomain);
    // One value each; nothing is cached, every call asks the service.
    QCoro::Task<std::optional<PlayerInfo>> getPlayerInfo();
    QCoro::Task<std::optional<UpdateCheckResult>> checkUpdate();
    QCoro::Task<std::optional<CastFullDto>> getCast(qint64 id);
    /// Not guarded: a 401 does not clear the key. Failures are logged and give none.
    QCoro::Task<std::optional<TvChannel>> getFullTvChannel(qint64 categoryId, qint64 channelId);
    /// Records a viewing of the cached film with that collapse id; nothing when none is cached.
    void markAsWatchedByCollapseId(const QString &collapseId, const SeasonAndEpisode &seasonAndEpisode);

    QCoro::Task<std::optional<CollectionsRoot>> getCollections();
    QCoro::Task<std::optional<CollectionItems>> getCollection(qint64 id);
    QCoro::Task<std::optional<RegistrationInfo>> getRegistrationInfo();
    QCoro::Task<std::optional<QList<TvChannelCategory>>> getTvChannelCategories();
    QCoro::Task<std::optional<QList<TvChannel>>> getTvChannels(qint64 categoryId);
    QCoro::Task<Result<QList<TvChannelCategory>>> fetchTvChannelCategories();
    QCoro::Task<Result<QList<TvChannel>>> fetchTvChannels(qint64 categoryId);
    QCoro::Task<std::optional<MovieRatingResponse>> rateMovie(QString id, qint64 rating);

    // Local data.
    void cacheMovie(const MovieDto &movie) { m_database->upsertMovie(movie); }
    std::unique_ptr<TypedFeed<MovieDto>> getWatched() { return m_database->watchWatched(); }
    std::unique_ptr<TypedFeed<WatchedPart>> getWatchedParts(const QString &movieId)
    {
        return m_database->watchWatchedParts(movieId);
    }
    void markAsWatched(const QString &movieId, const SeasonAndEpisode &seasonAndEpisode)
    {
        m_database->markAsWatched(movieId, seasonAndEpisode);
    }
    void clearWatched() { m_database->clearAllWatched(); }
    std::unique_ptr<TypedFeed<FavoriteDto>> flowListFavorite() { return m_database->watchFavorites(); }
    void insertFavorite(const FavoriteDto &favorite) { m_database->insertFavorite(favorite); }
    void removeFavoriteById(const QString &id) { m_database->removeFavoriteById(id); }
    std::optional<FavoriteDto> getFavoriteById(const QString &id) { return m_database->getFavoriteById(id); }
    void clearFavorites() { m_database->clearFavorites(); }
    std::unique_ptr<TypedFeed<NotificationDto>> flowListNotification() { return m_database->watchNotifications(); }
    void insertNotification(const NotificationDto &n) { m_database->insertNotification(n); }
    void removeNotificationById(const QString &id) { m_database->removeNotificationById(id); }
    std::optional<NotificationDto> getNotificationById(const QString &id) { return m_database->getNotificationById(id); }
    QList<NotificationDto> getListNotificationLocal() { return m_database->getListNotification(); }
    void insertListNotification(const QList<NotificationDto> &list) { m_database->insertListNotification(list); }
    std::unique_ptr<TypedFeed<PlaylistItem>> flowPlaylist() { return m_database->watchPlaylist(); }
    std::unique_ptr<TypedFeed<PlaylistItemWithData>> flowPlaylistWithData() { return m_database->watchPlaylistWithData(); }
    void removeFromPlaylistById(qint64 id) { m_database->deletePlaylistById(id); }
    void clearPlaylist() { m_database->clearPlaylist(); }
    /// Stores a watch link (address, season, episode, voice) of a cached film
    /// in the playlist unless it is there already; true when it was added.
    bool addToPlaylist(const PlaylistItem &item) { return m_database->insertPlaylistItemIfMissing(item); }
    void addSearchHistory(const QString &query) { m_database->upsertHistory(HistoryDto{std::nullopt, query}); }
    std::unique_ptr<TypedFeed<HistoryDto>> getSearchHistory() { return m_database->watchRecentHistory(); }
    void clearSearchHistory() { m_database->clearHistory(); }

signals:
    /// Every loaded catalogue page: its category and items, or none when loading failed.
    void moviesFlow(Category category, const std::optional<QList<MovieDto>> &items);
    /// Why a page of the category failed; comes just before its moviesFlow without films.
    void moviesFailed(Category category, const Failure &failure);

private:
    QCoro::Task<void> _loadMovies(Category category, std::function<QCoro::Task<MoviesPage>()> pageRequest);
    QCoro::Task<std::optional<MoviePlayerUrls>> _getPlayerUrls(std::optional<QString> apiCcdn, std::optional<QString> collapseId);
    void logRequestFailure(const QString &what);

    QPointer<Preferences> m_preferences;
    AppDatabase *m_database;
    MainApi *m_api;
    NetworkManager *m_networkManager;
    std::map<Category, std::optional<QString>> m_nextPages;
    std::set<Category> m_loading;
};

template <typename F>
auto MainRepository::processRequest(F request) -> QCoro::Task<std::optional<typename TaskValue<std::invoke_result_t<F &>>::type>>
{
    auto result = co_await processResult(std::move(request));
    co_return result.toOptional();
}

template <typename F>
auto MainRepository::processResult(F request) -> QCoro::Task<Result<typename TaskValue<std::invoke_result_t<F &>>::type>>
{
    std::optional<Failure> failure;
    try {
        co_return co_await request();
    } catch (const HttpError &e) {
        failure = Failure::fromHttpError(e);
        if (e.status() != 401)
            logRequestFailure(e.message());
    } catch (const std::exception &e) {
        failure = Failure::unreadableAnswer();
        logRequestFailure(QString::fromUtf8(e.what()));
    }
    if (failure->status != 401)
        co_return *failure;
    // The interceptor reads the now empty key: the retry has no account headers.
    if (m_preferences)
        m_preferences->setUserKey(std::nullopt);
    try {
        co_return co_await request();
    } catch (const HttpError &e) {
        failure = Failure::fromHttpError(e);
        logRequestFailure(e.message());
    } catch (const std::exception &e) {
        failure = Failure::unreadableAnswer();
        logRequestFailure(QString::fromUtf8(e.what()));
    }
    co_return *failure;
}
