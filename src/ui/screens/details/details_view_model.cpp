/*
 * Drives the film page: loads the film, keeps bookmark, subscription, comments and watched marks,
 * and starts playback and downloads. Data flows one way: setMovie() stores the film,
 * rebuildLists() turns it into item trees, and rebuildRows() flattens the open parts into the row
 * models. A row's key is its path in the tree, so a click comes back as a key that itemAt()
 * resolves. Coroutines hold a QPointer to this object, and those whose result belongs to one film
 * also compare m_generation, because the page can close or change film during a wait.
 */
#include "ui/screens/details/details_view_model.h"

#include "data/db/app_database.h"
#include "player/episode_links.h"

#include "data/db/database_error.h"
#include "data/downloads/movie_download_manager.h"
#include "data/downloads/season_plan.h"

#include <QDir>
#include <QStandardPaths>
#include "data/dto/playlist_item.h"
#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "player/watch_url.h"
#include "state/app_view_model.h"
#include "ui/screens/details/film_page.h"
#include "ui/screens/details/movie_urls_builder.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcDetails, "vyx.details")

namespace {

const QString kLoadError = QStringLiteral("Не удалось загрузить информацию о фильме");
const QString kFavoriteNotSaved = QStringLiteral("Не удалось сохранить закладку");
const QString kUnavailable = QStringLiteral("Временно недоступно");
const QString kNoDescription = QStringLiteral("Описание отсутствует");
// Indexed by list number, so the order must match Video, Torrents, Trailers. The prefix starts
// each row key and keeps a key of one list from being resolved in another.
const QString kPrefixes[] = {QStringLiteral("v"), QStringLiteral("t"), QStringLiteral("r")};

// An absent text becomes an invalid QVariant, which the view can tell apart from a text that is
// present but empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariantMap personMap(const CastBaseDto &p, const QString &role = {})
{
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("poster"), p.poster},
            {QStringLiteral("role"), role}};
}

QVariantList people(const QList<CastBaseDto> &list)
{
    QVariantList out;
    for (const CastBaseDto &p : list)
        out << personMap(p);
    return out;
}

} // namespace

DetailsViewModel::DetailsViewModel(QObject *parent) : ScreenController(parent)
{
    // Opening links and reading the time go through replaceable functions instead of direct calls.
    m_urlOpener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

DetailsViewModel::DetailsViewModel(MainRepository *repository, AppViewModel *appViewModel, Preferences *preferences,
                                   MovieDownloadManager *downloadManager, QObject *parent)
    : DetailsViewModel(parent)
{
    setRepository(repository);
    setAppViewModel(appViewModel);
    setPreferences(preferences);
    setDownloadManager(downloadManager);
}

DetailsViewModel::~DetailsViewModel()
{
    dispose();
}

void DetailsViewModel::appViewModelSet(AppViewModel *)
{
    // Cuts the link to the previous object, which would otherwise go on triggering rebuilds. On
    // the first call the handle is empty and nothing happens.
    disconnect(m_appConnection);
    // The fallback thumbnail and the download action depend on the configuration.
    if (m_appViewModel)
        m_appConnection = connect(m_appViewModel, &AppViewModel::changed, this, [this] { rebuildRows(); });
}

void DetailsViewModel::preferencesSet(Preferences *)
{
    disconnect(m_prefsConnection);
    if (m_preferences)
        m_prefsConnection = connect(m_preferences, &Preferences::changed, this, &DetailsViewModel::stateChanged);
    emit stateChanged();
}

// A full rebuild is needed here, not just new rows, because the download state is looked up while
// the item trees are built.
void DetailsViewModel::downloadManagerSet(MovieDownloadManager *)
{
    disconnect(m_downloadsConnection);
    // Voice rows follow the engine live.
    if (m_downloadManager)
        m_downloadsConnection =
            connect(m_downloadManager, &MovieDownloadManager::entriesChanged, this, [this] { rebuildLists(); });
    rebuildLists();
}

void DetailsViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_appViewModel)
        m_appViewModel->startLoadPlayerInfo();
    // Without a selected film there is nothing to wait for, so loading ends at once instead of
    // staying on from construction.
    if (m_appViewModel && m_appViewModel->selectedMovie()) {
        loadMovie(*m_appViewModel->selectedMovie());
    } else {
        m_loading = false;
        emit stateChanged();
    }
}

