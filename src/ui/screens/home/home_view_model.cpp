/*
 * Loads the home screen's films page by page for the current tab, search and filter, and reports
 * all state through one changed signal. refresh() starts a new listing under a new number, _load()
 * runs the request, and the repository's signals bring the films or the failure to _onMovies().
 * Pages asked for under an older number are dropped there, and failed ones are retried with
 * growing delays. start() connects the signals and must run before films can arrive. notify() also
 * checks whether an update can be offered, since splash, visibility and check result may change in
 * any order.
 */
#include "ui/screens/home/home_view_model.h"

#include "data/update/update_platform.h"
#include "data/update/update_start.h"

#include "data/db/typed_feed.h"
#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"
#include "ui/screens/home/filter_options.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <algorithm>
#include <chrono>
#include <utility>
#include <typeinfo>
#include <utility>

Q_LOGGING_CATEGORY(lcHomeViewModel, "vyx.home")

namespace {
constexpr auto kLoadError = "Произошла ошибка при загрузке";
// Upper bound for waiting on the search history, so that its coroutine ends even if the feed stays
// silent.
constexpr std::chrono::seconds kHistoryWait{5};
} // namespace

HomeViewModel::HomeViewModel(QObject *parent) : ScreenController(parent)
{
    // The timers are only set up here; start() runs the splash timer and a failed load the retry
    // timer.
    m_splashTimer.setSingleShot(true);
    m_splashTimer.setInterval(kSplashMs);
    connect(&m_splashTimer, &QTimer::timeout, this, [this] {
        if (m_appViewModel)
            m_appViewModel->setSplashShown(true);
    });
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &HomeViewModel::retry);
}

HomeViewModel::HomeViewModel(MainRepository *repository, AppViewModel *appViewModel, Preferences *preferences, QObject *parent)
    : HomeViewModel(parent)
{
    setRepository(repository);
    setAppViewModel(appViewModel);
    setPreferences(preferences);
}

void HomeViewModel::preferencesSet(Preferences *)
{
    // The form reads the preferences by itself, so it needs the current object before its getters
    // are used.
    m_filter.setPreferences(m_preferences);
}

HomeViewModel::~HomeViewModel()
{
    // dispose(): the feed subscription and the timer end with the view model.
    disconnect(m_feed);
    disconnect(m_failureFeed);
    disconnect(m_settingsFeed);
    m_splashTimer.stop();
    m_retryTimer.stop();
}

void HomeViewModel::start()
{
    // Without a repository m_started stays false, so a later call can still start the screen.
    if (m_started || !m_repository)
        return;
    m_started = true;
    // Connected before refreshAllTabs() below, so that the answer to the first request finds its
    // receivers.
    m_failureFeed = connect(m_repository, &MainRepository::moviesFailed, this, &HomeViewModel::onMoviesFailed);
    m_feed = connect(m_repository, &MainRepository::moviesFlow, this, &HomeViewModel::_onMovies);
    if (m_preferences)
        m_settingsFeed = connect(m_preferences, &Preferences::changed, this, &HomeViewModel::onSettingsChanged);
    if (m_appViewModel) {
        connect(m_appViewModel, &AppViewModel::changed, this, &HomeViewModel::notify);
    }
    refreshAllTabs();
    _checkUpdate();
    m_splashTimer.start();
    if (m_appViewModel)
        m_appViewModel->startLoadPlayerInfo();
    _checkConnectivity();
    // The screen's first frame comes after this call.
    QTimer::singleShot(0, this, &HomeViewModel::maybeShowUpdate);
}

void HomeViewModel::onSettingsChanged()
{
    const SavedFilters now = SavedFilters::of(m_preferences);
    // The preferences signal covers other settings too; only a change in the filter values reloads
    // the films.
    if (now == m_savedFilters)
        return;
    // Must come before the snapshot is replaced, because the form finds the changed settings by
    // comparing with the old one.
    m_filter.savedChanged(m_savedFilters);
    m_savedFilters = now;
    // The adult tab may have gone; it is the last one, so no other moves.
    if (m_currentTab >= visibleCategories().size())
        m_currentTab = 0;
    // A profile screen on top changes a field per key press: reload once,
    // when this screen shows again.
    if (m_shown)
        refreshAllTabs();
    else
        m_refreshWhenShown = true;
}

void HomeViewModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // The flag is taken only when the screen appears, so hiding it leaves a pending reload in
    // place. refresh() notifies by itself, hence the else.
    if (shown && std::exchange(m_refreshWhenShown, false))
        refreshAllTabs();
    else
        notify();
}

void HomeViewModel::notify()
{
    emit changed();
    if (m_started)
        maybeShowUpdate();
}

// ---- tabs and listing ----

QList<Category> HomeViewModel::visibleCategories() const
{
    // Adult categories need both a premium user and the setting switched off. Without an app view
    // model premium() is false, so they are hidden.
    const bool hideAdult = (m_preferences && m_preferences->hideNSFW()) || !premium();
    QList<Category> out;
    for (Category c : kAllCategories) {
        if (!(hideAdult && categoryIsAdult(c)))
            out.append(c);
    }
    return out;
}

QStringList HomeViewModel::tabTitles() const
{
    QStringList titles;
    for (Category c : visibleCategories())
        titles.append(categoryTitle(c));
    return titles;
}

Category HomeViewModel::currentCategory() const
{
    // The tab position indexes the full category list, which fits the visible tabs as long as
    // hidden categories come last. Clamping keeps a stray index inside the array.
    const int index = std::clamp(m_currentTab, 0, int(kAllCategories.size()) - 1);
    return kAllCategories[size_t(index)];
}

bool HomeViewModel::showNothingFound() const
{
    // An empty list alone is not enough: it is also empty while loading, after a failure and
    // before the first answer.
    return m_movies.rowCount() == 0 && !m_loading && !m_lastLoadFailed && m_listingArrived;
}

void HomeViewModel::refreshAllTabs(bool updateSearchHistory)
{
    // The returned task is dropped on purpose: QCoro tasks start at once and run on without an
    // owner. Only the current category is loaded.
    refresh(updateSearchHistory);
}

QCoro::Task<void> HomeViewModel::refresh(bool updateSearchHistory)
{
    // This load uses the settings as they are now, so they become the base for the next comparison
    // and settle a reload put off while hidden.
    m_savedFilters = SavedFilters::of(m_preferences);
    m_refreshWhenShown = false;
    m_movies.clear();
    m_loading = true;
    m_lastLoadFailed = false;
    m_listingArrived = false;
    m_failureText.clear();
    cancelRetry();
    // From here on a page still in flight belongs to an older listing, and _onMovies() ignores it.
    ++m_listing;
    m_reloadCategory.reset();
    notify();
    if (!m_repository)
        co_return;
    const Category category = currentCategory();
    if (m_inFlight.contains(category)) {
        // The repository takes one page request per category at a time and
        // would drop this one: ask again once the page in flight has landed.
        m_reloadCategory = category;
        m_reloadRecordsHistory = updateSearchHistory;
        co_return;
    }
    co_await _load(category, true, updateSearchHistory);
}

