// The film page's controller against the demo service.
#include "details_test_env.h"
#include "storage_test_env.h"
#include "ui/screens/details/details_view_model.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Demo films: 1151 is a series with comments; 1008 a film whose comments
// are empty (a multiple of 4).
const QString kSeries = QStringLiteral("1151");
const QString kFilm = QStringLiteral("1008");
// The showcase series after the generated catalogue: three named voices an episode.
const QString kShowcaseSeries = QStringLiteral("1423");

// Runs the event loop until the page stops loading and returns false after 20 seconds, so callers
// wrap it in QVERIFY. True means only that loading has ended. A failed load ends it too, so each
// case still has to check the error or the loaded data.
bool waitLoaded(DetailsViewModel &vm)
{
    return QTest::qWaitFor([&] { return !vm.loading(); }, 20000);
}
} // namespace

// One demo service process serves all cases, while init() and cleanup() build and drop a new
// environment and page around each. A case usually calls open(), waits with waitLoaded(), acts on
// the page and then checks the page, the repository and, where it matters, the service itself. The
// service is not restarted between cases, so a count it holds is better compared with a value read
// earlier in the same case than with a fixed number.
class TestDetailsViewModel : public QObject {
    Q_OBJECT
    DemoServiceProcess m_demo;
    // Must outlive vm, because the page is built from raw pointers into this environment. Members
    // are destroyed in reverse order, so declaring env first gives the right order even without
    // cleanup().
    std::unique_ptr<DetailsTestEnv> env;
    std::unique_ptr<DetailsViewModel> vm;

    // Selects a tile, then builds and starts a page for it. It returns while the page is still
    // loading, so a case can check the tile's data before it calls waitLoaded(). A second call
    // replaces the page; signal spies and pointers taken from the earlier one have to be made
    // again.
    void open(const QString &id, const QString &title = QStringLiteral("С плитки"))
    {
        // The page's constructor takes no film id. It learns its film from the app view model's
        // selection, so the tile has to be set before the page starts.
        env->appViewModel->setSelectedMovie(DetailsTestEnv::tile(id, title));
        // The new page is constructed before the assignment destroys the old one, so on a second
        // open() two pages exist for a moment on the same environment.
        vm = std::make_unique<DetailsViewModel>(env->repository.get(), env->appViewModel.get(), env->prefs.get(),
                                                env->downloads.get());
        vm->start();
    }

private slots:
    void initTestCase()
    {
        QString error;
        // When initTestCase() fails, Qt Test runs none of the cases, so a service that cannot
        // start is reported once, with its own error text.
        QVERIFY2(m_demo.start(QStringLiteral("none"), &error), qPrintable(error));
    }
    void init()
    {
        env = std::make_unique<DetailsTestEnv>(m_demo);
        // Player information is loaded before a case opens its page. If the check below fails, Qt
        // Test skips that case and goes on to the next.
        awaitTask(env->appViewModel->loadPlayerInfo());
        QVERIFY(env->appViewModel->playerInfo());
    }
    void cleanup()
    {
        // The page goes first because it holds pointers into env. Both resets also work on empty
        // pointers, which lets serviceFailureIsSaid() call cleanup() itself before Qt Test calls
        // it again.
        vm.reset();
        env.reset();
    }
    void cleanupTestCase() { m_demo.stop(); }

    void tileFirstThenTheFullRecord()
    {
        open(kSeries, QStringLiteral("С плитки"));
        // At once: what the tile knew, while loading.
        QVERIFY(vm->hasMovie());
        // These checks must come before waitLoaded(): the event loop has not run since open(), so
        // the tile's values are still in place.
        QVERIFY(vm->loading());
        QCOMPARE(vm->title(), QStringLiteral("С плитки"));
        QVERIFY(vm->description().isEmpty());
        QVERIFY(waitLoaded(*vm));
        QVERIFY(vm->loadError().isEmpty());
        // Comparing with the tile's title shows that the full record replaced it, without fixing
        // the service's title in the test.
        QVERIFY(vm->title() != QStringLiteral("С плитки"));
        QVERIFY(!vm->description().isEmpty());
        QVERIFY(vm->movie()->playerUrls.has_value());
        // The page also hands the full record to the app view model: the selection keeps its id
        // but now carries the player addresses that the tile lacked.
        QCOMPARE(env->appViewModel->selectedMovie()->id, kSeries);
        QVERIFY(env->appViewModel->selectedMovie()->playerUrls.has_value());
        QVERIFY(!vm->comments().isEmpty());
        QVERIFY(env->database->getMovie(kSeries).has_value()); // cached for offline use
        // A series: the video tab lists its seasons and can be chosen.
        QVERIFY(!vm->videoItems().isEmpty());
        QCOMPARE(vm->videoItems().first().type, MovieUrlItem::Type::season);
        QVERIFY(vm->selectTab(1));
        QCOMPARE(vm->currentTab(), 1);
    }