// Shows the film it was given at once, then replaces it step by step: full record, player
// addresses, local marks, comments, watched parts. The parameter is taken by value on purpose,
// since callers pass *m_movie, which setMovie() overwrites during the run.
QCoro::Task<void> DetailsViewModel::loadMovie(MovieDto movie)
{
    QPointer<DetailsViewModel> self(this);
    // Makes earlier runs stale. If run 1 waits for the service and a sequel starts run 2, the
    // answer to run 1 finds a different m_generation and is dropped.
    const int generation = ++m_generation;
    // Another film starts clean. Open rows in particular must go, as their keys are only
    // positions: "v/0" would open the first row of the new film. Reloading the same film keeps its
    // open rows, comments and marks.
    if (!m_movie || m_movie->id != movie.id) {
        m_expanded.clear();
        m_described.clear();
        m_comments.clear();
        m_watchedParts.clear();
        m_watchedFeed.reset();
        m_isFavorite = false;
        m_favorite.reset();
        m_isSubscribed = false;
        m_subscription.reset();
        m_failureText.clear();
        emit commentsChanged();
    }
    // A retry keeps saying what failed until its answer is in.
    m_loading = true;
    m_loadError.reset();
    setMovie(movie);
    emit stateChanged();

    MainRepository *repository = m_repository;
    std::optional<MovieDto> full;
    if (repository) {
        const QString id = movie.id;
        // The failure is a value here, not an exception, so the cached copy can be tried next.
        const Result<MovieDto> fetched = co_await repository->fetchFullMovie(id);
        if (!self || !alive(generation))
            co_return;
        if (fetched) {
            full = fetched.value();
            m_failureText.clear();
        } else {
            // The cached copy stands in, but the page says the service failed.
            m_failureText = fetched.failure().message();
            full = repository->cachedMovie(id);
        }
    }
    // Empty when there is no repository, or when neither the service nor the cache had the film.
    if (!full) {
        m_loadError = kLoadError;
    } else {
        std::optional<QString> apiCcdn;
        std::optional<QString> mainDomain;
        if (m_appViewModel && m_appViewModel->playerInfo()) {
            apiCcdn = m_appViewModel->playerInfo()->apiCcdn;
            mainDomain = m_appViewModel->playerInfo()->mainDomain;
        }
        MovieDto record = *full;
        MovieDto reloaded = co_await m_repository->reloadPlayerUrls(apiCcdn, record, mainDomain);
        // Each wait is followed by this check before members are used; self comes first, because
        // alive() is a call on this object.
        if (!self || !alive(generation))
            co_return;
        setMovie(reloaded);
        if (m_appViewModel)
            m_appViewModel->setSelectedMovie(reloaded);
        // The page works without the local data, so a failure is only logged. A throw skips the
        // calls after it, and their flags keep the values they had.
        try {
            m_repository->cacheMovie(reloaded);
            m_favorite = m_repository->getFavoriteById(reloaded.id);
            m_isFavorite = m_favorite.has_value();
            m_subscription = m_repository->getNotificationById(reloaded.id);
            m_isSubscribed = m_subscription.has_value();
        } catch (const std::exception &e) {
            qCWarning(lcDetails).noquote() << "DetailsViewModel: local data " + QString::fromUtf8(e.what());
        }
        // Shows bookmark and subscription before the comments are fetched. m_loading stays true
        // during that wait, so retry() does nothing until it is over.
        emit stateChanged();
        const QString id = reloaded.id;
        m_comments = co_await m_repository->networkManager().getComments(id);
        if (!self || !alive(generation))
            co_return;
        emit commentsChanged();
        subscribeWatchedParts(id);
    }
    // Reached after a failed load as well, so loaded() means the attempt is finished and not that
    // a film was found.
    m_loading = false;
    emit stateChanged();
    emit loaded();
}

void DetailsViewModel::subscribeWatchedParts(const QString &movieId)
{
    // Drops the feed of the former film first, so that nothing stays subscribed if the new one
    // cannot be opened.
    m_watchedFeed.reset();
    if (!m_repository)
        return;
    try {
        m_watchedFeed = m_repository->getWatchedParts(movieId);
    } catch (const std::exception &e) {
        qCWarning(lcDetails).noquote() << "DetailsViewModel: watched parts " + QString::fromUtf8(e.what());
        return;
    }
    TypedFeed<WatchedPart> *feed = m_watchedFeed.get();
    connect(feed, &DbFeed::updated, this, [this, feed] {
        // Acts only while this feed is the current one; an update from a replaced feed must not
        // overwrite the marks of the film now shown.
        if (m_watchedFeed.get() != feed)
            return;
        // An unchanged list is skipped, which saves rebuilding all trees and rows.
        if (feed->value() != m_watchedParts) {
            m_watchedParts = feed->value();
            rebuildLists();
        }
    });
    // Started after connecting, so that the first value cannot be missed.
    feed->start();
}

// The one place where m_movie is replaced. It also refreshes what depends on the film: the
// remembered voice, the lists and the chosen tab.
void DetailsViewModel::setMovie(const MovieDto &movie)
{
    m_movie = movie;
    // Cleared first, so a film without a collapseId, or a failed lookup, does not inherit the
    // voice of the film before it.
    m_rememberedVoice.reset();
    if (m_repository && movie.collapseId && !movie.collapseId->isEmpty()) {
        try {
            m_rememberedVoice = m_repository->database().rememberedVoice(*movie.collapseId);
        } catch (const std::exception &e) {
            qCWarning(lcDetails).noquote() << "DetailsViewModel: rememberedVoice " + QString::fromUtf8(e.what());
        }
    }
    emit movieChanged();
    // Has to run before tabs() is read, since a tab is enabled according to the lists built here.
    rebuildLists();
    // A tab whose list emptied cannot stay chosen.
    const auto t = tabs();
    if (m_currentTab >= 0 && m_currentTab < t.size() && !t[m_currentTab].toMap().value(QStringLiteral("enabled")).toBool())
        m_currentTab = FilmPage::kSynopsisTab;
    // Sent again although the rebuild already sent it, because m_currentTab may have changed
    // since.
    emit tabsChanged();
}

void DetailsViewModel::setMessage(const QString &message)
{
    m_message = message;
    emit messageChanged();
}

void DetailsViewModel::clearMessage()
{
    if (!m_message)
        return;
    m_message.reset();
    emit messageChanged();
}

void DetailsViewModel::dispose()
{
    // Results still on their way find a newer generation and are discarded. The destructor may
    // repeat this call without further effect than another increment.
    ++m_generation;
    m_watchedFeed.reset();
}

std::optional<QString> DetailsViewModel::userKey() const
{
    return m_preferences ? m_preferences->userKey() : std::nullopt;
}

