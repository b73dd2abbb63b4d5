// HomeViewModel against a scripted loopback catalogue.
#include "await_task.h"
#include "home_test_env.h"
#include "data/update/update_start.h"
#include "ui/screens/home/home_view_model.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {
// Gives the titles in row order. The test catalogue puts the category, and the search text if
// there is one, at the start of a title, so a test can tell which listing a film came from.
QStringList titles(HomeViewModel &vm)
{
    QStringList out;
    for (const MovieDto &m : vm.movies()->movies())
        out.append(m.title);
    return out;
}
} // namespace

// Each test makes its own HomeTestEnv and a view model over it, calls start(), then changes tab,
// search, filter or settings and reads back both the view model's state and the requests the
// server recorded. The environment is declared first, so it outlives the view model that points
// into it. Conditions that need an answer are polled; state that must change within the call is
// checked right after it.
class TestHomeViewModel : public QObject {
    Q_OBJECT
private slots:
    void firstPageThenPagingOnce()
    {
        HomeTestEnv env;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        // No event has been processed since start(), so the flag must be set by the call itself,
        // not by the answer.
        QVERIFY(vm.loading());
        QVERIFY(vm.showSpinner());
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        QVERIFY(!vm.loading());
        QCOMPARE(env.count(QStringLiteral("/content/"), QStringLiteral("all")), 1);

        // The distance is the second argument minus the first: 600 - 100 = 500 is still too far,
        // while 600 - 200 = 400 asks for the page.
        vm.onScroll(100, 600); // 500 from the end: nothing
        QCOMPARE(vm.loading(), false);
        vm.onScroll(200, 600); // 400 from the end: the next page, once
        vm.onScroll(300, 600);
        vm.onScroll(600, 600);
        // The first of the three calls set the flag and the other two met it, which is why a
        // single request for the second page is counted below.
        QVERIFY(vm.loading());
        QTRY_COMPARE(vm.movies()->rowCount(), 6);
        QCOMPARE(env.count(QStringLiteral("/content/page2")), 1);

        // The last page named no next one: the flag stays set and nothing is asked.
        vm.onScroll(600, 600);
        // Here the flag does not mean that a request is under way; it stays set at the end of the
        // listing and so blocks further ones.
        QVERIFY(vm.loading());
        awaitTask(env.repository->checkUpdate()); // a request sent after any page request would have been
        QCOMPARE(env.count(QStringLiteral("/content/page2")), 1);
        QCOMPARE(vm.movies()->rowCount(), 6);
    }

    void tabChangeShowsOnlyTheNewCategory()
    {
        HomeTestEnv env;
        // Holds the answer for "all" back for 400 ms, long enough for the "series" page to
        // overtake it.
        env.delays.insert(QStringLiteral("all"), 400);
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        bool lateAllPage = false;
        // Listens to the repository directly, because the view model gives no sign when it drops a
        // page.
        connect(env.repository.get(), &MainRepository::moviesFlow, this,
                [&](Category category) { lateAllPage = lateAllPage || category == Category::ALL; });
        vm.start();
        // The server must have the request before the tab changes; otherwise there would be no
        // late page to drop.
        QTRY_COMPARE(env.count(QStringLiteral("/content/"), QStringLiteral("all")), 1);
        vm.setCurrentTab(2);
        QCOMPARE(vm.currentCategory(), Category::SERIES);
        QVERIFY(vm.showSpinner());
        QTRY_COMPARE(env.count(QStringLiteral("/content/"), QStringLiteral("series")), 1);
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        QTRY_VERIFY(lateAllPage); // the late page of "all" arrives and is dropped
        // Three rows still: the late page was neither appended, which would make six, nor put in
        // place of the series.
        QCOMPARE(vm.movies()->rowCount(), 3);
        for (const QString &t : titles(vm))
            QVERIFY2(t.startsWith(QLatin1String("series")), qPrintable(t));

        // The current tab again reloads nothing.
        vm.setCurrentTab(2);
        // Checked with no wait in between, so a reload started by the call would show as loading.
        QVERIFY(!vm.loading());
        QCOMPARE(vm.movies()->rowCount(), 3);
    }