    void failedLoadKeepsTheTile()
    {
        // The demo service has no film under this id, so the load ends with an error and the tile
        // remains the only data to show.
        open(QStringLiteral("999999"), QStringLiteral("Неизвестный"));
        QVERIFY(waitLoaded(*vm));
        QCOMPARE(vm->loadError(), QStringLiteral("Не удалось загрузить информацию о фильме"));
        QVERIFY(vm->hasMovie());
        QCOMPARE(vm->title(), QStringLiteral("Неизвестный"));
        QVERIFY(vm->messageValue() == std::nullopt); // no dialog for it
        // Without player data only the synopsis and comments can be chosen.
        QVERIFY(!vm->selectTab(1));
        // selectTab() reports a disabled tab by returning false. Here index 1 and index 3 are
        // refused and index 4 is accepted.
        QVERIFY(!vm->selectTab(3));
        QVERIFY(vm->selectTab(4));
    }

    // The service down, stalled or failing: the page says which, with or
    // without a cached copy, and "Повторить" loads the film again.
    void serviceFailureIsSaid_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("kind");
        // -1 stands for "no HTTP status", since an offline or timed-out request gets no response.
        // The case turns it into std::nullopt; 503 stays 503.
        QTest::addColumn<int>("status");
        // Three kinds of failure, each without and with a cached copy, give six rows. The suffix
        // keeps the row names distinct, for example "timeout" and "timeout, cached copy".
        for (const bool cached : {false, true}) {
            const char *copy = cached ? ", cached copy" : "";
            QTest::addRow("offline%s", copy) << "closed" << cached << int(Failure::Kind::Offline) << -1;
            QTest::addRow("timeout%s", copy) << "stall" << cached << int(Failure::Kind::Timeout) << -1;
            QTest::addRow("server error%s", copy) << "503" << cached << int(Failure::Kind::ServerError) << 503;
        }
    }
    void serviceFailureIsSaid()
    {
        QFETCH(QString, peer);
        QFETCH(bool, cached);
        QFETCH(int, kind);
        QFETCH(int, status);
        // This case needs a scripted server instead of the demo service, so it drops the
        // environment that init() made and builds its own objects as locals.
        cleanup();
        StorageTestEnv local({"127.0.0.1"});
        // Cuts both timeouts to 400 ms, so the stalled rows fail long before the 20 seconds that
        // waitLoaded() allows.
        local.repository->api().client().setTimeouts(std::chrono::milliseconds(400), std::chrono::milliseconds(400));
        AppViewModel app(*local.prefs, *local.repository);
        // The handler captures this flag by reference. Setting it to true later turns the same
        // running server from a failing one into an answering one.
        bool answers = false;
        local.server.setHandler([&](const RecordedRequest &r) {
            if (answers && r.path == QLatin1String("/api-vyx/content/77/"))
                return ScriptedResponse::json(QByteArray("{\"id\":\"77\",\"title\":\"Из сервиса\"}"));
            if (answers)
                return ScriptedResponse::empty(404);
            // Only the film request, whose path contains "/content/", is left hanging. Other
            // requests get a 404 at once, so the timeout under test comes from the film's own
            // record.
            if (peer == QLatin1String("stall"))
                return r.path.contains(QLatin1String("/content/")) ? ScriptedResponse::stall() : ScriptedResponse::empty(404);
            return ScriptedResponse::empty(503);
        });
        if (peer == QLatin1String("closed"))
            local.server.close();
        if (cached) {
            // Tile, cache and service each give film 77 a different title, so the title on the
            // page tells which source it came from.
            MovieDto copy = DetailsTestEnv::tile(QStringLiteral("77"), QStringLiteral("Из кэша"));
            local.database->upsertMovie(copy);
        }
        app.setSelectedMovie(DetailsTestEnv::tile(QStringLiteral("77"), QStringLiteral("С плитки")));
        // No download manager is passed. The page has to load, fail and retry without one.
        DetailsViewModel page(local.repository.get(), &app, local.prefs.get(), nullptr);
        page.start();
        QVERIFY(waitLoaded(page));
        // Rebuilds the failure the page should have met and compares texts, so the message has to
        // fit both the kind and the status: 503 for the server error rows, no status for the
        // others.
        Failure expected{Failure::Kind(kind), status < 0 ? std::nullopt : std::optional<int>(status), {}};
        QCOMPARE(page.failureText(), expected.message());
        QCOMPARE(page.title(), cached ? QStringLiteral("Из кэша") : QStringLiteral("С плитки"));
        // The two texts are independent. With a cached copy there is a film to show, so
        // loadError() is empty, while failureText() still says that the service failed.
        QCOMPARE(page.loadError(), cached ? QString() : QStringLiteral("Не удалось загрузить информацию о фильме"));

        // The closed server is not reopened, so retrying is checked only for the stalled and 503
        // rows.
        if (peer == QLatin1String("closed"))
            return;
        answers = true;
        page.retry();
        // retry() has to set loading before it returns. Otherwise waitLoaded() would succeed at
        // once and the checks below would read the state from before the retry.
        QVERIFY(page.loading());
        QVERIFY(waitLoaded(page));
        QVERIFY(page.failureText().isEmpty());
        QVERIFY(page.loadError().isEmpty());
        QCOMPARE(page.title(), QStringLiteral("Из сервиса"));
    }

    void favourites()
    {
        open(kFilm);
        QVERIFY(waitLoaded(*vm));
        // A fixed clock makes the stored timestamp exact, so it can be compared for equality
        // below.
        vm->setClock([] { return qint64(1700000000000); });
        vm->toggleFavorite(1);
        QVERIFY(vm->isFavorite());
        const auto stored = env->repository->getFavoriteById(kFilm);
        QVERIFY(stored);
        QCOMPARE(stored->listId, qint64(1));
        QCOMPARE(stored->timestamp, qint64(1700000000000));
        QCOMPARE(stored->title, vm->title());
        // A second page on the same film sees it.
        DetailsViewModel other(env->repository.get(), env->appViewModel.get(), env->prefs.get(), nullptr);
        // The second page takes the film from the selection still held in env and shares no page
        // state with the first, so the favourite has to reach it through the common environment.
        other.start();
        QVERIFY(waitLoaded(other));
        QVERIFY(other.isFavorite());
        // Removing asks nothing.
        vm->toggleFavorite();
        QVERIFY(!vm->isFavorite());
        QVERIFY(!env->repository->getFavoriteById(kFilm));
    }

    void subscriptionNeedsAnAccount()
    {
        open(kSeries);
        QVERIFY(waitLoaded(*vm));
        // Clearing the user key signs the viewer out. The refused toggle must then leave both the
        // page's flag and the local record unchanged.
        env->prefs->setUserKey(std::nullopt);
        awaitTask(vm->toggleSubscription());
        QCOMPARE(vm->message(), QStringLiteral("login_required"));
        QVERIFY(!vm->isSubscribed());
        QVERIFY(!env->repository->getNotificationById(kSeries));
        vm->clearMessage();
        QVERIFY(vm->messageValue() == std::nullopt);

        env->prefs->setUserKey(QString::fromLatin1(DetailsTestEnv::kPremiumKey));
        // Asks the service for its subscription list anew on each call. That tells a subscription
        // that really reached the service from one that exists only in the local repository.
        const auto serviceIds = [&] {
            QStringList ids;
            for (const NotificationDto &n : awaitTask(
                     env->repository->networkManager().getListNotification(QString::fromLatin1(DetailsTestEnv::kPremiumKey))))
                ids << n.id;
            return ids;
        };
        awaitTask(vm->toggleSubscription());
        QVERIFY(vm->isSubscribed());
        QCOMPARE(env->repository->getNotificationById(kSeries)->title, vm->title());
        QVERIFY(serviceIds().contains(kSeries));
        // The same call now undoes the subscription, and it has to vanish from all three places:
        // the page, the repository and the service's list.
        awaitTask(vm->toggleSubscription());
        QVERIFY(!vm->isSubscribed());
        QVERIFY(!env->repository->getNotificationById(kSeries));
        QVERIFY(!serviceIds().contains(kSeries));
    }

    void ratingShowsTheServiceAnswer()
    {
        open(kFilm);
        QVERIFY(waitLoaded(*vm));
        // Votes are optional text, and a missing value is read as 0. With no votes yet, the count
        // after rating must be 1; with 41 it must be 42.
        const qlonglong votesBefore = vm->movie()->votesVyx.value_or(QStringLiteral("0")).toLongLong();
        awaitTask(vm->rateMovie(7));
        // Loads the film again after the rating, so the page's figures are compared with the
        // service's current record rather than with a sum the page could have worked out itself.
        const MovieDto after = *awaitTask(env->repository->getFullMovie(kFilm));
        QCOMPARE(vm->movie()->votesVyx, after.votesVyx);
        QCOMPARE(vm->movie()->votesVyx.value_or(QString()).toLongLong(), votesBefore + 1);
        // Compared as numbers, so two spellings of one rating, such as "8" and "8.0", count as
        // equal.
        QCOMPARE(vm->movie()->ratingVyx.value_or(QString()).toDouble(), after.ratingVyx.value_or(QString()).toDouble());
        QCOMPARE(vm->ratings().first().toMap().value("value").toString(), *vm->movie()->ratingVyx);
    }

    void comments()
    {
        open(kFilm);
        QVERIFY(waitLoaded(*vm));
        QVERIFY(vm->comments().isEmpty());
        // Signed out the service refuses with its own text.
        env->prefs->setUserKey(std::nullopt);
        awaitTask(vm->addComment(QStringLiteral("Без аккаунта")));
        QVERIFY(!vm->message().isEmpty());
        // The refusal's wording belongs to the service, so the case only requires that there is a
        // text and that it is not the success message.
        QVERIFY(vm->message() != QStringLiteral("Комментарий добавлен, обновите страницу"));
        QVERIFY(vm->comments().isEmpty());
        // Without this the refusal would still be set, and the next check could not show that
        // blank text produces no message.
        vm->clearMessage();
        // Blank text goes nowhere.
        awaitTask(vm->addComment(QStringLiteral("   ")));
        QVERIFY(vm->messageValue() == std::nullopt);

        env->prefs->setUserKey(QString::fromLatin1(DetailsTestEnv::kPremiumKey));
        awaitTask(vm->addComment(QStringLiteral("  Смотрится на одном дыхании \n")));
        QCOMPARE(vm->message(), QStringLiteral("Комментарий добавлен, обновите страницу"));
        // The new comment is in the page's list straight away, without a reload, and the spaces
        // and line break around the text are gone.
        QCOMPARE(vm->comments().size(), 1);
        QCOMPARE(vm->comments().first().text, QStringLiteral("Смотрится на одном дыхании"));
        QCOMPARE(vm->commentsVariant().first().toMap().value("text").toString(), QStringLiteral("Смотрится на одном дыхании"));
    }

    void playingMarksWatchedOnce()
    {
        open(kSeries);
        QVERIFY(waitLoaded(*vm));
        QSignalSpy played(vm.get(), &DetailsViewModel::playRequested);
        QSignalSpy transient(vm.get(), &DetailsViewModel::transientMessage);
        // Season 1, episode 1, its first voice: open, open, play.
        vm->activateRow(DetailsViewModel::Video, QStringLiteral("v/0"));
        vm->activateRow(DetailsViewModel::Video, QStringLiteral("v/0/0"));
        // A row key is the path of indexes in the tree: season 0, episode 0, voice 0. With both
        // parents open, the flat list starts with the season at 0, the episode at 1 and its first
        // voice at 2.
        QCOMPARE(vm->videoRows()->get(2).value("key").toString(), QStringLiteral("v/0/0/0"));
        QVERIFY(!vm->videoRows()->get(1).value("watched").toBool());
        vm->activateRow(DetailsViewModel::Video, QStringLiteral("v/0/0/0"));
        QCOMPARE(played.size(), 1);
        const QString address = played.first().first().toString();
        QVERIFY2(address.contains(QStringLiteral("/video.watch.php?conclusion=")), qPrintable(address));
        QCOMPARE(transient.size(), 0);
        // The mark shows at once, without a reload, and the pair is stored once.
        QVERIFY(vm->videoRows()->get(1).value("watched").toBool());
        QVERIFY(vm->movie()->watchedTimestamp > 0);
        // Playing has already marked season 1, episode 1. " 1 " with spaces names the same season,
        // so the list must stay at one entry.
        vm->markWatched(std::make_pair(QStringLiteral(" 1 "), QStringLiteral("1")));
        QCOMPARE(vm->watchedParts().size(), 1);

        // A player address the watch rules refuse: a message, nothing marked.
        vm->_playUrl(QStringLiteral("ftp://nowhere"), std::nullopt, QStringLiteral("3"), QStringLiteral("3"));
        QCOMPARE(played.size(), 1);
        QCOMPARE(transient.size(), 1);
        QVERIFY(transient.first().first().toString().startsWith(QStringLiteral("Bad state: ")));
        // Season 3, episode 3 differs from the stored pair, so a mark made in spite of the refusal
        // would have raised the count to 2.
        QCOMPARE(vm->watchedParts().size(), 1);
    }

    void voiceRowsGoToThePlaylistOnce()
    {
        open(kShowcaseSeries);
        QVERIFY(waitLoaded(*vm));
        QCOMPARE(vm->title(), QStringLiteral("Северный сигнал"));
        QSignalSpy transient(vm.get(), &DetailsViewModel::transientMessage);
        QSignalSpy played(vm.get(), &DetailsViewModel::playRequested);
        vm->activateRow(DetailsViewModel::Video, QStringLiteral("v/0"));
        vm->activateRow(DetailsViewModel::Video, QStringLiteral("v/0/0"));
        // Neither a season nor an episode is a watch link.
        vm->addRowToPlaylist(QStringLiteral("v/0"));
        vm->addRowToPlaylist(QStringLiteral("v/0/0"));
        QCOMPARE(transient.size(), 0);

        // The row without voice, and a named voice twice.
        const QString unnamed = QStringLiteral("v/0/0/0");
        const QString named = QStringLiteral("v/0/0/1");
        // An episode with several voices begins with a row that has no voice, so the first named
        // voice sits at index 1.
        QVERIFY(!vm->itemAt(DetailsViewModel::Video, unnamed)->voice);
        QVERIFY(vm->itemAt(DetailsViewModel::Video, named)->voice);
        vm->addRowToPlaylist(unnamed);
        vm->addRowToPlaylist(named);
        vm->addRowToPlaylist(named);
        QStringList messages;
        // A spy is a list of argument lists, one per signal; the first argument is the text. Three
        // calls must give two additions and one "already there".
        for (const QList<QVariant> &m : transient)
            messages << m.first().toString();
        QCOMPARE(messages,
                 QStringList({QStringLiteral("Добавлено в плейлист"), QStringLiteral("Добавлено в плейлист"),
                              QStringLiteral("Уже в плейлисте")}));

        // The playlist is read through a feed that has to be started first. QTRY_COMPARE keeps the
        // event loop running until both entries arrive; the repeated voice must not make a third.
        auto feed = env->repository->flowPlaylist();
        feed->start();
        QTRY_COMPARE(feed->value().size(), 2);
        // The row without a voice was added first, so index 0 holds it and index 1 holds the named
        // voice.
        const PlaylistItem stored = feed->value().at(1);
        const MovieUrlItem voice = *vm->itemAt(DetailsViewModel::Video, named);
        QCOMPARE(stored.movieId, kShowcaseSeries);
        QCOMPARE(stored.season, voice.season);
        QCOMPARE(stored.episode, voice.episode);
        QCOMPARE(stored.voice, voice.voice);
        QVERIFY(!feed->value().at(0).voice);
        // The entry plays what the row plays.
        vm->activateRow(DetailsViewModel::Video, named);
        QCOMPARE(played.size(), 1);
        QCOMPARE(stored.url, played.first().first().toString());
    }

    void openingTheLastItemScrolls()
    {
        open(kSeries);
        QVERIFY(waitLoaded(*vm));
        QSignalSpy reveal(vm.get(), &DetailsViewModel::revealBelowRequested);
        const int seasons = int(vm->videoItems().size());
        // Keys count from zero, so with three seasons the last is "v/2". The key follows the tree,
        // not the visible position, and stays valid after another season is opened above it.
        const QString last = QStringLiteral("v/%1").arg(seasons - 1);
        // With a single season "v/0" is itself the last row and would scroll, so the "no scroll"
        // check runs only when there are more.
        if (seasons > 1) {
            vm->activateRow(DetailsViewModel::Video, QStringLiteral("v/0"));
            QCOMPARE(reveal.size(), 0);
        }
        vm->activateRow(DetailsViewModel::Video, last);
        QCOMPARE(reveal.size(), 1);
        vm->activateRow(DetailsViewModel::Video, last); // closing does not scroll
        QCOMPARE(reveal.size(), 1);
    }

    void rebuildKeepsOpenRowsAndDescriptions()
    {
        open(kSeries);
        QVERIFY(waitLoaded(*vm));
        vm->activateRow(DetailsViewModel::Video, QStringLiteral("v/0"));
        vm->toggleDescription(DetailsViewModel::Video, QStringLiteral("v/0/0"));
        const int rows = vm->videoRows()->count();
        QVERIFY(vm->videoRows()->get(1).value("descriptionShown").toBool());
        vm->markWatched(std::make_pair(QStringLiteral("1"), QStringLiteral("2"))); // rebuilds the lists
        QCOMPARE(vm->videoRows()->count(), rows);
        QVERIFY(vm->videoRows()->get(1).value("descriptionShown").toBool());
        // The first episode shows its description but is not opened, so no voice rows come
        // between: row 0 is the season, row 1 the first episode, row 2 the second, which was just
        // marked.
        QVERIFY(vm->videoRows()->get(2).value("watched").toBool());
    }

    void torrentsGoToTheUrlOpener()
    {
        open(QStringLiteral("1001"));
        QVERIFY(waitLoaded(*vm));
        QList<QUrl> opened;
        // Replaces the opener, so links are collected here instead of being passed to the desktop.
        // Returning true reports that the link was opened.
        vm->setUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        QVERIFY(!vm->torrentItems().isEmpty());
        vm->activateRow(DetailsViewModel::Torrents, QStringLiteral("t/0"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("magnet"));
        // Text that is not a link must not reach the opener, so the count stays at 1.
        vm->_onTorrentMagnet(QStringLiteral("not a link at all"));
        QCOMPARE(opened.size(), 1);
        QVERIFY(vm->torrentWarning());
        // The setting is changed behind the page's back. The warning must follow at the next call,
        // without a reload.
        env->prefs->store().setValue(QStringLiteral("torrentMainSwitchEnabled"), true);
        QVERIFY(!vm->torrentWarning());
    }

    void downloadStartsFollowsAndDeletes()
    {
        open(kFilm);
        QVERIFY(waitLoaded(*vm));
        QSignalSpy transient(vm.get(), &DetailsViewModel::transientMessage);
        QSignalSpy confirm(vm.get(), &DetailsViewModel::deleteConfirmationRequested);
        // The film's first row with a voice.
        QString key;
        // Rows without a voice cannot be downloaded, so the search goes by the row's download
        // state instead of a fixed index. It keeps the key, which still finds the row if its
        // position changes.
        for (int i = 0; i < vm->videoRows()->count() && key.isEmpty(); ++i)
            if (vm->videoRows()->get(i).value("download").toString() == QLatin1String("available"))
                key = vm->videoRows()->get(i).value("key").toString();
        QVERIFY(!key.isEmpty());
        vm->downloadRow(key);
        QTRY_COMPARE_WITH_TIMEOUT(transient.size(), 1, 10000);
        QCOMPARE(transient.first().at(0).toString(), QStringLiteral("Загрузка началась — смотрите в «Загрузки»"));
        QCOMPARE(transient.first().at(1).toInt(), 4000);
        // A single download asks once where to save. The season download below must not ask at
        // all.
        QCOMPARE(env->saveQuestions, 1);
        // The macro evaluates the whole expression on each try, so the row is looked up by key and
        // read again every time until the download has finished.
        QTRY_COMPARE_WITH_TIMEOUT(vm->videoRows()->get(vm->videoRows()->indexOfKey(key)).value("download").toString(),
                                  QStringLiteral("downloaded"), 60000);
        const QString id = vm->videoRows()->get(vm->videoRows()->indexOfKey(key)).value("downloadId").toString();
        const QString path = env->downloads->findById(id)->savePath;
        QVERIFY(QFileInfo(path).size() > 0);

        // On a downloaded row the same call asks for confirmation instead of starting a transfer.
        // The signal carries the id and the question; the deletion itself happens in
        // deleteDownload().
        vm->downloadRow(key);
        QTRY_COMPARE(confirm.size(), 1);
        QCOMPARE(confirm.first().at(0).toString(), id);
        QCOMPARE(confirm.first().at(1).toString(),
                 QStringLiteral("Удалить скачанный файл «") + QFileInfo(path).fileName() + QStringLiteral("»?"));
        vm->deleteDownload(id);
        QTRY_COMPARE(vm->videoRows()->get(vm->videoRows()->indexOfKey(key)).value("download").toString(),
                     QStringLiteral("available"));
        // The file's removal is awaited separately, so the case does not depend on the row and the
        // disk changing at the same moment.
        QTRY_VERIFY(!QFileInfo::exists(path));
    }

    // "Скачать сезон": the season's voices with the remembered one first, then
    // every episode in one folder, named as single downloads; a second time
    // adds nothing while they run or once they are done.
    void seasonDownloadAddsEveryEpisodeOnce()
    {
        open(kShowcaseSeries);
        QVERIFY(waitLoaded(*vm));
        QCOMPARE(vm->videoRows()->get(0).value("type").toString(), QStringLiteral("season"));
        QVERIFY(vm->videoRows()->get(0).value("seasonDownload").toBool());
        const QString season = vm->videoRows()->get(0).value("season").toString();
        const QStringList plain = vm->seasonVoices(season);
        // With one voice, "last played comes first" would hold without any reordering, so the case
        // needs at least two.
        QVERIFY(plain.size() >= 2);
        // The voice played last comes first: remembered, then the film opened again.
        QVERIFY(vm->movie() && vm->movie()->collapseId && !vm->movie()->collapseId->isEmpty());
        const QString collapseId = *vm->movie()->collapseId;
        // The position is stored under collapseId, not the film's id. It names the last voice of
        // the plain order, which therefore has to move to the front.
        env->repository->database().saveWatchPosition(
            WatchPosition{collapseId, season, QStringLiteral("1"), plain.last(), 0, 0, QDateTime::currentMSecsSinceEpoch()});
        open(kShowcaseSeries);
        QVERIFY(waitLoaded(*vm));
        // Created after the second open(), because that call destroyed the page a spy made earlier
        // would have watched.
        QSignalSpy asked(vm.get(), &DetailsViewModel::seasonDownloadRequested);
        // This call only asks: the signal carries the season, the ordered voices and a title.
        // Downloads are added later by downloadSeason(), once a voice and a folder are known.
        vm->downloadSeasonRow(QStringLiteral("v/0"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(0).toString(), season);
        const QStringList voices = asked.first().at(1).toStringList();
        QCOMPARE(voices.first(), plain.last());
        // An equal count shows that the remembered voice was moved, not added a second time.
        QCOMPARE(voices.size(), plain.size());
        QVERIFY(asked.first().at(2).toString().endsWith(QStringLiteral(" — Сезон ") + season));

        QTemporaryDir folder;
        const QString voice = voices.first();
        QSignalSpy transient(vm.get(), &DetailsViewModel::transientMessage);
        const QStringList added = awaitTask(vm->downloadSeason(season, voice, folder.path()));
        QVERIFY(added.size() >= 2);
        QCOMPARE(env->saveQuestions, 0); // one folder for all, no dialog per episode
        QCOMPARE(transient.last().at(0).toString(),
                 QStringLiteral("Сезон %1 добавлен в загрузки: серий — %2").arg(season).arg(added.size()));
        for (const QString &id : added) {
            const auto e = env->downloads->findById(id);
            QVERIFY(e);
            QCOMPARE(e->voice, voice);
            QCOMPARE(QFileInfo(e->savePath).absolutePath(), folder.path());
            QCOMPARE(QFileInfo(e->savePath).fileName(),
                     MovieDownloadManager::_suggestedFileName(e->movieTitle, voice, e->season, e->episode));
        }
        // Repeated right after the first call, before the case has waited for any transfer. The
        // call after the wait covers finished files.
        QVERIFY(awaitTask(vm->downloadSeason(season, voice, folder.path())).isEmpty());
        QCOMPARE(transient.last().at(0).toString(), QStringLiteral("Все серии сезона уже скачаны или загружаются"));
        // Both conditions are needed: no transfer may be running and none may still be waiting in
        // the queue. Up to two minutes are allowed for the whole season.
        QVERIFY(
            QTest::qWaitFor([&] { return env->downloads->runningCount() == 0 && env->downloads->queue().isEmpty(); }, 120000));
        for (const QString &id : added)
            QCOMPARE(env->downloads->findById(id)->status, DownloadStatus::completed);
        QVERIFY(awaitTask(vm->downloadSeason(season, voice, folder.path())).isEmpty());

        // A relative folder is refused before anything is added.
        QVERIFY(awaitTask(vm->downloadSeason(season, plain.first(), QStringLiteral("relative/dir"))).isEmpty());
        QCOMPARE(transient.last().at(0).toString(), QStringLiteral("Укажите папку полным путём"));
    }

    void relatedFilmReplacesThePage()
    {
        // A film of a franchise: find one with sequels among the first series.
        QString withSequels;
        for (int id = 1151; id < 1240 && withSequels.isEmpty(); ++id) {
            const auto m = awaitTask(env->repository->getFullMovie(QString::number(id)));
            if (m && !m->sequels.isEmpty())
                withSequels = m->id;
        }
        QVERIFY(!withSequels.isEmpty());
        open(withSequels);
        QVERIFY(waitLoaded(*vm));
        // Leaves the first tab, so the return to tab 0 after openSequel() can be seen.
        QVERIFY(vm->selectTab(4));
        QSignalSpy top(vm.get(), &DetailsViewModel::scrollToTopRequested);
        // Read before openSequel(), which replaces the film this list belongs to.
        const QString next = QString::number(vm->movie()->sequels.first().id);
        vm->openSequel(0);
        QCOMPARE(top.size(), 1);
        QCOMPARE(vm->currentTab(), 0);
        // The new id, the first tab and the scroll request are in place as soon as openSequel()
        // returns; the full record follows once loading ends.
        QCOMPARE(vm->movieId(), next);
        QVERIFY(waitLoaded(*vm));
        QCOMPARE(env->appViewModel->selectedMovie()->id, next);
    }

    void watchedFeedFollowsTheDatabaseUntilDisposed()
    {
        open(kSeries);
        QVERIFY(waitLoaded(*vm));
        // A viewing recorded elsewhere (the player screen) reaches the list.
        env->repository->markAsWatched(kSeries, std::make_pair(QStringLiteral("1"), QStringLiteral("2")));
        QTRY_COMPARE_WITH_TIMEOUT(vm->watchedParts().size(), 1, 6000);
        vm->dispose();
        env->repository->markAsWatched(kSeries, std::make_pair(QStringLiteral("1"), QStringLiteral("3")));
        // Runs the event loop for 4500 ms, time in which a live feed could still report the new
        // viewing. The count must stay at 1 because the page was disposed before episode 3 was
        // marked.
        QTest::qWait(2 * 2000 + 500);
        QCOMPARE(vm->watchedParts().size(), 1);
    }
};

// Runs the cases under QCoreApplication, without a GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestDetailsViewModel)
#include "test_details_view_model.moc"