// The list number matters only when adding; removing goes by the film's identifier. The flags
// change after the repository call has returned, so if it throws they still match what was there
// before. stateChanged() is sent in either case, which lets a button that toggled itself fall
// back.
void DetailsViewModel::toggleFavorite(int listId)
{
    if (!m_movie || !m_repository)
        return;
    try {
        if (m_isFavorite) {
            m_repository->removeFavoriteById(m_movie->id);
            m_isFavorite = false;
            m_favorite.reset();
        } else {
            FavoriteDto f;
            f.id = m_movie->id;
            f.title = m_movie->title;
            f.genres = m_movie->genres;
            f.rating = m_movie->rating;
            f.poster = m_movie->poster;
            f.listId = listId;
            f.timestamp = m_clock();
            m_repository->insertFavorite(f);
            m_isFavorite = true;
            m_favorite = f;
        }
    } catch (const std::exception &e) {
        qCWarning(lcDetails).noquote() << "DetailsViewModel: favourite " + QString::fromUtf8(e.what());
        setMessage(kFavoriteNotSaved);
    }
    emit stateChanged();
}

void DetailsViewModel::retry()
{
    // Ignored during a load, so repeated presses do not restart the requests.
    if (m_movie && !m_loading)
        loadMovie(*m_movie);
}

void DetailsViewModel::startToggleSubscription()
{
    // The returned task is dropped; the coroutine still runs to its end. startRateMovie() and
    // startAddComment() work the same way for callers that cannot await.
    toggleSubscription();
}

// Changes the local record first and tells the service afterwards, so the button reacts at once.
// If the service call throws, the local change stays and the error is only logged.
QCoro::Task<void> DetailsViewModel::toggleSubscription()
{
    QPointer<DetailsViewModel> self(this);
    const std::optional<QString> key = userKey();
    // A missing key and an empty one are treated alike: no login, so neither the local record nor
    // the service is touched.
    if (!key || key->isEmpty()) {
        setMessage(QString::fromLatin1(kLoginRequired));
        co_return;
    }
    if (!m_movie || !m_repository)
        co_return;
    MainRepository *repository = m_repository;
    try {
        if (m_isSubscribed && m_subscription) {
            // Copied because m_subscription is reset before the service call that still needs the
            // record.
            NotificationDto record = *m_subscription;
            repository->removeNotificationById(record.id);
            m_isSubscribed = false;
            m_subscription.reset();
            emit stateChanged();
            co_await repository->networkManager().removeNotification(key, record);
        } else {
            NotificationDto record;
            record.id = m_movie->id;
            record.title = m_movie->title;
            record.genres = m_movie->genres;
            record.rating = m_movie->rating;
            record.poster = m_movie->poster;
            repository->insertNotification(record);
            m_isSubscribed = true;
            m_subscription = record;
            emit stateChanged();
            co_await repository->networkManager().addNotification(key, record);
        }
    } catch (const std::exception &e) {
        qCWarning(lcDetails).noquote() << "DetailsViewModel: subscription " + QString::fromUtf8(e.what());
    }
    // No generation check is needed: nothing is stored here, and a signal too many only makes the
    // view read its values again.
    if (self)
        emit self->stateChanged();
}

void DetailsViewModel::startRateMovie(int rating)
{
    rateMovie(rating);
}

QCoro::Task<void> DetailsViewModel::rateMovie(int rating)
{
    if (!m_movie || !m_repository)
        co_return;
    QPointer<DetailsViewModel> self(this);
    // Read, not raised: rating must not cancel a running load, but its answer is dropped once
    // another load has begun.
    const int generation = m_generation;
    const QString id = m_movie->id;
    const std::optional<MovieRatingResponse> response = co_await m_repository->rateMovie(id, rating);
    if (!self || !alive(generation) || !response || !m_movie)
        co_return;
    // Builds on the film as it is now, not as it was before the wait, so changes made in between,
    // such as a watched time, survive.
    setMovie(m_movie->copyWith({.ratingVyx = response->newRating.rating.global, .votesVyx = response->newRating.voteNum}));
}

void DetailsViewModel::startAddComment(const QString &text)
{
    addComment(text);
}

QCoro::Task<void> DetailsViewModel::addComment(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_movie || !m_repository)
        co_return;
    QPointer<DetailsViewModel> self(this);
    const int generation = m_generation;
    const QString id = m_movie->id;
    const std::optional<QString> key = userKey();
    // No value means success. An empty text is still a failure, one without an explanation, and
    // gets the general message.
    const std::optional<QString> failure = co_await m_repository->networkManager().addComment(id, trimmed, key);
    if (!self || !alive(generation))
        co_return;
    if (failure) {
        setMessage(failure->isEmpty() ? QStringLiteral("Произошла ошибка...") : *failure);
        co_return;
    }
    setMessage(QStringLiteral("Комментарий добавлен, обновите страницу"));
    // Fetches the list again instead of inserting the text locally, so the page shows what the
    // service returns.
    co_await reloadComments();
}

QCoro::Task<void> DetailsViewModel::reloadComments()
{
    if (!m_movie || !m_repository)
        co_return;
    QPointer<DetailsViewModel> self(this);
    const int generation = m_generation;
    const QString id = m_movie->id;
    QList<CommentDto> comments = co_await m_repository->networkManager().getComments(id);
    if (!self || !alive(generation))
        co_return;
    m_comments = comments;
    emit commentsChanged();
}