    // A search or a filter while a page of the same category still loads: the
    // repository takes one request per category at a time and drops the new
    // one, so the view model asks again once the old page has landed, and
    // never shows that old page under the new chip.
    void refreshWhileAPageLoads()
    {
        HomeTestEnv env;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        // Set after the first page is in, so it slows down the second page and leaves a gap in
        // which the search can be applied.
        env.delays.insert(QStringLiteral("all"), 500);
        vm.requestNextPage();
        // The request is now at the server and its answer is held back, which is the state the
        // search has to meet.
        QTRY_COMPARE(env.count(QStringLiteral("/content/page2")), 1);
        vm.applySearch(QStringLiteral("Дюна"));
        QVERIFY(vm.showSpinner());
        // The flag must stay set from the landing of the old page until the repeated request is
        // answered, or this poll would stop on the wrong listing. The long limit covers two
        // delayed answers in a row.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.loading(), 10000);
        const QStringList shown = titles(vm);
        QCOMPARE(shown.size(), 3);
        for (const QString &t : shown)
            QVERIFY2(t.startsWith(QStringLiteral("all[Дюна] 1.")), qPrintable(t));
        QCOMPARE(env.lastContentRequest()->queryValue(QStringLiteral("search")), QStringLiteral("Дюна"));
        // The history is written in the background, so its size is polled before the entry is
        // read.
        QTRY_COMPARE(awaitTask(vm.getSearchHistory()).size(), 1);
        QCOMPARE(awaitTask(vm.getSearchHistory()).first().query, QStringLiteral("Дюна"));
    }

    void visibleTabs_data()
    {
        // A group of -1 means that no user is set at all; the test body never passes that number
        // on. The rows treat groups 1 and 2 as premium and 5 as not. The eighth tab needs both a
        // premium group and adult films not hidden.
        QTest::addColumn<qint64>("group");
        QTest::addColumn<bool>("hideNSFW");
        QTest::addColumn<int>("tabs");
        QTest::addRow("signed out") << qint64(-1) << false << 7;
        QTest::addRow("not premium") << qint64(5) << false << 7;
        QTest::addRow("premium") << qint64(2) << false << 8;
        QTest::addRow("premium hiding adult") << qint64(1) << true << 7;
    }
    void visibleTabs()
    {
        QFETCH(qint64, group);
        QFETCH(bool, hideNSFW);
        QFETCH(int, tabs);
        HomeTestEnv env;
        // The setting and the user are in place before the view model exists, so its first tab
        // list is what gets checked.
        env.prefs->setHideNSFW(hideNSFW);
        if (group >= 0) {
            UserDto user;
            user.group = group;
            env.appViewModel->setUserDto(user);
        }
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        QCOMPARE(vm.tabTitles().size(), tabs);
        QCOMPARE(vm.tabTitles().first(), QStringLiteral("Главная"));
        // The adult tab is the last one, so hiding it makes "ТВ-Шоу" the last and leaves the
        // positions of the other tabs alone.
        QCOMPARE(vm.tabTitles().last(), tabs == 8 ? QStringLiteral("Для взрослых") : QStringLiteral("ТВ-Шоу"));
    }

