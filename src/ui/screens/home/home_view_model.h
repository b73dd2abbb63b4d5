#pragma once

#include "ui/components/screen_controller.h"
#include "core/version.h"
#include "data/api/content_filters.h"
#include "data/api/failure.h"
#include "data/dto/category.h"
#include "data/dto/history_dto.h"
#include "data/dto/movie_dto.h"
#include "data/dto/update_check_result.h"
#include "ui/screens/home/home_filter_form.h"
#include "ui/screens/home/home_update_offer.h"
#include "ui/screens/home/movie_list_model.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// State and service traffic of the home screen: tabs, the listing with its
/// paging, search, load errors and connectivity here; the filter form
/// (HomeFilterForm) and the update offer (HomeUpdateOffer) are kept apart
/// behind this one QML-facing controller. The screen creates it, sets the
/// three shared objects and calls start().
class HomeViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY changed)
    Q_PROPERTY(MovieListModel *movies READ movies CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QStringList errorMessages READ errorMessages NOTIFY changed)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    Q_PROPERTY(bool showLoadError READ showLoadError NOTIFY changed)
    Q_PROPERTY(bool showNothingFound READ showNothingFound NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool showPageError READ showPageError NOTIFY changed)

    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool hasActiveSearch READ hasActiveSearch NOTIFY changed)
    Q_PROPERTY(QString yearFrom READ yearFrom NOTIFY changed)
    Q_PROPERTY(QString yearTo READ yearTo NOTIFY changed)
    Q_PROPERTY(QVariantList countries READ countriesVariant NOTIFY changed)
    Q_PROPERTY(QVariantList genres READ genresVariant NOTIFY changed)
    Q_PROPERTY(QString minRating READ minRating NOTIFY changed)
    Q_PROPERTY(bool hideTelesync READ hideTelesync NOTIFY changed)
    Q_PROPERTY(bool hideFunDubbing READ hideFunDubbing NOTIFY changed)
    Q_PROPERTY(bool hideNSFW READ hideNSFW NOTIFY changed)
    Q_PROPERTY(QStringList filterSummaryLines READ filterSummaryLines NOTIFY changed)
    Q_PROPERTY(QStringList genreNames READ genreNames CONSTANT)
    Q_PROPERTY(QStringList countryNames READ countryNames CONSTANT)

    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(bool splashShown READ splashShown NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool premium READ premium NOTIFY changed)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY changed)
    /// The screen is the one on top (not covered by another screen).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)