// With a season and episode it marks that part; without them it passes an empty pair for the film
// as a whole. The marks on the page are updated even if storing them failed.
void DetailsViewModel::markWatched(const SeasonAndEpisode &seasonAndEpisode)
{
    if (!m_movie)
        return;
    SeasonAndEpisode pair;
    if (seasonAndEpisode)
        pair = std::make_pair(seasonAndEpisode->first.trimmed(), seasonAndEpisode->second.trimmed());
    try {
        if (m_repository)
            m_repository->markAsWatched(m_movie->id, pair);
    } catch (const std::exception &e) {
        qCWarning(lcDetails).noquote() << "DetailsViewModel: markWatched " + QString::fromUtf8(e.what());
    }
    if (pair) {
        // Looks for the pair first, so playing an episode twice does not list it twice. Adding it
        // here shows the mark without waiting for the watched feed.
        const bool known = std::any_of(m_watchedParts.cbegin(), m_watchedParts.cend(), [&](const WatchedPart &w) {
            return w.season == pair->first && w.episode == pair->second;
        });
        if (!known)
            m_watchedParts.append(WatchedPart{std::nullopt, m_movie->id, pair->first, pair->second});
    }
    // Besides the new time, this rebuilds the lists from the extended marks and reads the
    // remembered voice again.
    setMovie(m_movie->copyWith({.watchedTimestamp = m_clock()}));
}

// Gives the address to play, or nothing after telling the user why. Without player information
// both configuration values are passed on empty.
std::optional<QString> DetailsViewModel::watchAddress(const QString &url, const std::optional<QString> &voice)
{
    std::optional<QString> mainDomain;
    std::optional<QString> watchLink;
    if (m_appViewModel && m_appViewModel->playerInfo()) {
        mainDomain = m_appViewModel->playerInfo()->mainDomain;
        watchLink = m_appViewModel->playerInfo()->watchLink;
    }
    try {
        return createWatchUrl(mainDomain, url, voice, watchLink);
    } catch (const std::exception &e) {
        emit transientMessage(QString::fromUtf8(e.what()), kTransientMs);
        return std::nullopt;
    }
}

void DetailsViewModel::_playUrl(const QString &url, const std::optional<QString> &voice, const std::optional<QString> &season,
                                const std::optional<QString> &episode)
{
    // Resolved before marking, so a film whose address cannot be made is not recorded as watched.
    const std::optional<QString> address = watchAddress(url, voice);
    if (!address)
        return;
    // Both parts are needed for an episode mark; with only one of them the film is marked as a
    // whole.
    if (season && episode)
        markWatched(std::make_pair(*season, *episode));
    else
        markWatched();
    emit playRequested(*address);
}

void DetailsViewModel::addRowToPlaylist(const QString &key)
{
    // Only voice rows carry something to queue; keys of seasons and episodes are ignored.
    const std::optional<MovieUrlItem> item = itemAt(Video, key);
    if (!item || item->type != MovieUrlItem::Type::voice || !m_movie || !m_repository)
        return;
    // The playlist hands its address to the player as it is.
    const std::optional<QString> address = watchAddress(item->url, item->voice);
    if (!address)
        return;
    const auto trimmed = [](const std::optional<QString> &text) {
        return text ? std::optional<QString>(text->trimmed()) : std::nullopt;
    };
    PlaylistItem entry;
    entry.movieId = m_movie->id;
    entry.url = *address;
    // Trimmed as markWatched stores them, so the playlist finds the watched mark.
    entry.season = trimmed(item->season);
    entry.episode = trimmed(item->episode);
    entry.voice = item->voice;
    try {
        // False means the entry was there already, which is told to the user but is no error.
        const bool added = m_repository->addToPlaylist(entry);
        emit transientMessage(added ? QStringLiteral("Добавлено в плейлист") : QStringLiteral("Уже в плейлисте"), kTransientMs);
    } catch (const std::exception &e) {
        qCWarning(lcDetails).noquote() << "DetailsViewModel: addToPlaylist " + QString::fromUtf8(e.what());
        emit transientMessage(QStringLiteral("Не удалось добавить в плейлист"), kTransientMs);
    }
}

void DetailsViewModel::_onTorrentMagnet(const QString &link)
{
    // Text that is not a strict URL, or has no scheme, is ignored silently: "magnet:…" goes on to
    // the opener, a bare word does not.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    if (m_urlOpener)
        m_urlOpener(url);
}

// One button with three meanings, chosen by the state of the entry for this voice: a running
// download is cancelled, a finished one leads to a question about deleting it, and in other states
// a new download is started.
QCoro::Task<void> DetailsViewModel::_onDownloadAction(MovieUrlItem item)
{
    if (!m_movie || !item.voice || !m_downloadManager)
        co_return;
    QPointer<DetailsViewModel> self(this);
    QPointer<MovieDownloadManager> engine = m_downloadManager;
    // Copied before the first wait, since the page may show another film by the time the request
    // is filled in.
    const MovieDto movie = *m_movie;
    // Must come before find(): a lookup before the engine has loaded its entries could miss a
    // download and start it a second time.
    co_await engine->ensureLoaded();
    if (!self || !engine)
        co_return;
    const std::optional<DownloadEntry> entry = engine->find(movie.id, *item.voice, item.season, item.episode);
    switch (DownloadEntry::voiceState(entry)) {
    case DownloadVoiceState::inProgress: {
        const QString id = entry->id;
        co_await engine->cancel(id);
        co_return;
    }
    case DownloadVoiceState::downloaded: {
        QString text = QStringLiteral("Удалить скачанный файл");
        const QString fileName = QFileInfo(entry->savePath).fileName();
        if (!entry->savePath.isEmpty() && !fileName.isEmpty())
            text += QStringLiteral(" «") + fileName + QStringLiteral("»");
        // Only asks. The file is removed when the view answers by calling deleteDownload() with
        // this identifier.
        emit deleteConfirmationRequested(entry->id, text + QLatin1Char('?'));
        co_return;
    }
    default:
        break;
    }
    const std::optional<PlayerInfo> info = m_appViewModel ? m_appViewModel->playerInfo() : std::nullopt;
    if (!info) {
        emit transientMessage(QStringLiteral("Не удалось получить ссылку для скачивания. Попробуйте позже."), kTransientMs);
        co_return;
    }
    MovieDownloadManager::StartRequest request;
    request.movieId = movie.id;
    request.movieTitle = movie.title;
    request.poster = movie.poster;
    request.url = info->createDownloadLink(item.url, item.voice);
    request.voice = *item.voice;
    request.season = item.season;
    request.episode = item.episode;
    std::optional<DownloadEntry> started;
    try {
        started = co_await engine->startWithSaveDialog(request);
    } catch (const std::exception &e) {
        if (self)
            emit self->transientMessage(QString::fromUtf8(e.what()), kTransientMs);
        co_return;
    }
    // The save dialog can outlive the page, hence the check. An empty result without an exception
    // means nothing was started, and no message is shown.
    if (self && started)
        emit self->transientMessage(QStringLiteral("Загрузка началась — смотрите в «Загрузки»"), kDownloadStartedMs);
}