    void searchGoesToHistory()
    {
        HomeTestEnv env;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        // Starts away from the first tab, so that the jump back to tab 0 on a search can be seen.
        vm.setCurrentTab(3);
        QTRY_VERIFY(!vm.loading());
        vm.applySearch(QStringLiteral("  Матрица "));
        QCOMPARE(vm.currentTab(), 0);
        QVERIFY(vm.hasActiveSearch());
        QTRY_VERIFY(!vm.loading());
        const auto request = env.lastContentRequest();
        QVERIFY(request);
        QCOMPARE(request->header("category"), QByteArray("all"));
        // The request keeps the spaces as given, while the history entry checked below is trimmed.
        QCOMPARE(request->queryValue(QStringLiteral("search")), QStringLiteral("  Матрица "));
        QTRY_COMPARE(awaitTask(vm.getSearchHistory()).size(), 1);
        QCOMPARE(awaitTask(vm.getSearchHistory()).first().query, QStringLiteral("Матрица"));

        vm.clearSearch();
        QVERIFY(!vm.hasActiveSearch());
        QTRY_VERIFY(!vm.loading());
        // The parameter must be missing altogether; an empty one would still be a value.
        QVERIFY(!env.lastContentRequest()->queryValue(QStringLiteral("search")));
        // Dropping the active search leaves its history entry in place; just clearSearchHistory()
        // removes it.
        QCOMPARE(awaitTask(vm.getSearchHistory()).size(), 1);

        vm.clearSearchHistory();
        QCOMPARE(awaitTask(vm.getSearchHistory()).size(), 0);
    }

    // The rating column is compared with the saved 7.0 that the test sets: "7.0" gives no line and
    // "6.5" does. An end year without a start year gives no line either, though the request still
    // carries it.
    void filterLines_data()
    {
        QTest::addColumn<QString>("yearFrom");
        QTest::addColumn<QString>("yearTo");
        QTest::addColumn<int>("countries");
        QTest::addColumn<int>("genres");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<bool>("hideTs");
        QTest::addColumn<bool>("original");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("year range") << "1990"
                                    << "2000" << 0 << 0 << "7.0" << false << false << QStringList{"по году (1990 – 2000)"};
        QTest::addRow("year from") << "1990"
                                   << "" << 0 << 0 << "7.0" << false << false << QStringList{"по году (1990)"};
        QTest::addRow("year to alone") << ""
                                       << "2000" << 0 << 0 << "7.0" << false << false << QStringList{};
        QTest::addRow("everything") << "1990"
                                    << "" << 3 << 2 << "6.5" << true << true
                                    << QStringList{"по году (1990)",    "по странам (3 шт)", "по жанрам (2 шт)",
                                                   "по рейтингу (6.5)", "не отображать TS",  "оригинальная озвука"};
        QTest::addRow("rating as saved") << ""
                                         << "" << 0 << 0 << "7.0" << false << false << QStringList{};
    }
    void filterLines()
    {
        QFETCH(QString, yearFrom);
        QFETCH(QString, yearTo);
        QFETCH(int, countries);
        QFETCH(int, genres);
        QFETCH(QString, rating);
        QFETCH(bool, hideTs);
        QFETCH(bool, original);
        QFETCH(QStringList, lines);
        HomeTestEnv env;
        // Saved before the view model is built, so that 7.0 is its starting value and the one that
        // clearFilter() goes back to.
        env.prefs->setMinRating(7.0);
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        // Moves off the first tab to show that a filter, unlike a search, keeps the current one.
        vm.setCurrentTab(1);
        QTRY_VERIFY(!vm.loading());
        // One flag for each country and genre, by position in the lists the view model uses.
        QList<bool> c(70, false), g(15, false);
        for (int i = 0; i < countries; ++i)
            c[i] = true;
        // Ticks every second genre: a count of 2 sets flags 0 and 2, which must come out as
        // "Боевик,Комедия" with the one between them left out.
        for (int i = 0; i < genres; ++i)
            g[i * 2] = true;
        // Mind the order of the arguments: the end year comes before the rating and the start year
        // last. Here they are strings alike, so a swap would still compile.
        vm.applyFilter(c, g, original, hideTs, yearTo, rating, yearFrom);
        QCOMPARE(vm.currentTab(), 1);
        QCOMPARE(vm.filterSummaryLines(), lines);
        // A page of the listing before the filter may still land first: wait
        // for the request that carries the filter.
        const auto expectedToYear = yearTo.isEmpty() ? std::nullopt : std::optional<QString>(yearTo);
        // The end year alone cannot pick out the "everything" row, where it is empty just as in
        // the listing before the filter. That row has three countries, so the country parameter is
        // asked for as well.
        const auto filtered = [&] {
            const auto r = env.lastContentRequest();
            return r && r->queryValue(QStringLiteral("toyear")) == expectedToYear
                && (countries != 3 || r->queryValue(QStringLiteral("country")).has_value());
        };
        QTRY_VERIFY(filtered());
        QTRY_VERIFY(!vm.loading());
        const auto request = env.lastContentRequest();
        QCOMPARE(request->queryValue(QStringLiteral("toyear")), expectedToYear);
        // True for the "everything" row alone; its three ticked flags are the first three
        // countries.
        if (countries == 3) {
            QCOMPARE(request->queryValue(QStringLiteral("country")), QStringLiteral("США,Албания,Аргентина"));
            QCOMPARE(request->queryValue(QStringLiteral("genre")), QStringLiteral("Боевик,Комедия"));
            QCOMPARE(request->queryValue(QStringLiteral("exclude_quality")), QStringLiteral("TS"));
        }

        // Clearing goes back to the saved settings, not to blanks: the rating reads 7.0 again, and
        // the genres are a full list of 15 flags, all off.
        vm.clearFilter();
        QCOMPARE(vm.filterSummaryLines(), QStringList{});
        QCOMPARE(vm.minRating(), QStringLiteral("7.0"));
        QCOMPARE(vm.genres(), QList<bool>(15, false));
    }