QCoro::Task<void> HomeViewModel::_load(Category category, bool firstPage, bool updateSearchHistory)
{
    // The view model or the repository can be destroyed while the coroutine is suspended, so both
    // are checked again after the wait.
    QPointer<HomeViewModel> self(this);
    QPointer<MainRepository> repository = m_repository;
    if (!repository)
        co_return;
    // Taken before the wait, since the search text may have changed by the time the request ends.
    const QString query = m_searchText.trimmed();
    const ContentFilters filters = filterArguments();
    // Remembers the listing this request belongs to. It must be set before the request goes out,
    // because _onMovies() compares it with the current number.
    m_inFlight.insert(category, m_listing);
    if (firstPage)
        co_await repository->request(category, filters);
    else
        co_await repository->requestNextPage(category, filters);
    if (!self || !repository)
        co_return;
    m_inFlight.remove(category);
    // Only first pages that asked for it record the query, and blank text is left out.
    if (firstPage && updateSearchHistory && !query.isEmpty()) {
        try {
            repository->addSearchHistory(query);
        } catch (const std::exception &e) {
            qCWarning(lcHomeViewModel).noquote() << "HomeViewModel: addSearchHistory failed: " + QString::fromUtf8(e.what());
        }
    }
    // Serves the refresh that found this category busy. Say a search starts listing 5 while a page
    // of listing 4 loads: that page is dropped, and this call then loads the first page of listing
    // 5.
    if (m_reloadCategory == category && category == currentCategory()) {
        // Cleared before the nested call, which would otherwise find the request again at its own
        // end and load without stopping.
        m_reloadCategory.reset();
        const bool recordHistory = m_reloadRecordsHistory;
        co_await _load(category, true, recordHistory);
    }
}

void HomeViewModel::requestNextPage()
{
    // While a failed page waits for its retry, scrolling asks for nothing.
    if (m_loading || !m_repository || m_retryTimer.isActive())
        return;
    // Set before the request so that further scroll events during the load return at the check
    // above.
    m_loading = true;
    notify();
    _load(currentCategory(), false, false);
}

void HomeViewModel::setCurrentTab(int index)
{
    // Selecting the open tab again keeps its films; another index begins a new listing.
    if (index == m_currentTab)
        return;
    m_currentTab = index;
    refreshAllTabs();
}

void HomeViewModel::onScroll(qreal position, qreal maxScrollExtent)
{
    // Scrolling calls this repeatedly near the end, and requestNextPage() ignores the calls it
    // can't use.
    if (position >= maxScrollExtent - kPagingDistance)
        requestNextPage();
}

void HomeViewModel::_onMovies(Category category, const std::optional<QList<MovieDto>> &films)
{
    // A page of a listing that has been replaced since it was asked for (a
    // search, a filter or a tab change while it loaded) shows nothing and
    // ends no loading.
    const std::optional<Failure> failure = std::exchange(m_failure, std::nullopt);
    // A category without an entry in m_inFlight is accepted; only a recorded older number rejects
    // the page.
    if (const auto flight = m_inFlight.constFind(category); flight != m_inFlight.cend() && *flight != m_listing)
        return;
    m_loading = false;
    if (!films) {
        m_errorMessages.append(QString::fromUtf8(kLoadError));
        m_lastLoadFailed = true;
        // If no reason was delivered beforehand, the answer counts as unreadable.
        m_failureText = failure.value_or(Failure::unreadableAnswer()).message();
        if (category == currentCategory()) {
            // With no films on screen the first page is missing, so the retry must start the
            // listing again instead of asking for the next page.
            m_retryFirstPage = m_movies.rowCount() == 0;
            scheduleRetry();
        }
        if (m_movies.rowCount() > 0)
            emit nextPageFailed();
    } else if (category == currentCategory()) {
        m_lastLoadFailed = false;
        m_failureText.clear();
        // Only a successful page brings the delay back to its first value; repeated failures keep
        // lengthening it.
        m_retryDelayMs = m_firstRetryMs;
        m_listingArrived = true;
        // refresh() emptied the model, so appending serves the first page as well as later ones.
        m_movies.append(*films);
    }
    notify();
}

void HomeViewModel::onMoviesFailed(Category category, const Failure &failure)
{
    Q_UNUSED(category);
    // Only stored here: the _onMovies() call that follows takes it out and does the error
    // handling, so it can't be attached to a later page.
    m_failure = failure;
}

void HomeViewModel::scheduleRetry()
{
    m_retryTimer.start(m_retryDelayMs);
    // The current delay is used first and doubled for the next failure: 2000 now means 4000 next,
    // unless kMaxRetryMs is lower.
    m_retryDelayMs = std::min(m_retryDelayMs * 2, kMaxRetryMs);
}