QStringList DetailsViewModel::seasonVoices(const QString &season) const
{
    if (!m_movie)
        return {};
    // The voice played last for this film is offered first.
    return SeasonPlan::voices(*m_movie, season, m_rememberedVoice);
}

QString DetailsViewModel::defaultSeasonFolder(const QString &season) const
{
    // May be empty when the platform reports no downloads folder; the home folder takes its place
    // below.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString name = MovieDownloadManager::_sanitize(title() + QStringLiteral(" — Сезон ") + season);
    return QDir(base.isEmpty() ? QDir::homePath() : base).filePath(name);
}

// First half of a season download: it offers voices and a folder, and nothing is queued until the
// view answers through startSeasonDownload().
void DetailsViewModel::downloadSeasonRow(const QString &key)
{
    const auto item = itemAt(Video, key);
    if (!item || item->type != MovieUrlItem::Type::season || !item->season || !m_downloadManager)
        return;
    const QStringList voices = seasonVoices(*item->season);
    if (voices.isEmpty()) {
        emit transientMessage(QStringLiteral("В этом сезоне нечего скачать"), kTransientMs);
        return;
    }
    emit seasonDownloadRequested(*item->season, voices, defaultSeasonFolder(*item->season));
}

void DetailsViewModel::startSeasonDownload(const QString &season, const QString &voice, const QString &folder)
{
    auto task = downloadSeason(season, voice, folder);
    Q_UNUSED(task);
}

// Queues the episodes of one season in one voice and returns the entries added. The list is empty
// when the input is refused, the page or the engine goes away early, the start throws, or nothing
// was left to add.
QCoro::Task<QStringList> DetailsViewModel::downloadSeason(QString season, QString voice, QString folder)
{
    if (!m_movie || !m_downloadManager)
        co_return QStringList();
    // A relative folder would depend on the process's working directory, so only a full path is
    // accepted.
    if (folder.trimmed().isEmpty() || !QDir::isAbsolutePath(folder.trimmed())) {
        emit transientMessage(QStringLiteral("Укажите папку полным путём"), kTransientMs);
        co_return QStringList();
    }
    const std::optional<PlayerInfo> info = m_appViewModel ? m_appViewModel->playerInfo() : std::nullopt;
    if (!info) {
        emit transientMessage(QStringLiteral("Не удалось получить ссылку для скачивания. Попробуйте позже."), kTransientMs);
        co_return QStringList();
    }
    QPointer<DetailsViewModel> self(this);
    QPointer<MovieDownloadManager> engine = m_downloadManager;
    const MovieDto movie = *m_movie;
    co_await engine->ensureLoaded();
    if (!self || !engine)
        co_return QStringList();
    MovieDownloadManager::SeasonRequest request;
    request.movieId = movie.id;
    request.movieTitle = movie.title;
    request.poster = movie.poster;
    request.season = season;
    request.voice = voice;
    // The plan is given the engine's entries, which is why ensureLoaded() has to finish first. The
    // link builder holds its own copy of the player information, independent of later changes.
    request.items = SeasonPlan::plan(
        movie, season, voice, QDir::cleanPath(folder.trimmed()), engine->entries(),
        [info](const QString &url, const std::optional<QString> &v) { return info->createDownloadLink(url, v); });
    QStringList added;
    try {
        added = co_await engine->startSeason(request);
    } catch (const std::exception &e) {
        if (self)
            emit self->transientMessage(QString::fromUtf8(e.what()), kTransientMs);
        co_return QStringList();
    }
    // The downloads go on without the page, so the list is still returned; only the messages are
    // skipped.
    if (!self)
        co_return added;
    if (added.isEmpty())
        emit transientMessage(QStringLiteral("Все серии сезона уже скачаны или загружаются"), kTransientMs);
    else
        emit transientMessage(QStringLiteral("Сезон %1 добавлен в загрузки: серий — %2").arg(season).arg(added.size()),
                              kDownloadStartedMs);
    co_return added;
}

void DetailsViewModel::deleteDownload(const QString &downloadId)
{
    if (m_downloadManager && !downloadId.isEmpty())
        m_downloadManager->deleteEntry(downloadId);
}