    // The saved filters reach the very first request, whatever order the
    // screen's bindings set the shared objects in and read the values.
    void savedFiltersOnTheFirstRequest()
    {
        HomeTestEnv env;
        env.prefs->setHideTelesync(true);
        env.prefs->setHideFunDubbing(true);
        env.prefs->setHideNSFW(true);
        env.prefs->setMinYear(1990);
        env.prefs->setMinRating(6.5);
        // Built without arguments and filled through properties by name, the way a QML screen does
        // it.
        HomeViewModel vm;
        // A binding may read the chip before the settings are set.
        QCOMPARE(vm.filterSummaryLines(), QStringList{});
        vm.setProperty("repository", QVariant::fromValue<QObject *>(env.repository.get()));
        vm.setProperty("appViewModel", QVariant::fromValue<QObject *>(env.appViewModel.get()));
        vm.setProperty("preferences", QVariant::fromValue<QObject *>(env.prefs.get()));
        // Called when the three objects are set; the first request is built from the settings they
        // bring.
        vm.start();
        QTRY_VERIFY(env.lastContentRequest().has_value());
        const RecordedRequest r = *env.lastContentRequest();
        QCOMPARE(r.queryValue(QStringLiteral("exclude_quality")), QStringLiteral("TS"));
        // The parameter names differ from the setters: the dubbing setting travels as
        // original_audio, the adult setting as age, and the year and the rating as exclude_year
        // and exclude_rating.
        QCOMPARE(r.queryValue(QStringLiteral("original_audio")), QStringLiteral("true"));
        QCOMPARE(r.queryValue(QStringLiteral("age")), QStringLiteral("true"));
        QCOMPARE(r.queryValue(QStringLiteral("exclude_year")), QStringLiteral("1990"));
        QCOMPARE(r.queryValue(QStringLiteral("exclude_rating")), QStringLiteral("6.5"));
        // Saved settings are sent but not listed, since the chip names just what differs from
        // them.
        QCOMPARE(vm.filterSummaryLines(), QStringList{});
        QVERIFY(vm.hideTelesync());
        QCOMPARE(vm.minRating(), QStringLiteral("6.5"));
    }

