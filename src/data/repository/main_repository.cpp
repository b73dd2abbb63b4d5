#include "data/repository/main_repository.h"

#include "data/api/tv_epg.h"

Q_LOGGING_CATEGORY(lcMainRepository, "vyx.repository")

MainRepository::MainRepository(AppDatabase &database, Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(&preferences), m_database(&database), m_api(new MainApi(&preferences, this)),
      m_networkManager(new NetworkManager(this))
{ }

void MainRepository::logRequestFailure(const QString &what)
{
    qCWarning(lcMainRepository).noquote() << QStringLiteral("MainRepository request failed: ") + what;
}

std::optional<QString> MainRepository::nextPage(Category category) const
{
    // None has two causes here: no page of the category has loaded yet, or the last one named no
    // successor.
    const auto it = m_nextPages.find(category);
    return it == m_nextPages.end() ? std::nullopt : it->second;
}

QCoro::Task<void> MainRepository::request(Category category, ContentFilters filters)
{
    // Named first: GCC 12 mishandles temporaries passed to a coroutine inside co_await.
    std::function<QCoro::Task<MoviesPage>()> pageRequest = [this, category, filters] {
        // The lambda holds its own copies of category and filters, because it may run a second
        // time after the first attempt has failed.
        return m_api->getContent(category, filters);
    };
    co_await _loadMovies(category, pageRequest);
}

QCoro::Task<void> MainRepository::requestNextPage(Category category, ContentFilters filters)
{
    const std::optional<QString> next = nextPage(category);
    // An empty address ends the list just as a missing one does.
    if (!next || next->isEmpty())
        co_return;
    // Fixed before the request starts, so a retry after a 401 asks for the same page.
    const QString address = *next;
    std::function<QCoro::Task<MoviesPage>()> pageRequest = [this, category, filters, address] {
        return m_api->getContentNextPage(category, filters, address);
    };
    co_await _loadMovies(category, pageRequest);
}

QCoro::Task<void> MainRepository::_loadMovies(Category category, std::function<QCoro::Task<MoviesPage>()> pageRequest)
{
    if (m_loading.count(category))
        co_return;
    m_loading.insert(category);
    // The category must leave the set whatever happens below.
    struct Release {
        std::set<Category> &loading;
        Category category;
        bool armed = true;
        ~Release()
        {
            if (armed)
                loading.erase(category);
        }
    } release{m_loading, category};

    const Result<MoviesPage> page = co_await processResult(pageRequest);
    if (page)
        m_nextPages[category] = page->nextPage;
    // Free the category first: a listener may ask for the next page at once.
    m_loading.erase(category);
    release.armed = false;
    if (page) {
        emit moviesFlow(category, page->items);
    } else {
        emit moviesFailed(category, page.failure());
        emit moviesFlow(category, std::nullopt);
    }
}

QCoro::Task<std::optional<MovieDto>> MainRepository::getFullMovie(QString id)
{
    const Result<MovieDto> movie = co_await fetchFullMovie(id);
    if (movie)
        co_return movie.value();
    co_return m_database->getMovie(id);
}

QCoro::Task<Result<MovieDto>> MainRepository::fetchFullMovie(QString id)
{
    auto call = [this, id] { return m_api->getMovie(id); };
    co_return co_await processResult(call);
}

std::optional<MovieDto> MainRepository::cachedMovie(const QString &id)
{
    try {
        return m_database->getMovie(id);
    } catch (const std::exception &e) {
        qCWarning(lcMainRepository).noquote() << QStringLiteral("MainRepository cached film: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QCoro::Task<std::optional<MoviePlayerUrls>> MainRepository::_getPlayerUrls(std::optional<QString> apiCcdn,
                                                                           std::optional<QString> collapseId)
{
    // Without a collapse id no request is sent.
    if (!collapseId || collapseId->isEmpty())
        co_return std::nullopt;
    const QString id = *collapseId;
    auto call = [this, id, apiCcdn] { return m_api->getPlayerUrls(id, apiCcdn); };
    co_return co_await processRequest(call);
}

QCoro::Task<MovieDto> MainRepository::reloadPlayerUrls(std::optional<QString> apiCcdn, MovieDto movie,
                                                       std::optional<QString> mainDomain)
{
    // The two loads run one after the other, and none from the first does not stop the second.
    std::optional<MoviePlayerUrls> playerUrls = co_await _getPlayerUrls(apiCcdn, movie.collapseId);
    std::optional<QList<TorrentUrl>> torrentUrls = co_await getTorrentUrls(movie.id, mainDomain);
    MovieDtoChanges changes;
    changes.playerUrls = std::move(playerUrls);
    changes.torrentUrls = std::move(torrentUrls);
    co_return movie.copyWith(changes);
}

QCoro::Task<std::optional<QList<TorrentUrl>>> MainRepository::getTorrentUrls(QString id, std::optional<QString> mainDomain)
{
    std::optional<QString> domain = mainDomain;
    if (!domain) {
        const std::optional<PlayerInfo> info = co_await getPlayerInfo();
        if (info)
            domain = info->mainDomain;
    }
    if (!domain || domain->isEmpty())
        co_return std::nullopt;
    const QString d = *domain;
    auto call = [this, d, id] { return m_api->getTorrentUrls(d, id); };
    co_return co_await processRequest(call);
}

QCoro::Task<std::optional<PlayerInfo>> MainRepository::getPlayerInfo()
{
    auto call = [this] { return m_api->getDomain(); };
    co_return co_await processRequest(call);
}

QCoro::Task<std::optional<UpdateCheckResult>> MainRepository::checkUpdate()
{
    auto call = [this] { return m_api->checkVersion(); };
    co_return co_await processRequest(call);
}

QCoro::Task<std::optional<CastFullDto>> MainRepository::getCast(qint64 id)
{
    auto call = [this, id] { return m_api->getCast(id); };
    co_return co_await processRequest(call);
}

QCoro::Task<std::optional<TvChannel>> MainRepository::getFullTvChannel(qint64 categoryId, qint64 channelId)
{
    const QString ids = QString::number(categoryId) + QLatin1Char('/') + QString::number(channelId);
    std::optional<TvChannel> channel;
    try {
        channel = co_await m_api->getChannel(categoryId, channelId);
    } catch (const HttpError &e) {
        const QString status = e.status() ? QString::number(*e.status()) : QStringLiteral("null");
        qCWarning(lcMainRepository).noquote() << QStringLiteral("getFullTvChannel HttpClient ") + ids + QStringLiteral(": ")
                + status + QLatin1Char(' ') + e.message();
    } catch (const std::exception &e) {
        qCWarning(lcMainRepository).noquote()
            << QStringLiteral("getFullTvChannel ") + ids + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    if (!channel)
        co_return std::nullopt;
    co_return co_await TvEpg::mergeBest(*channel);
}

void MainRepository::markAsWatchedByCollapseId(const QString &collapseId, const SeasonAndEpisode &seasonAndEpisode)
{
    // Viewings are recorded by film id, so the collapse id is first translated through the cached
    // film.
    const std::optional<MovieDto> movie = m_database->getMovieByCollapseId(collapseId);
    if (movie)
        m_database->markAsWatched(movie->id, seasonAndEpisode);
}

QCoro::Task<std::optional<CollectionsRoot>> MainRepository::getCollections()
{
    auto call = [this] { return m_api->getCollections(); };
    co_return co_await processRequest(call);
}

QCoro::Task<std::optional<CollectionItems>> MainRepository::getCollection(qint64 id)
{
    auto call = [this, id] { return m_api->getCollection(id); };
    co_return co_await processRequest(call);
}

QCoro::Task<std::optional<RegistrationInfo>> MainRepository::getRegistrationInfo()
{
    auto call = [this] { return m_api->getRegKey(); };
    co_return co_await processRequest(call);
}

QCoro::Task<std::optional<QList<TvChannelCategory>>> MainRepository::getTvChannelCategories()
{
    const Result<QList<TvChannelCategory>> categories = co_await fetchTvChannelCategories();
    co_return categories.toOptional();
}

QCoro::Task<std::optional<QList<TvChannel>>> MainRepository::getTvChannels(qint64 categoryId)
{
    const Result<QList<TvChannel>> channels = co_await fetchTvChannels(categoryId);
    co_return channels.toOptional();
}

QCoro::Task<Result<QList<TvChannelCategory>>> MainRepository::fetchTvChannelCategories()
{
    auto call = [this] { return m_api->getChannels(); };
    co_return co_await processResult(call);
}

QCoro::Task<Result<QList<TvChannel>>> MainRepository::fetchTvChannels(qint64 categoryId)
{
    auto call = [this, categoryId] { return m_api->getChannelsByCategory(categoryId); };
    co_return co_await processResult(call);
}

QCoro::Task<std::optional<MovieRatingResponse>> MainRepository::rateMovie(QString id, qint64 rating)
{
    // After a 401 the same id and rating are sent once more, by then with the user key cleared.
    auto call = [this, id, rating] { return m_api->rateMovie(id, rating); };
    co_return co_await processRequest(call);
}