void DetailsViewModel::downloadRow(const QString &key)
{
    // Other row types have no download action of their own; a season goes through
    // downloadSeasonRow() instead.
    if (const auto item = itemAt(Video, key); item && item->type == MovieUrlItem::Type::voice)
        _onDownloadAction(*item);
}

void DetailsViewModel::openSequel(int index)
{
    if (!m_movie || index < 0 || index >= m_movie->sequels.size())
        return;
    // Built before loadMovie() replaces m_movie, which owns the sequel list.
    const MovieDto next = m_movie->sequels.at(index).mapToMovieDto();
    m_currentTab = FilmPage::kSynopsisTab;
    emit tabsChanged();
    emit scrollToTopRequested();
    loadMovie(next);
}

// Returns whether the tab is now the chosen one, so choosing the current tab again gives true
// without a signal. An index out of range or a disabled tab gives false and changes nothing.
bool DetailsViewModel::selectTab(int index)
{
    const QVariantList t = tabs();
    if (index < 0 || index >= t.size() || !t[index].toMap().value(QStringLiteral("enabled")).toBool())
        return false;
    if (m_currentTab != index) {
        m_currentTab = index;
        emit tabsChanged();
    }
    return true;
}

// Maps a list number to its item tree, or null for an unknown number; itemAt() relies on that null
// to stop before it indexes kPrefixes.
QList<MovieUrlItem> *DetailsViewModel::listItems(int list)
{
    switch (list) {
    case Video:
        return &m_videoItems;
    case Torrents:
        return &m_torrentItems;
    case Trailers:
        return &m_trailerItems;
    default:
        return nullptr;
    }
}

MovieUrlRowsModel *DetailsViewModel::listRows(int list)
{
    switch (list) {
    case Video:
        return &m_videoRows;
    case Torrents:
        return &m_torrentRows;
    case Trailers:
        return &m_trailerRows;
    default:
        return nullptr;
    }
}

// Follows a key down the tree. "v/0/2/1" means the video list, its item 0, that item's child 2,
// and child 1 of that. Any part that is not a number or is out of range gives nothing, as does the
// "-" of a placeholder row. The result is a copy, so it stays valid when an action rebuilds the
// lists.
std::optional<MovieUrlItem> DetailsViewModel::itemAt(int list, const QString &key) const
{
    // The cast only lets a const method reuse listItems(); nothing is modified through the
    // pointer.
    const QList<MovieUrlItem> *items = const_cast<DetailsViewModel *>(this)->listItems(list);
    if (!items)
        return std::nullopt;
    const QStringList parts = key.split(QLatin1Char('/'));
    // Needs the prefix and at least one index; "v" alone names the list, not a row.
    if (parts.size() < 2 || parts.first() != kPrefixes[list])
        return std::nullopt;
    const MovieUrlItem *item = nullptr;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const int index = parts[i].toInt(&ok);
        if (!ok || index < 0 || index >= items->size())
            return std::nullopt;
        item = &items->at(index);
        // Moves one level down, so the next index is checked against the children of the item just
        // found.
        items = &item->items;
    }
    return item ? std::optional<MovieUrlItem>(*item) : std::nullopt;
}

void DetailsViewModel::activateRow(int list, const QString &key)
{
    const std::optional<MovieUrlItem> item = itemAt(list, key);
    if (!item)
        return;
    switch (item->type) {
    case MovieUrlItem::Type::season:
    case MovieUrlItem::Type::episode: {
        // A key not seen before counts as closed, so the first activation opens it. Only the rows
        // are rebuilt, as the trees do not change.
        const bool open = !m_expanded.value(key);
        m_expanded[key] = open;
        rebuildRows();
        MovieUrlRowsModel *rows = listRows(list);
        const int at = rows->indexOfKey(key);
        // The children of the bottom row appear below everything else and may be out of sight, so
        // the view is asked to scroll. Closing a row needs no such request.
        if (open && at >= 0 && rows->get(at).value(QStringLiteral("lastInChain")).toBool())
            emit revealBelowRequested();
        break;
    }
    case MovieUrlItem::Type::voice:
        _playUrl(item->url, item->voice, item->season, item->episode);
        break;
    case MovieUrlItem::Type::torrent:
        _onTorrentMagnet(item->url);
        break;
    case MovieUrlItem::Type::trailer:
        _playUrl(item->url);
        break;
    }
}

void DetailsViewModel::toggleDescription(int list, const QString &key)
{
    const std::optional<MovieUrlItem> item = itemAt(list, key);
    if (!item || item->type != MovieUrlItem::Type::episode)
        return;
    // Kept apart from m_expanded: an episode can show its description while its voices stay
    // folded, and the reverse.
    m_described[key] = !m_described.value(key);
    rebuildRows();
}

QString DetailsViewModel::fallbackThumbnail() const
{
    if (!m_appViewModel || !m_appViewModel->playerInfo() || !m_appViewModel->playerInfo()->mainDomain)
        return {};
    QString domain = m_appViewModel->playerInfo()->mainDomain->trimmed();
    if (domain.isEmpty())
        return {};
    if (const qsizetype scheme = domain.indexOf(QLatin1String("://")); scheme >= 0)
        domain = domain.mid(scheme + 3);
    while (domain.endsWith(QLatin1Char('/')))
        domain.chop(1);
    return QStringLiteral("https://") + domain + QStringLiteral("/img/none.webp");
}