    // A change on the profile screen reloads the living home screen once,
    // and the next request carries it; the chip never names what the
    // request does not carry.
    void profileChangeReachesTheHomeScreen_data()
    {
        // In these rows TS is left out when either the dialog or the profile says so. The chip
        // names it only in the third row, where the choice is the dialog's alone.
        QTest::addColumn<bool>("dialogTs"); // the filter dialog's TS switch before the change
        QTest::addColumn<bool>("savedTs"); // the profile's change
        QTest::addColumn<bool>("sentTs");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("saved on") << false << true << true << QStringList{};
        QTest::addRow("dialog on, then saved on") << true << true << true << QStringList{};
        QTest::addRow("dialog on, saved stays off") << true << false << true << QStringList{"не отображать TS"};
    }
    void profileChangeReachesTheHomeScreen()
    {
        QFETCH(bool, dialogTs);
        QFETCH(bool, savedTs);
        QFETCH(bool, sentTs);
        QFETCH(QStringList, lines);
        HomeTestEnv env;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        if (dialogTs) {
            // Switches on just the TS flag; the two lists are all off and the end year, rating and
            // start year are left empty.
            vm.applyFilter(QList<bool>(70, false), QList<bool>(15, false), false, true, {}, {}, {});
            QTRY_COMPARE(env.count(QStringLiteral("/content/")), 2);
            QTRY_VERIFY(!vm.loading());
        }
        // Counted here because the rows with a dialog choice have already sent one request more.
        const int before = env.count(QStringLiteral("/content/"));
        env.prefs->setHideTelesync(savedTs);
        env.prefs->setTvToken(QStringLiteral("t")); // not a filter: no reload
        // Saving false over false changes nothing, so that row expects no reload. The others
        // expect exactly one, and the token must add none.
        QTRY_COMPARE(env.count(QStringLiteral("/content/")), before + (savedTs ? 1 : 0));
        QTRY_VERIFY(!vm.loading());
        QCOMPARE(env.lastContentRequest()->queryValue(QStringLiteral("exclude_quality")).has_value(), sentTs);
        QCOMPARE(vm.filterSummaryLines(), lines);
        QCOMPARE(vm.hideTelesync(), sentTs);

        // Switched off on the profile again: the next request goes without it,
        // and the dialog's own choice is gone only when the profile changed it.
        env.prefs->setHideTelesync(false);
        QTRY_VERIFY(!vm.loading());
        // A change of tab forces a new request, which shows what is sent after the second change
        // on the profile.
        vm.setCurrentTab(1);
        QTRY_VERIFY(!vm.loading());
        // True for the third row alone: there the saved value never changed, so the dialog's
        // choice lives on. In the second row the profile went on and off again, and that took the
        // dialog's choice with it.
        QCOMPARE(env.lastContentRequest()->queryValue(QStringLiteral("exclude_quality")).has_value(), dialogTs && !savedTs);
        QCOMPARE(vm.filterSummaryLines().contains(QStringLiteral("не отображать TS")), dialogTs && !savedTs);
    }

    // The dialog switching off what the profile saved on sends nothing, and
    // the chip does not claim it.
    void chipNeverContradictsTheRequest()
    {
        HomeTestEnv env;
        env.prefs->setHideTelesync(true);
        env.prefs->setMinRating(7.0);
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        QTRY_VERIFY(!vm.loading());
        // The TS flag is off and the rating empty, both against the saved settings, so the request
        // must carry neither.
        vm.applyFilter(QList<bool>(70, false), QList<bool>(15, false), false, false, {}, {}, {});
        QTRY_COMPARE(env.count(QStringLiteral("/content/")), 2);
        QTRY_VERIFY(!vm.loading());
        const RecordedRequest r = *env.lastContentRequest();
        QVERIFY(!r.queryValue(QStringLiteral("exclude_quality")));
        QVERIFY(!r.queryValue(QStringLiteral("exclude_rating")));
        QCOMPARE(vm.filterSummaryLines(), QStringList{});
    }

