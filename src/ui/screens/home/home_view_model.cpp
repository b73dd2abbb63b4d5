#include "ui/screens/home/home_view_model.h"

#include "data/update/update_platform.h"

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
#include <typeinfo>

Q_LOGGING_CATEGORY(lcHomeViewModel, "vyx.home")

namespace {
constexpr auto kLoadError = "Произошла ошибка при загрузке";
constexpr std::chrono::seconds kHistoryWait{5};

QString joinChosen(const QStringList &names, const QList<bool> &flags)
{
    QStringList chosen;
    for (int i = 0; i < flags.size() && i < names.size(); ++i) {
        if (flags[i])
            chosen.append(names[i]);
    }
    return chosen.join(QLatin1Char(','));
}

QList<bool> flagsFrom(const QVariantList &list, int size)
{
    QList<bool> out(size, false);
    for (int i = 0; i < size && i < list.size(); ++i)
        out[i] = list[i].toBool();
    return out;
}

QVariantList toVariant(const QList<bool> &flags)
{
    QVariantList out;
    out.reserve(flags.size());
    for (bool f : flags)
        out.append(f);
    return out;
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

HomeViewModel::HomeViewModel(QObject *parent)
    : QObject(parent), m_countries(kCountryCount, false), m_genres(kGenreCount, false)
{
    m_splashTimer.setSingleShot(true);
    m_splashTimer.setInterval(kSplashMs);
    connect(&m_splashTimer, &QTimer::timeout, this, [this] {
        if (m_appViewModel)
            m_appViewModel->setSplashShown(true);
    });
}

HomeViewModel::HomeViewModel(MainRepository *repository, AppViewModel *appViewModel, Preferences *preferences,
                             QObject *parent)
    : HomeViewModel(parent)
{
    m_repository = repository;
    m_appViewModel = appViewModel;
    m_preferences = preferences;
}

HomeViewModel::~HomeViewModel()
{
    // dispose(): the feed subscription and the timer end with the view model.
    disconnect(m_feed);
    m_splashTimer.stop();
}

QObject *HomeViewModel::repositoryObject() const { return m_repository; }
void HomeViewModel::setRepositoryObject(QObject *object)
{
    m_repository = qobject_cast<MainRepository *>(object);
}
QObject *HomeViewModel::appViewModelObject() const { return m_appViewModel; }
void HomeViewModel::setAppViewModelObject(QObject *object)
{
    m_appViewModel = qobject_cast<AppViewModel *>(object);
}
QObject *HomeViewModel::preferencesObject() const { return m_preferences; }
void HomeViewModel::setPreferencesObject(QObject *object)
{
    m_preferences = qobject_cast<Preferences *>(object);
}

void HomeViewModel::start()
{
    if (m_started || !m_repository)
        return;
    m_started = true;
    m_feed = connect(m_repository, &MainRepository::moviesFlow, this, &HomeViewModel::_onMovies);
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

void HomeViewModel::notify()
{
    emit changed();
    if (m_started)
        maybeShowUpdate();
}

// ---- tabs and listing ----

QList<Category> HomeViewModel::visibleCategories() const
{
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
    const int index = std::clamp(m_currentTab, 0, int(kAllCategories.size()) - 1);
    return kAllCategories[size_t(index)];
}

void HomeViewModel::refreshAllTabs(bool updateSearchHistory)
{
    _refresh(updateSearchHistory);
}

QCoro::Task<void> HomeViewModel::_refresh(bool updateSearchHistory)
{
    m_movies.clear();
    m_loading = true;
    m_lastLoadFailed = false;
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
    QPointer<HomeViewModel> self(this);
    QPointer<MainRepository> repository = m_repository;
    if (!repository)
        co_return;
    const QString query = m_searchText.trimmed();
    const ContentFilters filters = filterArguments();
    m_inFlight.insert(category, m_listing);
    if (firstPage)
        co_await repository->request(category, filters);
    else
        co_await repository->requestNextPage(category, filters);
    if (!self || !repository)
        co_return;
    m_inFlight.remove(category);
    if (firstPage && updateSearchHistory && !query.isEmpty()) {
        try {
            repository->addSearchHistory(query);
        } catch (const std::exception &e) {
            qCWarning(lcHomeViewModel).noquote() << "HomeViewModel: addSearchHistory failed: " + QString::fromUtf8(e.what());
        }
    }
    if (m_reloadCategory == category && category == currentCategory()) {
        m_reloadCategory.reset();
        const bool recordHistory = m_reloadRecordsHistory;
        co_await _load(category, true, recordHistory);
    }
}

void HomeViewModel::requestNextPage()
{
    if (m_loading || !m_repository)
        return;
    m_loading = true;
    notify();
    _load(currentCategory(), false, false);
}

void HomeViewModel::setCurrentTab(int index)
{
    if (index == m_currentTab)
        return;
    m_currentTab = index;
    refreshAllTabs();
}

void HomeViewModel::onScroll(qreal position, qreal maxScrollExtent)
{
    if (position >= maxScrollExtent - kPagingDistance)
        requestNextPage();
}

void HomeViewModel::_onMovies(Category category, const std::optional<QList<MovieDto>> &films)
{
    // A page of a listing that has been replaced since it was asked for (a
    // search, a filter or a tab change while it loaded) shows nothing and
    // ends no loading.
    if (const auto flight = m_inFlight.constFind(category); flight != m_inFlight.cend() && *flight != m_listing)
        return;
    m_loading = false;
    if (!films) {
        m_errorMessages.append(QString::fromUtf8(kLoadError));
        m_lastLoadFailed = true;
        if (m_movies.rowCount() > 0)
            emit nextPageFailed();
    } else if (category == currentCategory()) {
        m_lastLoadFailed = false;
        m_movies.append(*films);
    }
    notify();
}

// ---- search and filter ----

QVariantList HomeViewModel::countriesVariant() const { return toVariant(m_countries); }
QVariantList HomeViewModel::genresVariant() const { return toVariant(m_genres); }
QStringList HomeViewModel::genreNames() const { return FilterOptions::genreNames(); }
QStringList HomeViewModel::countryNames() const { return FilterOptions::countryNames(); }

QString HomeViewModel::minRating() const
{
    if (!m_minRating)
        m_minRating = m_preferences ? m_preferences->getMinRatingString() : QString();
    return *m_minRating;
}

bool HomeViewModel::hideTelesync() const
{
    if (!m_hideTelesync)
        m_hideTelesync = m_preferences && m_preferences->hideTelesync();
    return *m_hideTelesync;
}

bool HomeViewModel::hideFunDubbing() const
{
    if (!m_hideFunDubbing)
        m_hideFunDubbing = m_preferences && m_preferences->hideFunDubbing();
    return *m_hideFunDubbing;
}

bool HomeViewModel::hideNSFW() const
{
    if (!m_hideNSFW)
        m_hideNSFW = m_preferences && m_preferences->hideNSFW();
    return *m_hideNSFW;
}

void HomeViewModel::_loadFilterPreferences()
{
    m_minRating.reset();
    m_hideTelesync.reset();
    m_hideFunDubbing.reset();
    m_hideNSFW.reset();
    minRating();
    hideTelesync();
    hideFunDubbing();
    hideNSFW();
}

QStringList HomeViewModel::filterSummaryLines() const
{
    QStringList lines;
    if (!m_yearFrom.isEmpty()) {
        lines.append(m_yearTo.isEmpty() ? QStringLiteral("по году (%1)").arg(m_yearFrom)
                                        : QStringLiteral("по году (%1 – %2)").arg(m_yearFrom, m_yearTo));
    }
    const auto count = [](const QList<bool> &flags) { return int(std::count(flags.begin(), flags.end(), true)); };
    if (const int n = count(m_countries); n > 0)
        lines.append(QStringLiteral("по странам (%1 шт)").arg(n));
    if (const int n = count(m_genres); n > 0)
        lines.append(QStringLiteral("по жанрам (%1 шт)").arg(n));
    const QString savedRating = m_preferences ? m_preferences->getMinRatingString() : QString();
    if (minRating() != savedRating)
        lines.append(QStringLiteral("по рейтингу (%1)").arg(minRating()));
    if (hideTelesync() != (m_preferences && m_preferences->hideTelesync()))
        lines.append(QStringLiteral("не отображать TS"));
    if (hideFunDubbing() != (m_preferences && m_preferences->hideFunDubbing()))
        lines.append(QStringLiteral("оригинальная озвука"));
    return lines;
}

ContentFilters HomeViewModel::filterArguments() const
{
    ContentFilters f;
    f.search = nonEmpty(m_searchText);
    f.year = nonEmpty(m_yearFrom);
    f.toYear = nonEmpty(m_yearTo);
    if (m_preferences && m_preferences->minYear() >= 0)
        f.excludeYear = m_preferences->minYear();
    f.country = nonEmpty(joinChosen(FilterOptions::countryNames(), m_countries));
    f.genre = nonEmpty(joinChosen(FilterOptions::genreNames(), m_genres));
    f.excludeRating = nonEmpty(minRating());
    if (hideTelesync())
        f.excludeQuality = QStringLiteral("TS");
    if (hideFunDubbing())
        f.originalAudio = true;
    if (hideNSFW())
        f.age = true;
    return f;
}

void HomeViewModel::applySearch(const QString &text)
{
    m_searchText = text;
    m_currentTab = 0;
    refreshAllTabs(true);
}

void HomeViewModel::clearSearch()
{
    m_searchText.clear();
    refreshAllTabs();
}

void HomeViewModel::applyFilter(const QList<bool> &countries, const QList<bool> &genres, bool hideFunDubbing,
                                bool hideTelesync, const QString &yearTo, const QString &minRating,
                                const QString &yearFrom)
{
    m_countries = countries;
    m_countries.resize(kCountryCount, false);
    m_genres = genres;
    m_genres.resize(kGenreCount, false);
    m_hideFunDubbing = hideFunDubbing;
    m_hideTelesync = hideTelesync;
    m_yearTo = yearTo;
    m_minRating = minRating;
    m_yearFrom = yearFrom;
    refreshAllTabs();
}

void HomeViewModel::applyFilter(const QVariantList &countries, const QVariantList &genres, bool hideFunDubbing,
                                bool hideTelesync, const QString &yearTo, const QString &minRating,
                                const QString &yearFrom)
{
    applyFilter(flagsFrom(countries, kCountryCount), flagsFrom(genres, kGenreCount), hideFunDubbing, hideTelesync,
                yearTo, minRating, yearFrom);
}

void HomeViewModel::clearFilter()
{
    m_yearFrom.clear();
    m_yearTo.clear();
    m_countries.fill(false);
    m_genres.fill(false);
    _loadFilterPreferences();
    refreshAllTabs();
}

QCoro::Task<QList<HistoryDto>> HomeViewModel::getSearchHistory()
{
    if (!m_repository)
        co_return {};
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
    if (auto *info = QNetworkInformation::instance())
        m_offline = info->reachability() == QNetworkInformation::Reachability::Disconnected;
    notify();
}

void HomeViewModel::setOffline(bool offline)
{
    m_offline = offline;
    notify();
}

bool HomeViewModel::splashShown() const { return m_appViewModel && m_appViewModel->splashShown(); }
bool HomeViewModel::signedIn() const { return m_appViewModel && m_appViewModel->hasUser(); }
bool HomeViewModel::premium() const { return m_appViewModel && m_appViewModel->isPremiumUser(); }

// ---- update offer ----

QCoro::Task<void> HomeViewModel::_checkUpdate()
{
    QPointer<HomeViewModel> self(this);
    QPointer<MainRepository> repository = m_repository;
    if (!repository)
        co_return;
    try {
        const std::optional<UpdateCheckResult> result = co_await repository->checkUpdate();
        if (!self)
            co_return;
        m_updateResult = result;
        if (!result) {
            qCInfo(lcHomeViewModel).noquote() << "HomeViewModel: checkUpdate returned null (pcversion/ failed or empty)";
        } else {
            qCInfo(lcHomeViewModel).noquote()
                << QStringLiteral("HomeViewModel: update check OK server=%1 local=%2 newer=%3 url=%4")
                       .arg(result->version)
                       .arg(kLocalBuild)
                       .arg(result->version > kLocalBuild ? QStringLiteral("true") : QStringLiteral("false"),
                            result->url);
        }
        notify();
    } catch (const std::exception &e) {
        qCWarning(lcHomeViewModel).noquote() << QStringLiteral("HomeViewModel: checkUpdate threw %1\n%2")
                                                    .arg(QString::fromUtf8(e.what()),
                                                         QString::fromLatin1(typeid(e).name()));
    }
}

void HomeViewModel::maybeShowUpdate()
{
    if (!splashShown() || m_updateDialogShown || m_updateDeclined)
        return;
    if (!m_updateResult || m_updateResult->version <= kLocalBuild)
        return;
    // A copy the system's package manager owns is updated by it, not by us.
    if (!UpdatePlatform::selfUpdateAllowed(QCoreApplication::applicationDirPath()))
        return;
    m_updateDialogShown = true;
    emit offerUpdate(m_updateResult->changelog.value_or(QString()));
}

void HomeViewModel::declineUpdate()
{
    m_updateDeclined = true;
}

void HomeViewModel::updateDialogClosed(bool accepted, QObject *router)
{
    if (accepted) {
        if (auto *appRouter = qobject_cast<AppRouter *>(router); appRouter && m_updateResult)
            appRouter->openUpdate(*m_updateResult);
        emit updateAccepted();
    } else {
        m_updateDeclined = true;
    }
    dismissUpdate();
    m_updateDialogShown = false;
}

void HomeViewModel::dismissUpdate()
{
    m_updateResult.reset();
    notify();
}

void HomeViewModel::openMovie(int index, QObject *router)
{
    if (index < 0 || index >= m_movies.rowCount())
        return;
    if (auto *appRouter = qobject_cast<AppRouter *>(router))
        appRouter->openMovie(m_movies.movies().at(index));
}