void HomeViewModel::cancelRetry()
{
    // Leaves the delay as it is, because retry() passes through here by way of refresh() and would
    // otherwise start over with the shortest wait.
    m_retryTimer.stop();
}

void HomeViewModel::retry()
{
    // When called before the timer fires, it must be stopped first, as requestNextPage() refuses
    // to run while it is active.
    m_retryTimer.stop();
    if (m_retryFirstPage || m_movies.rowCount() == 0)
        refreshAllTabs(false);
    else
        requestNextPage();
}

// ---- search and filter ----

QVariantList HomeViewModel::countriesVariant() const
{
    return HomeFilterForm::toVariant(countries());
}
QVariantList HomeViewModel::genresVariant() const
{
    return HomeFilterForm::toVariant(genres());
}
QStringList HomeViewModel::genreNames() const
{
    return FilterOptions::genreNames();
}
QStringList HomeViewModel::countryNames() const
{
    return FilterOptions::countryNames();
}
QString HomeViewModel::minRating() const
{
    return m_filter.minRating();
}
bool HomeViewModel::hideTelesync() const
{
    return m_filter.hideTelesync();
}
bool HomeViewModel::hideFunDubbing() const
{
    return m_filter.hideFunDubbing();
}
bool HomeViewModel::hideNSFW() const
{
    return m_filter.hideNSFW();
}
QStringList HomeViewModel::filterSummaryLines() const
{
    return m_filter.summaryLines();
}
ContentFilters HomeViewModel::filterArguments() const
{
    return m_filter.arguments(m_searchText);
}

void HomeViewModel::applySearch(const QString &text)
{
    m_searchText = text;
    // Set directly, as setCurrentTab() would start a load of its own before the one below.
    m_currentTab = 0;
    refreshAllTabs(true);
}

void HomeViewModel::clearSearch()
{
    m_searchText.clear();
    refreshAllTabs();
}

void HomeViewModel::applyFilter(const QList<bool> &countries, const QList<bool> &genres, bool hideFunDubbing, bool hideTelesync,
                                const QString &yearTo, const QString &minRating, const QString &yearFrom)
{
    m_filter.apply(countries, genres, hideFunDubbing, hideTelesync, yearTo, minRating, yearFrom);
    refreshAllTabs();
}

void HomeViewModel::applyFilter(const QVariantList &countries, const QVariantList &genres, bool hideFunDubbing, bool hideTelesync,
                                const QString &yearTo, const QString &minRating, const QString &yearFrom)
{
    // Brings the lists from QML to the fixed flag counts, then continues in the typed overload.
    applyFilter(HomeFilterForm::flagsFrom(countries, kCountryCount), HomeFilterForm::flagsFrom(genres, kGenreCount),
                hideFunDubbing, hideTelesync, yearTo, minRating, yearFrom);
}

void HomeViewModel::clearFilter()
{
    m_filter.clear();
    refreshAllTabs();
}

QCoro::Task<QList<HistoryDto>> HomeViewModel::getSearchHistory()
{
    if (!m_repository)
        co_return {};
    // Owned by the coroutine, so the feed lives through the wait and ends when the list has been
    // returned.
    std::unique_ptr<TypedFeed<HistoryDto>> feed;
    try {
        feed = m_repository->getSearchHistory();
    } catch (const std::exception &e) {
        qCWarning(lcHomeViewModel).noquote() << "HomeViewModel: getSearchHistory failed: " + QString::fromUtf8(e.what());
        co_return {};
    }
    feed->start();
    // The feed's first list; a query that never completes gives no history.
    const auto arrived = co_await qCoro(feed.get(), &DbFeed::updated, kHistoryWait);
    if (!arrived)
        co_return {};
    co_return feed->value();
}

void HomeViewModel::loadSearchHistory()
{
    // The pointer is passed as an argument, not captured: arguments are copied into the coroutine,
    // while captures would vanish with the temporary lambda at the first suspension.
    [](QPointer<HomeViewModel> self) -> QCoro::Task<void> {
        const QList<HistoryDto> history = co_await self->getSearchHistory();
        if (!self)
            co_return;
        QStringList queries;
        for (const HistoryDto &h : history)
            queries.append(h.query);
        emit self->searchHistoryLoaded(queries);
    }(QPointer<HomeViewModel>(this));
}