    // "Ничего не найдено" only for a listing that arrived empty: not while it
    // loads, not when it failed, not when it has films.
    void nothingFound_data()
    {
        // The first and third rows search for the same text and differ in whether the server
        // fails, which separates an empty answer from a missing one.
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("expected");
        QTest::addRow("nothing matches") << "пусто" << false << true;
        QTest::addRow("films found") << "Дюна" << false << false;
        QTest::addRow("the load failed") << "пусто" << true << false;
    }
    void nothingFound()
    {
        QFETCH(QString, search);
        QFETCH(bool, fails);
        QFETCH(bool, expected);
        HomeTestEnv env;
        // The empty page is given only while no category is set to fail; after that the same
        // search goes on to env.answer(), which returns the failure.
        env.server.setHandler([&env](const RecordedRequest &r) {
            if (env.failCategories.isEmpty() && r.queryValue(QStringLiteral("search")) == QStringLiteral("пусто"))
                return ScriptedResponse::json("{\"next_page\":null,\"items\":[]}");
            return env.answer(r);
        });
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        QTRY_VERIFY(!vm.loading());
        QVERIFY(!vm.showNothingFound());
        // Set after the first listing is in, so that the search is what fails.
        if (fails)
            env.failCategories.insert(QStringLiteral("all"));
        vm.applySearch(search);
        QVERIFY(vm.loading());
        // The old films are no longer the answer and the new ones have not come, so the line must
        // stay away while the page loads.
        QVERIFY(!vm.showNothingFound());
        QTRY_VERIFY(!vm.loading());
        QCOMPARE(vm.showNothingFound(), expected);
        QCOMPARE(vm.showLoadError(), fails);
    }

    void failedLoads()
    {
        HomeTestEnv env;
        env.failCategories.insert(QStringLiteral("all"));
        env.failSecondPages = true;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        // The signal is for later pages only: the failed first page must leave its count at 0, and
        // the failed second page brings it to 1.
        QSignalSpy nextFailed(&vm, &HomeViewModel::nextPageFailed);
        vm.start();
        QTRY_VERIFY(vm.showLoadError());
        QCOMPARE(vm.errorMessages(), QStringList{"Произошла ошибка при загрузке"});
        QCOMPARE(nextFailed.count(), 0);

        vm.setCurrentTab(1); // a good first page, then a failing second
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        QVERIFY(!vm.showLoadError());
        vm.requestNextPage();
        QTRY_COMPARE(nextFailed.count(), 1);
        // A failed second page leaves the first one on the screen.
        QCOMPARE(vm.movies()->rowCount(), 3);
        // Messages add up: one from the first tab's failed page and one from this second page, as
        // the change of tab does not clear them.
        QCOMPARE(vm.errorMessages().size(), 2);
    }

    // The listing says why it failed; the error messages keep their one text.
    void failureTexts_data()
    {
        // The kind travels as an int and is cast back in the test, and a status of -1 stands for
        // none.
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addRow("offline") << "closed" << int(Failure::Kind::Offline) << -1;
        QTest::addRow("timeout") << "stall" << int(Failure::Kind::Timeout) << -1;
        QTest::addRow("server error") << "500" << int(Failure::Kind::ServerError) << 500;
    }
    void failureTexts()
    {
        QFETCH(QString, peer);
        QFETCH(int, kind);
        QFETCH(int, status);
        HomeTestEnv env;
        // Cuts both time limits to 400 ms, so that the stalled answer turns into a timeout well
        // within the polling time.
        env.repository->api().client().setTimeouts(std::chrono::milliseconds(400), std::chrono::milliseconds(400));
        // Stalls the listing alone, so other requests are still answered in that row.
        env.server.setHandler([&env, peer](const RecordedRequest &r) {
            if (peer == QLatin1String("stall") && r.path.contains(QLatin1String("/content/")))
                return ScriptedResponse::stall();
            return env.answer(r);
        });
        // Needed by the "server error" row. The stalled row is caught by the handler before this
        // counts, and a closed server answers nothing.
        env.failCategories.insert(QStringLiteral("all"));
        if (peer == QLatin1String("closed"))
            env.server.close();
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        QTRY_VERIFY(vm.showLoadError());
        // Builds the expected failure from the row and compares its message, so the test holds no
        // copy of the wording.
        const Failure expected{Failure::Kind(kind), status < 0 ? std::nullopt : std::optional<int>(status), {}};
        QCOMPARE(vm.failureText(), expected.message());
        QCOMPARE(vm.errorMessages(), QStringList{"Произошла ошибка при загрузке"});
        // A retry is planned whatever the kind of failure, being offline included.
        QVERIFY(vm.retryScheduled());
    }