public:
    static constexpr int kLocalBuild = AppVersion::kBuild;
    static constexpr qreal kPagingDistance = 400;
    static constexpr int kSplashMs = 1000;
    static constexpr int kGenreCount = HomeFilterForm::kGenreCount;
    static constexpr int kCountryCount = HomeFilterForm::kCountryCount;
    // A failed page is asked for again after a delay that doubles up to the cap.
    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kMaxRetryMs = 60000;

    explicit HomeViewModel(QObject *parent = nullptr);
    /// Convenience for C++ owners (tests): sets the shared objects.
    HomeViewModel(MainRepository *repository, AppViewModel *appViewModel, Preferences *preferences, QObject *parent = nullptr);
    ~HomeViewModel() override;

    /// Subscribes to the page feed, loads the first page, checks for an
    /// update, starts the splash timer, asks for the service configuration
    /// and checks connectivity once. Later calls do nothing.
    Q_INVOKABLE void start();

    // Tabs and listing
    QList<Category> visibleCategories() const;
    QStringList tabTitles() const;
    int currentTab() const { return m_currentTab; }
    Category currentCategory() const;
    MovieListModel *movies() { return &m_movies; }
    bool loading() const { return m_loading; }
    QStringList errorMessages() const { return m_errorMessages; }
    bool showSpinner() const { return m_movies.rowCount() == 0 && m_loading; }
    bool showLoadError() const { return m_movies.rowCount() == 0 && !m_loading && m_lastLoadFailed; }
    /// The listing (a search, a filter or a category) came back empty.
    bool showNothingFound() const;
    /// Why the last page of the listing failed; empty while nothing failed.
    QString failureText() const { return m_failureText; }
    /// A next page failed while films are shown.
    bool showPageError() const { return m_movies.rowCount() > 0 && m_lastLoadFailed; }
    /// "Повторить": the failed page at once. The retry timer does the same later.
    Q_INVOKABLE void retry();
    bool retryScheduled() const { return m_retryTimer.isActive(); }
    int retryDelayMs() const { return m_retryDelayMs; }
    /// For tests: the first retry delay (doubling from there).
    void setFirstRetryDelay(int ms) { m_firstRetryMs = m_retryDelayMs = ms; }

    Q_INVOKABLE void refreshAllTabs(bool updateSearchHistory = false);
    Q_INVOKABLE void requestNextPage();
    Q_INVOKABLE void setCurrentTab(int index);
    /// Paging: the grid's scroll position against its maximum extent.
    Q_INVOKABLE void onScroll(qreal position, qreal maxScrollExtent);

    // Search and filter
    QString searchText() const { return m_searchText; }
    bool hasActiveSearch() const { return !m_searchText.trimmed().isEmpty(); }
    QString yearFrom() const { return m_filter.yearFrom(); }
    QString yearTo() const { return m_filter.yearTo(); }
    const QList<bool> &countries() const { return m_filter.countries(); }
    const QList<bool> &genres() const { return m_filter.genres(); }
    QVariantList countriesVariant() const;
    QVariantList genresVariant() const;
    QString minRating() const;
    bool hideTelesync() const;
    bool hideFunDubbing() const;
    bool hideNSFW() const;
    QStringList filterSummaryLines() const;
    QStringList genreNames() const;
    QStringList countryNames() const;
    /// The filter values handed to the repository.
    ContentFilters filterArguments() const;

    Q_INVOKABLE void applySearch(const QString &text);
    Q_INVOKABLE void clearSearch();
    void applyFilter(const QList<bool> &countries, const QList<bool> &genres, bool hideFunDubbing, bool hideTelesync,
                     const QString &yearTo, const QString &minRating, const QString &yearFrom);
    Q_INVOKABLE void applyFilter(const QVariantList &countries, const QVariantList &genres, bool hideFunDubbing,
                                 bool hideTelesync, const QString &yearTo, const QString &minRating, const QString &yearFrom);
    Q_INVOKABLE void clearFilter();
    /// The first value of the history feed arrives on searchHistoryLoaded.
    Q_INVOKABLE void loadSearchHistory();
    QCoro::Task<QList<HistoryDto>> getSearchHistory();
    Q_INVOKABLE void clearSearchHistory();

    // Shell state
    bool offline() const { return m_offline; }
    bool splashShown() const;
    bool signedIn() const;
    bool premium() const;

    // Update offer
    const std::optional<UpdateCheckResult> &updateResult() const { return m_update.result(); }
    bool hasUpdate() const { return m_update.result().has_value(); }
    bool updateDialogShown() const { return m_update.dialogShown(); }
    bool updateDeclined() const { return m_update.declined(); }
    QCoro::Task<void> _checkUpdate();
    /// Emits offerUpdate when the splash is over, the screen is shown, no
    /// dialog is open, the offer was not declined and a newer build is known.
    Q_INVOKABLE void maybeShowUpdate();
    /// The offer could not be opened (the screen got covered meanwhile): it
    /// waits for the next time the screen is shown.
    Q_INVOKABLE void postponeUpdate();
    bool shown() const { return m_shown; }
    /// Shown again: a filter setting changed meanwhile reloads the listing
    /// once, and a waiting offer opens.
    void setShown(bool shown);
    /// The dialog's skip action.
    Q_INVOKABLE void declineUpdate();
    /// The dialog closed: accepted opens the update screen through router.
    Q_INVOKABLE void updateDialogClosed(bool accepted, AppRouter *router);
    Q_INVOKABLE void dismissUpdate();

    /// Opens the film at index through the router's "open a film" callback.
    Q_INVOKABLE void openMovie(int index, AppRouter *router);

    /// For tests: overrides what the connectivity service reported.
    void setOffline(bool offline);

signals:
    void changed();
    /// Open the update dialog with this changelog (empty for none).
    void offerUpdate(const QString &changelog);
    /// A next page failed while films are shown.
    void nextPageFailed();
    void searchHistoryLoaded(const QStringList &queries);
    /// The update screen was requested (also done through the router).
    void updateAccepted();

private:
    void preferencesSet(Preferences *previous) override;

    void _onMovies(Category category, const std::optional<QList<MovieDto>> &films);
    void onMoviesFailed(Category category, const Failure &failure);
    void scheduleRetry();
    void cancelRetry();
    QCoro::Task<void> refresh(bool updateSearchHistory);
    /// One page request of the current listing; records the search after a
    /// first page when asked, then runs a reload that waited for it.
    QCoro::Task<void> _load(Category category, bool firstPage, bool updateSearchHistory);
    void _checkConnectivity();
    /// Tells the listeners, then looks whether the update may be offered now.
    void notify();
    /// The settings changed: a saved filter that differs reloads the listing.
    void onSettingsChanged();

    bool m_started = false;

    int m_currentTab = 0;
    MovieListModel m_movies;
    // Bumped by every refresh: pages that arrive for an older listing are dropped.
    int m_listing = 0;
    // Our page request in flight per category, with the listing it belongs to.
    QHash<Category, int> m_inFlight;
    // A refresh that has to wait for the page in flight of its category.
    std::optional<Category> m_reloadCategory;
    bool m_reloadRecordsHistory = false;
    bool m_loading = false;
    bool m_lastLoadFailed = false;
    // A page of the current listing has arrived (empty or not).
    bool m_listingArrived = false;
    QStringList m_errorMessages;
    std::optional<Failure> m_failure;
    QString m_failureText;
    QTimer m_retryTimer;
    int m_firstRetryMs = kFirstRetryMs;
    int m_retryDelayMs = kFirstRetryMs;
    // What the retry asks for again.
    bool m_retryFirstPage = true;

    QString m_searchText;
    HomeFilterForm m_filter;
    // The saved filters the current listing was asked with.
    SavedFilters m_savedFilters;
    QMetaObject::Connection m_settingsFeed;
    bool m_shown = true;
    bool m_refreshWhenShown = false;

    bool m_offline = false;
    HomeUpdateOffer m_update{kLocalBuild};
    QTimer m_splashTimer;
    QMetaObject::Connection m_feed;
    QMetaObject::Connection m_failureFeed;
};