void HomeViewModel::clearSearchHistory()
{
    if (!m_repository)
        return;
    try {
        m_repository->clearSearchHistory();
    } catch (const std::exception &e) {
        qCWarning(lcHomeViewModel).noquote() << "HomeViewModel: clearSearchHistory failed: " + QString::fromUtf8(e.what());
    }
}

// ---- shell state ----

void HomeViewModel::_checkConnectivity()
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    // Only Disconnected counts as offline; unknown or merely local reachability does not. Without
    // a backend the flag keeps its value.
    if (auto *info = QNetworkInformation::instance())
        m_offline = info->reachability() == QNetworkInformation::Reachability::Disconnected;
    notify();
}

void HomeViewModel::setOffline(bool offline)
{
    m_offline = offline;
    notify();
}

bool HomeViewModel::splashShown() const
{
    // Without an app view model the splash counts as still showing, which also holds back the
    // update offer.
    return m_appViewModel && m_appViewModel->splashShown();
}
bool HomeViewModel::signedIn() const
{
    return m_appViewModel && m_appViewModel->hasUser();
}
bool HomeViewModel::premium() const
{
    return m_appViewModel && m_appViewModel->isPremiumUser();
}

// ---- update offer ----

QCoro::Task<void> HomeViewModel::_checkUpdate()
{
    QPointer<HomeViewModel> self(this);
    QPointer<MainRepository> repository = m_repository;
    if (!repository)
        co_return;
    try {
        const std::optional<UpdateCheckResult> result = co_await repository->checkUpdate();
        // Has to precede any use of m_update, which is gone if the screen closed during the check.
        if (!self)
            co_return;
        m_update.setResult(result);
        notify();
    } catch (const std::exception &e) {
        qCWarning(lcHomeViewModel).noquote() << QStringLiteral("HomeViewModel: checkUpdate threw %1\n%2")
                                                    .arg(QString::fromUtf8(e.what()), QString::fromLatin1(typeid(e).name()));
    }
}

void HomeViewModel::maybeShowUpdate()
{
    // A copy the system's package manager owns is updated by it, not by us.
    if (!UpdatePlatform::selfUpdateAllowed(QCoreApplication::applicationDirPath()))
        return;
    // The update this run rolled back from would fail the same way: it is
    // not offered again by itself (About still checks on request).
    if (UpdateStart::restored())
        return;
    // Never over another screen: a covered screen keeps the offer for later.
    if (!m_shown)
        return;
    // Comes last because take() marks the dialog open; an earlier return leaves the offer
    // untouched for the next notify().
    if (const std::optional<QString> changelog = m_update.take(splashShown()))
        emit offerUpdate(*changelog);
}

void HomeViewModel::postponeUpdate()
{
    // No notify() here: it would reach maybeShowUpdate() and could make the same offer again at
    // once.
    m_update.postpone();
}

void HomeViewModel::declineUpdate()
{
    m_update.decline();
}

void HomeViewModel::updateDialogClosed(bool accepted, AppRouter *router)
{
    // Fetches the result before it is forgotten; the notify() below then finds nothing left to
    // offer.
    const std::optional<UpdateCheckResult> install = m_update.closed(accepted);
    if (accepted) {
        if (auto *appRouter = router; appRouter && install)
            appRouter->openUpdate(*install);
        // Sent for every acceptance, even when there was no router or result to open the update
        // with.
        emit updateAccepted();
    }
    notify();
}

void HomeViewModel::dismissUpdate()
{
    m_update.dismiss();
    notify();
}

void HomeViewModel::openMovie(int index, AppRouter *router)
{
    // The row may be outdated, since a refresh empties the list at once.
    if (index < 0 || index >= m_movies.rowCount())
        return;
    if (auto *appRouter = router)
        appRouter->openMovie(m_movies.movies().at(index));
}