    // With the pages failing, scrolling asks for nothing while a retry waits;
    // the retry comes after a doubling delay or at once by "Повторить".
    void failedPagesBackOff()
    {
        HomeTestEnv env;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        // Shortened before start(), so that two failures and the timer's retry fit into a quick
        // test.
        vm.setFirstRetryDelay(300);
        vm.start();
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        env.failSecondPages = true;
        // A hundred calls with no event loop turn between them, which must add up to one request.
        for (int i = 0; i < 100; ++i)
            vm.onScroll(600, 600);
        QTRY_VERIFY(vm.showPageError());
        QCOMPARE(vm.failureText(), (Failure{Failure::Kind::ServerError, 500, {}}.message()));
        // This time events are processed between the calls, for 100 ms or more in all, so a
        // request let through by the waiting retry would reach the server and be counted.
        for (int i = 0; i < 100; ++i) {
            vm.onScroll(600, 600);
            QTest::qWait(1);
        }
        QCOMPARE(env.count(QStringLiteral("/content/page2")), 1);
        // The delay starts at 300 and doubles with each failure: 600 after the first and 1200
        // after the second. A page that arrives sets it back to 300.
        QCOMPARE(vm.retryDelayMs(), 600);

        QTRY_COMPARE(env.count(QStringLiteral("/content/page2")), 2); // the timer's retry
        QTRY_VERIFY(vm.retryScheduled());
        QCOMPARE(vm.retryDelayMs(), 1200);
        for (int i = 0; i < 100; ++i)
            vm.onScroll(600, 600);
        QCOMPARE(env.count(QStringLiteral("/content/page2")), 2);

        // Ended before retry(), so that the request it sends at once is the one that succeeds: the
        // third in all, after the first try and the timer's.
        env.failSecondPages = false;
        vm.retry(); // "Повторить"
        QTRY_COMPARE(vm.movies()->rowCount(), 6);
        QCOMPARE(env.count(QStringLiteral("/content/page2")), 3);
        QVERIFY(!vm.showPageError());
        QVERIFY(vm.failureText().isEmpty());
        QVERIFY(!vm.retryScheduled());
        // Success resets the whole failure state: the bar, the text, the planned retry and the
        // delay.
        QCOMPARE(vm.retryDelayMs(), 300);
    }

    // A failed first page is asked for again by the timer, once per delay.
    void failedFirstPageRetries()
    {
        HomeTestEnv env;
        env.failCategories.insert(QStringLiteral("all"));
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.setFirstRetryDelay(200);
        vm.start();
        QTRY_VERIFY(vm.showLoadError());
        QCOMPARE(env.count(QStringLiteral("/content/"), QStringLiteral("all")), 1);
        // Cleared before the delay has run out, so the timer's request meets a working server.
        // Nothing in the test calls retry(); the films can come only through the timer.
        env.failCategories.clear();
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        // Exactly two requests: the failed one and a single retry.
        QCOMPARE(env.count(QStringLiteral("/content/"), QStringLiteral("all")), 2);
        QVERIFY(!vm.showLoadError());
    }