// Builds the three trees from the film, the watched marks and the download entries, so it must run
// after a change to any of them. Without a film the trees are emptied, and the rows follow in both
// cases.
void DetailsViewModel::rebuildLists()
{
    if (!m_movie) {
        m_videoItems.clear();
        m_torrentItems.clear();
        m_trailerItems.clear();
    } else {
        QList<MovieUrlsBuilder::SeasonAndEpisode> watched;
        for (const WatchedPart &w : m_watchedParts)
            watched << MovieUrlsBuilder::SeasonAndEpisode(w.season, w.episode);
        m_videoItems = MovieUrlsBuilder::createMovieUrlItems(MovieUrlsBuilder::lookupIn(m_downloadManager.data()), m_movie->id,
                                                             m_movie->playerUrls, m_movie->seasons, watched);
        m_torrentItems = MovieUrlsBuilder::createTorrentUrlItems(m_movie->torrentUrls);
        m_trailerItems = MovieUrlsBuilder::createMovieUrlTrailersItems(m_movie->playerUrls ? m_movie->playerUrls->trailers
                                                                                           : QList<PlayerTrailer>{});
    }
    rebuildRows();
}

// Turns the trees into flat rows, descending only into open items. What is open or described is
// looked up by key, so it survives a rebuild as long as the positions stay the same.
void DetailsViewModel::rebuildRows()
{
    const QString fallback = fallbackThumbnail();
    // A std::function, because the lambda calls itself for the children and needs a name to do so.
    std::function<void(const QList<MovieUrlItem> &, const QString &, int, bool, QList<QVariantMap> &)> flatten;
    flatten = [&](const QList<MovieUrlItem> &items, const QString &prefix, int depth, bool chainLast, QList<QVariantMap> &out) {
        // Applies to an empty list and also to an open item without children. For the torrent list
        // the key becomes "t/-", which itemAt() cannot turn into a number.
        if (items.isEmpty()) {
            // A disabled row that no key reaches.
            out << QVariantMap{{QStringLiteral("key"), prefix + QStringLiteral("/-")},
                               {QStringLiteral("type"), QStringLiteral("empty")},
                               {QStringLiteral("label"), kUnavailable},
                               {QStringLiteral("depth"), depth},
                               {QStringLiteral("available"), false},
                               {QStringLiteral("expandable"), false},
                               {QStringLiteral("expanded"), false},
                               {QStringLiteral("lastInChain"), false},
                               {QStringLiteral("date"), QString()},
                               {QStringLiteral("description"), QString()},
                               {QStringLiteral("hasDescription"), false},
                               {QStringLiteral("descriptionShown"), false},
                               {QStringLiteral("watched"), false},
                               {QStringLiteral("thumbnail"), QString()},
                               {QStringLiteral("voice"), QVariant()},
                               {QStringLiteral("url"), QString()},
                               {QStringLiteral("season"), QVariant()},
                               {QStringLiteral("episode"), QVariant()},
                               {QStringLiteral("lines"), QStringList()},
                               {QStringLiteral("download"), QStringLiteral("unavailable")},
                               {QStringLiteral("downloadPercent"), -1},
                               {QStringLiteral("downloadId"), QString()},
                               {QStringLiteral("remembered"), false},
                               {QStringLiteral("seasonDownload"), false}};
            return;
        }
        // The remembered voice among these rows, or the first voice when it is gone.
        std::optional<QString> chosenVoice;
        // Worked out for each group of siblings, since the voices on offer can differ between
        // episodes.
        if (m_rememberedVoice) {
            QStringList voices;
            for (const MovieUrlItem &item : items) {
                if (item.type == MovieUrlItem::Type::voice && item.voice)
                    voices << *item.voice;
            }
            chosenVoice = EpisodeLinks::pickVoice(voices, m_rememberedVoice);
        }
        for (int i = 0; i < items.size(); ++i) {
            const MovieUrlItem &item = items[i];
            const QString key = prefix + QLatin1Char('/') + QString::number(i);
            // True only if the row and all its ancestors are last among their siblings. With two
            // open seasons, the last episode of the second one qualifies; the last of the first
            // does not, because chainLast is already false there.
            const bool last = chainLast && i == items.size() - 1;
            const bool expanded = item.expandable() && m_expanded.value(key);
            const bool described = item.type == MovieUrlItem::Type::episode && m_described.value(key);
            QString thumbnail;
            // The fallback picture is for episodes only; other rows get an empty text.
            if (item.type == MovieUrlItem::Type::episode)
                thumbnail = item.thumbnail ? *item.thumbnail : fallback;
            // Has the same keys as the placeholder row above, so a key added to one belongs in the
            // other too. A percentage of -1 stands for none known, and seasonDownload is set only
            // when the season has at least one voice to fetch.
            QVariantMap row{
                {QStringLiteral("key"), key},
                {QStringLiteral("type"), MovieUrlItem::typeName(item.type)},
                {QStringLiteral("label"), item.label()},
                {QStringLiteral("depth"), depth},
                {QStringLiteral("available"), true},
                {QStringLiteral("expandable"), item.expandable()},
                {QStringLiteral("expanded"), expanded},
                {QStringLiteral("lastInChain"), last},
                {QStringLiteral("date"), item.date.value_or(QString())},
                {QStringLiteral("description"), item.hasDescription() ? *item.description : kNoDescription},
                {QStringLiteral("hasDescription"), item.hasDescription()},
                {QStringLiteral("descriptionShown"), described},
                {QStringLiteral("watched"), item.watched},
                {QStringLiteral("thumbnail"), thumbnail},
                {QStringLiteral("voice"), optionalText(item.voice)},
                {QStringLiteral("url"), item.url},
                {QStringLiteral("season"), optionalText(item.season)},
                {QStringLiteral("episode"), optionalText(item.episode)},
                {QStringLiteral("lines"), item.lines()},
                {QStringLiteral("download"),
                 item.type == MovieUrlItem::Type::voice && item.voice ? MovieUrlItem::downloadStateName(item.downloadState)
                                                                      : QStringLiteral("unavailable")},
                {QStringLiteral("downloadPercent"), item.downloadPercent.value_or(-1)},
                {QStringLiteral("downloadId"), item.downloadId.value_or(QString())},
                {QStringLiteral("remembered"),
                 item.type == MovieUrlItem::Type::voice && chosenVoice && item.voice == chosenVoice},
                {QStringLiteral("seasonDownload"),
                 item.type == MovieUrlItem::Type::season && item.season && m_downloadManager
                     && !seasonVoices(*item.season).isEmpty()},
            };
            // The parent goes in before its children, which places them directly beneath it with a
            // depth one greater.
            out << row;
            if (expanded)
                flatten(item.items, key, depth + 1, last, out);
        }
    };
    // In the same order as kPrefixes and the list numbers, since one index serves all three.
    const QList<MovieUrlItem> *lists[] = {&m_videoItems, &m_torrentItems, &m_trailerItems};
    for (int list = 0; list < 3; ++list) {
        QList<QVariantMap> rows;
        flatten(*lists[list], kPrefixes[list], 0, true, rows);
        listRows(list)->setRows(rows);
    }
    // Lets the view read tabs() again, whose enabled flags follow the trees.
    emit tabsChanged();
}