    void updateOffer_data()
    {
        // The rows compare against a running build of 20503, so 20504 is the smallest version that
        // counts as newer. An empty body stands for a check that failed.
        QTest::addColumn<QByteArray>("pcversion");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("offered");
        const QByteArray newer("{\"version\":20504,\"url\":\"https://127.0.0.1/s.exe\",\"changelog\":\"Новое\"}");
        QTest::addRow("newer") << newer << false << true;
        QTest::addRow("same build") << QByteArray("{\"version\":20503,\"url\":\"https://127.0.0.1/s.exe\"}") << false << false;
        QTest::addRow("check fails") << QByteArray("") << false << false;
        // This run is the version put back after that update failed to start.
        QTest::addRow("newer, after a roll-back") << newer << true << false;
    }
    void updateOffer()
    {
        QFETCH(QByteArray, pcversion);
        QFETCH(bool, restored);
        QFETCH(bool, offered);
        // Stands in for a start after a roll-back. The variable must be set before
        // takeFromEnvironment() reads it.
        if (restored)
            qputenv(UpdateStart::kRestoredVariable, "1");
        UpdateStart::takeFromEnvironment();
        // Reads the environment again on the way out, early returns of failed checks included, so
        // that the mark of a restored version does not last into later tests.
        const auto normalStart = qScopeGuard([] { UpdateStart::takeFromEnvironment(); });
        HomeTestEnv env;
        env.pcversion = pcversion;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        QSignalSpy offers(&vm, &HomeViewModel::offerUpdate);
        vm.start();
        QTRY_COMPARE(env.count(QStringLiteral("/pcversion/")), 1);
        // The count above shows that the request was sent, not that it was answered; the pause
        // lets the answer come in while the splash is still up.
        QTest::qWait(100);
        QCOMPARE(offers.count(), 0); // not before the splash ends
        QTRY_VERIFY_WITH_TIMEOUT(env.appViewModel->splashShown(), 3000);
        // For rows without an offer the splash is now over, so a wrong offer would come in this
        // pause.
        if (!offered) {
            QTest::qWait(100);
            QCOMPARE(offers.count(), 0);
            return;
        }
        QTRY_COMPARE(offers.count(), 1);
        QCOMPARE(offers.first().first().toString(), QStringLiteral("Новое"));
        QVERIFY(vm.updateDialogShown());
        vm.setCurrentTab(1); // changes while the dialog is open offer nothing more
        QCOMPARE(offers.count(), 1);
        // Declining and closing are separate calls: the first records the refusal, the second
        // reports that the dialog is gone and, with false, leaves the router where it was.
        vm.declineUpdate();
        vm.updateDialogClosed(false, env.router.get());
        QVERIFY(!vm.hasUpdate());
        QVERIFY(vm.updateDeclined());
        QVERIFY(!vm.updateDialogShown());
        // Another change of tab after the refusal must not bring the offer back.
        vm.setCurrentTab(2);
        QTRY_VERIFY(!vm.loading());
        QCOMPARE(offers.count(), 1);
        QCOMPARE(env.router->location(), QStringLiteral("/x"));
    }

    void acceptedUpdateOpensTheUpdateScreen()
    {
        HomeTestEnv env;
        env.pcversion = "{\"version\":20600,\"url\":\"https://127.0.0.1/s.exe\",\"sha256\":\"ab\"}";
        // Ends the splash by hand, so that the offer depends on the answer alone.
        env.appViewModel->setSplashShown(true);
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        QSignalSpy offers(&vm, &HomeViewModel::offerUpdate);
        vm.start();
        QTRY_COMPARE(offers.count(), 1);
        // With true, closing the dialog opens the update screen and hands it the version from the
        // answer.
        vm.updateDialogClosed(true, env.router.get());
        QCOMPARE(env.router->current().screen, QStringLiteral("UpdateScreen"));
        QCOMPARE(env.router->current().params.value(QStringLiteral("version")).toLongLong(), 20600);
        QVERIFY(!vm.hasUpdate());
        // The update was used up by accepting it, so asking again offers nothing.
        vm.maybeShowUpdate();
        QCOMPARE(offers.count(), 1);
    }

    void openMoviePushesDetails()
    {
        HomeTestEnv env;
        HomeViewModel vm(env.repository.get(), env.appViewModel.get(), env.prefs.get());
        vm.start();
        QTRY_COMPARE(vm.movies()->rowCount(), 3);
        // Rows count from 0, so this is the second film. The film must be selected as well as the
        // screen opened, which the id check below confirms.
        vm.openMovie(1, env.router.get());
        QCOMPARE(env.router->location(), QStringLiteral("/n"));
        QVERIFY(env.appViewModel->selectedMovie());
        QCOMPARE(env.appViewModel->selectedMovie()->id, QStringLiteral("all-1-1"));
    }
};

QTEST_MAIN(TestHomeViewModel)
#include "test_home_view_model.moc"