QString DetailsViewModel::movieId() const
{
    return m_movie ? m_movie->id : QString();
}
QString DetailsViewModel::title() const
{
    return m_movie ? m_movie->title : QString();
}
QString DetailsViewModel::titleEnglish() const
{
    return m_movie ? m_movie->titleEnglish.value_or(QString()) : QString();
}
QString DetailsViewModel::poster() const
{
    return m_movie ? m_movie->poster.value_or(QString()) : QString();
}
QString DetailsViewModel::rating() const
{
    return m_movie ? m_movie->rating.value_or(QString()) : QString();
}
QString DetailsViewModel::quality() const
{
    return m_movie ? m_movie->collapseQuality.value_or(QString()) : QString();
}
QString DetailsViewModel::season() const
{
    return m_movie ? m_movie->season.value_or(QString()) : QString();
}
QString DetailsViewModel::series() const
{
    return m_movie ? m_movie->series.value_or(QString()) : QString();
}
QString DetailsViewModel::description() const
{
    return m_movie ? m_movie->description : QString();
}

QVariantList DetailsViewModel::ratings() const
{
    QVariantList out;
    if (!m_movie)
        return out;
    // Missing vote counts are handed over as an empty text.
    for (const FilmPage::Rating &r : FilmPage::ratings(*m_movie))
        out << QVariantMap{{QStringLiteral("label"), r.label},
                           {QStringLiteral("value"), r.value},
                           {QStringLiteral("votes"), r.votes.value_or(QString())},
                           {QStringLiteral("icon"), r.icon}};
    return out;
}

QStringList DetailsViewModel::tags() const
{
    return m_movie ? FilmPage::tags(*m_movie) : QStringList();
}
QStringList DetailsViewModel::facts() const
{
    return m_movie ? FilmPage::facts(*m_movie) : QStringList();
}
QStringList DetailsViewModel::lines() const
{
    return m_movie ? FilmPage::lines(*m_movie) : QStringList();
}
QVariantList DetailsViewModel::actors() const
{
    return m_movie ? people(m_movie->actors) : QVariantList();
}
QVariantList DetailsViewModel::actorsDubbing() const
{
    return m_movie ? people(m_movie->actorsDubbing) : QVariantList();
}

QVariantList DetailsViewModel::crew() const
{
    QVariantList out;
    if (m_movie)
        for (const FilmPage::CrewMember &c : FilmPage::crew(*m_movie))
            out << personMap(c.person, c.role);
    return out;
}

QVariantList DetailsViewModel::sequels() const
{
    QVariantList out;
    if (!m_movie)
        return out;
    // Keeps the film's order, because openSequel() uses the row index on this same list.
    for (const SequelDto &s : m_movie->sequels)
        out << QVariantMap{{QStringLiteral("id"), s.id},
                           {QStringLiteral("title"), s.title},
                           {QStringLiteral("genres"), s.genres},
                           {QStringLiteral("poster"), s.poster},
                           {QStringLiteral("rating"), s.overlRating}};
    return out;
}

QVariantList DetailsViewModel::tabs() const
{
    QVariantList out;
    // Asks the item trees, not the row models: an empty list still has one placeholder row there
    // and would look filled.
    for (const FilmPage::Tab &t : FilmPage::tabs(!m_videoItems.isEmpty(), !m_torrentItems.isEmpty(), !m_trailerItems.isEmpty()))
        out << QVariantMap{{QStringLiteral("label"), t.label}, {QStringLiteral("enabled"), t.enabled}};
    return out;
}

bool DetailsViewModel::torrentWarning() const
{
    // Without preferences the warning is shown, the same as when the switch is off.
    return !m_preferences || !m_preferences->torrentMainSwitchEnabled();
}

// Only the view gets the reversed order: comments stored as a, b, c come out as c, b, a, while
// m_comments stays as received.
QVariantList DetailsViewModel::commentsVariant() const
{
    QVariantList out;
    // Newest first: the service lists them oldest first.
    for (auto it = m_comments.crbegin(); it != m_comments.crend(); ++it)
        out << QVariantMap{
            {QStringLiteral("text"), it->text}, {QStringLiteral("autor"), it->autor}, {QStringLiteral("date"), it->date}};
    return out;
}
