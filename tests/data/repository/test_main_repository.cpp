/*
 * Runs MainRepository against a scripted loopback server and checks what reaches its callers, the
 * stored user key and the database. Each test gets a new environment from init(), scripts replies
 * with route() or setHandler(), and then calls the repository through repo(). Results come back
 * two ways: awaitTask() returns the outcome of a single task, while catalogue pages arrive through
 * the moviesFlow signal and are collected in m_events. The requests the server recorded show what
 * was sent, and what was not.
 */
#include "await_task.h"
#include "repository_test_env.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// RepositoryTestEnv::count() compares whole paths, so counting kContent leaves out longer ones
// such as /api-vyx/content/9/.
const QString kContent = QStringLiteral("/api-vyx/content/");
const QString kDomain = QStringLiteral("/api-vyx/domain/");
const QString kFranchise = QStringLiteral("/franchise/details");

// Builds a catalogue page. nextPage goes in as raw JSON, so a caller passes the quotes itself:
// "\"\"" is an empty string value. The ids "1,2" become two items titled T1 and T2. An empty ids
// still gives one item, with an empty id, because split() returns one element for it.
QByteArray page(const QByteArray &nextPage, const QByteArray &ids)
{
    QByteArray items;
    for (const QByteArray &id : ids.split(','))
        items += QByteArray(items.isEmpty() ? "" : ",") + "{\"id\":\"" + id + "\",\"title\":\"T" + id + "\"}";
    return "{\"next_page\":" + nextPage + ",\"items\":[" + items + "]}";
}

using PageEvent = std::pair<Category, std::optional<QList<MovieDto>>>;

} // namespace

class TestMainRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<RepositoryTestEnv> m_env;
    // Pages in the order they were emitted. An event whose list is nullopt stands for a page that
    // failed, which differs from a page with an empty list.
    QList<PageEvent> m_events;

    // Valid between init() and cleanup(), while m_env is set.
    MainRepository &repo() { return *m_env->repository; }
    ScriptedHttpServer &server() { return m_env->server; }

private slots:
    void init()
    {
        // The environment starts with a stored user key, so a test can tell whether a failure
        // cleared it.
        m_env = std::make_unique<RepositoryTestEnv>(QStringLiteral("secret-key"));
        m_events.clear();
        // Connected before a test makes its first request, so no page is missed. The connection
        // goes away with the repository in cleanup(), so pages are not recorded twice in the next
        // test.
        connect(m_env->repository.get(), &MainRepository::moviesFlow, this,
                [this](Category c, const std::optional<QList<MovieDto>> &items) {
                    m_events.append({c, items});
                });
    }
    void cleanup() { m_env.reset(); }

    void oneRequestPerCategoryAtATime()
    {
        ScriptedResponse slow = ScriptedResponse::json(page("\"content/?page=2\"", "1,2"));
        // The delay keeps the first MOVIES request in flight while the second one is made.
        slow.delayMs = 300;
        server().route(kContent, slow);
        repo().request(Category::MOVIES, {});
        repo().request(Category::MOVIES, {});
        // Holds as soon as request() returns, before the event loop has run again.
        QVERIFY(repo().isLoading(Category::MOVIES));
        repo().request(Category::SERIES, {}); // other categories load beside it
        QTRY_COMPARE(m_events.size(), 2);
        // Longer than the 300 ms delay, so a reply to a second MOVIES request would have arrived
        // by now and raised the count.
        QTest::qWait(400);
        QCOMPARE(m_events.size(), 2);
        // One request for MOVIES and one for SERIES; the repeated MOVIES call sent nothing.
        QCOMPARE(m_env->count(kContent), 2);
        QVERIFY(!repo().isLoading(Category::MOVIES));
        int movies = 0;
        for (const PageEvent &e : m_events)
            movies += e.first == Category::MOVIES;
        QCOMPARE(movies, 1);
        QCOMPARE(m_events[0].second->size(), 2);
    }

    void nextPageRules()
    {
        server().route(kContent, ScriptedResponse::json(page("\"content/next?page=2\"", "1")));
        // The relative next_page "content/next?page=2" is expected below /api-vyx/, so this route
        // makes the second page fail while the first one succeeds.
        server().route(QStringLiteral("/api-vyx/content/next"), ScriptedResponse::empty(500));
        awaitTask(repo().request(Category::ANIME, {}));
        QCOMPARE(repo().nextPage(Category::ANIME), QStringLiteral("content/next?page=2"));

        // A failed page emits none and keeps the known next page.
        awaitTask(repo().requestNextPage(Category::ANIME, {}));
        QCOMPARE(m_events.size(), 2);
        QVERIFY(!m_events[1].second);
        QCOMPARE(repo().nextPage(Category::ANIME), QStringLiteral("content/next?page=2"));

        // An empty "next_page" ends the listing: the next request is a no-op.
        server().route(kContent, ScriptedResponse::json(page("\"\"", "2")));
        awaitTask(repo().request(Category::ANIME, {}));
        // Forgets the earlier traffic, so that the zero below speaks for requestNextPage() alone.
        server().clearRequests();
        awaitTask(repo().requestNextPage(Category::ANIME, {}));
        QCOMPARE(server().requests().size(), 0);
        // The first page, the failed one and the reloaded one. The no-op added no event, not even
        // an empty one.
        QCOMPARE(m_events.size(), 3);
        // A category never loaded has no next page either.
        awaitTask(repo().requestNextPage(Category::TOONS, {}));
        QCOMPARE(server().requests().size(), 0);
    }

    void unauthorizedClearsKeyAndRetriesWithoutHeaders_data()
    {
        // Status of the answer to the second request, the one without the key.
        QTest::addColumn<int>("retryStatus");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addRow("retry succeeds") << 200 << QStringLiteral("Из сервиса");
        QTest::addRow("retry fails, cached copy") << 401 << QStringLiteral("Из кэша");
    }
    void unauthorizedClearsKeyAndRetriesWithoutHeaders()
    {
        QFETCH(int, retryStatus);
        QFETCH(QString, expectedTitle);
        MovieDto cached;
        cached.id = QStringLiteral("5");
        cached.title = QStringLiteral("Из кэша");
        // The cached title differs from the service's, so the title that comes back shows which
        // source was used.
        m_env->database->upsertMovie(cached);
        // The userkey header tells the two attempts apart: a request that carries it gets 401, and
        // the one without it gets retryStatus.
        server().setHandler([retryStatus](const RecordedRequest &r) {
            if (r.hasHeader("userkey"))
                return ScriptedResponse::empty(401);
            if (retryStatus != 200)
                return ScriptedResponse::empty(retryStatus);
            return ScriptedResponse::json(QStringLiteral("{\"id\":\"5\",\"title\":\"Из сервиса\"}").toUtf8());
        });
        const auto movie = awaitTask(repo().getFullMovie(QStringLiteral("5")));
        QVERIFY(movie);
        QCOMPARE(movie->title, expectedTitle);
        // Holds for both rows: the key is dropped even when the retry succeeds.
        QVERIFY(!m_env->prefs->userKey());
        const QList<RecordedRequest> requests = server().requests();
        // Exactly one retry. In the row where the retry gets 401 as well, it does not start
        // another round.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].header("userkey"), QByteArray("secret-key"));
        QVERIFY(!requests[1].hasHeader("userkey"));
    }

    void otherFailuresGiveNone()
    {
        server().route(QStringLiteral("/api-vyx/content/9/"), ScriptedResponse::text("<html>oops</html>"));
        QVERIFY(!awaitTask(repo().getFullMovie(QStringLiteral("9"))));
        // An unreadable body is no sign of a rejected key, so the key stays and no second request
        // follows.
        QCOMPARE(m_env->prefs->userKey(), QStringLiteral("secret-key"));
        QCOMPARE(server().requests().size(), 1);
    }

    // The reason of a failure reaches the caller; the log line stays and no exception escapes.
    void failureKinds_data()
    {
        // peer selects the server's behaviour in failureKinds(). A status of -1 means that the
        // failure carries none, matching value_or(-1) there.
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("serviceText");
        QTest::addRow("closed port") << "closed" << int(Failure::Kind::Offline) << -1 << "";
        QTest::addRow("hang-up") << "hangup" << int(Failure::Kind::Offline) << -1 << "";
        QTest::addRow("stalled") << "stall" << int(Failure::Kind::Timeout) << -1 << "";
        QTest::addRow("server error") << "503" << int(Failure::Kind::ServerError) << 503 << "";
        QTest::addRow("unreadable answer") << "html" << int(Failure::Kind::ServerError) << -1 << "";
        QTest::addRow("refused with its text") << "403" << int(Failure::Kind::Refused) << 403 << "invalid token";
        QTest::addRow("refused without text") << "404" << int(Failure::Kind::Refused) << 404 << "";
    }
    void failureKinds()
    {
        QFETCH(QString, peer);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, serviceText);
        // Short limits let the stalled row end in under a second or so instead of waiting for the
        // client's usual timeouts.
        m_env->repository->api().client().setTimeouts(std::chrono::milliseconds(400), std::chrono::milliseconds(400));
        server().setHandler([peer](const RecordedRequest &) {
            if (peer == QLatin1String("hangup"))
                return ScriptedResponse::hangUp();
            if (peer == QLatin1String("stall"))
                return ScriptedResponse::stall();
            if (peer == QLatin1String("html"))
                return ScriptedResponse::text("<html>oops</html>");
            if (peer == QLatin1String("403"))
                return ScriptedResponse::json("{\"error\":\"invalid token\"}", 403);
            // Serves the rows named by a bare number: "503" becomes status 503. The "closed" row
            // does not get here, as its server no longer listens.
            return ScriptedResponse::empty(peer.toInt());
        });
        if (peer == QLatin1String("closed"))
            server().close();
        const Result<MovieDto> movie = awaitTask(repo().fetchFullMovie(QStringLiteral("7")));
        QVERIFY(!movie.ok());
        QCOMPARE(int(movie.failure().kind), kind);
        QCOMPARE(movie.failure().status.value_or(-1), status);
        QCOMPARE(movie.failure().serviceText, serviceText);
        QVERIFY(!movie.failure().message().isEmpty());

        // A catalogue page says why too, just before its page without films.
        QSignalSpy failed(m_env->repository.get(), &MainRepository::moviesFailed);
        repo().request(Category::MOVIES, {});
        QTRY_COMPARE(m_events.size(), 1);
        QVERIFY(!m_events.first().second);
        // Checked without waiting: once the empty page is in m_events, moviesFailed must already
        // have been emitted. Emitting the two signals in the other order could break this.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(int(failed.first().at(1).value<Failure>().kind), kind);
    }

    void torrentsWithoutDomain()
    {
        server().route(kDomain, ScriptedResponse::empty(503));
        QVERIFY(!awaitTask(repo().getTorrentUrls(QStringLiteral("1"), std::nullopt)));
        // With the configuration unavailable there is no host to ask, so the domain lookup is the
        // sole request.
        QCOMPARE(server().requests().size(), 1);
        QCOMPARE(server().requests()[0].path, kDomain);

        // The configuration's main domain is used when none is given.
        server().route(kDomain, ScriptedResponse::json(("{\"main_domain\":\"" + m_env->torrentDomain() + "\"}").toUtf8()));
        server().route(QStringLiteral("/t/data/1.json"), ScriptedResponse::json("[{\"link\":\"magnet:?x\"}]"));
        const auto torrents = awaitTask(repo().getTorrentUrls(QStringLiteral("1"), std::nullopt));
        QVERIFY(torrents);
        QCOMPARE(torrents->size(), 1);
        // An empty string counts as a given domain. The configuration route still answers with a
        // working one, so getting none here shows that it is not used as a replacement.
        QVERIFY(!awaitTask(repo().getTorrentUrls(QStringLiteral("1"), QString())));
    }

    void reloadPlayerUrls()
    {
        server().route(kFranchise, ScriptedResponse::json("{\"iframe_url\":\"https://127.0.0.3/new\"}"));
        server().route(QStringLiteral("/t/data/7.json"), ScriptedResponse::json("[{\"link\":\"magnet:?a\"}]"));
        MovieDto movie;
        movie.id = QStringLiteral("7");
        // playerUrls is optional and must be filled before its iframeUrl can be set.
        movie.playerUrls = MoviePlayerUrls{};
        movie.playerUrls->iframeUrl = QStringLiteral("https://127.0.0.3/old");

        // No collapse id: the film keeps its addresses, torrents still load.
        MovieDto same = awaitTask(repo().reloadPlayerUrls(std::nullopt, movie, m_env->torrentDomain()));
        QCOMPARE(same.playerUrls->iframeUrl, QStringLiteral("https://127.0.0.3/old"));
        QCOMPARE(same.torrentUrls.size(), 1);
        QCOMPARE(m_env->count(kFranchise), 0);

        movie.collapseId = QStringLiteral("c7");
        MovieDto fresh = awaitTask(repo().reloadPlayerUrls(QStringLiteral("tok"), movie, m_env->torrentDomain()));
        // The answer's address replaces the old one, and the request below carries the film's
        // collapseId as "id".
        QCOMPARE(fresh.playerUrls->iframeUrl, QStringLiteral("https://127.0.0.3/new"));
        QCOMPARE(server().lastRequest(kFranchise)->queryValue(QStringLiteral("id")), QStringLiteral("c7"));

        // Failures keep what the film had.
        server().route(kFranchise, ScriptedResponse::empty(500));
        server().route(QStringLiteral("/t/data/7.json"), ScriptedResponse::empty(404));
        // One default entry is enough to show by the list's size that a 404 does not empty it.
        movie.torrentUrls = {TorrentUrl{}};
        MovieDto kept = awaitTask(repo().reloadPlayerUrls(std::nullopt, movie, m_env->torrentDomain()));
        QCOMPARE(kept.playerUrls, movie.playerUrls);
        QCOMPARE(kept.torrentUrls.size(), 1);
    }

    void tvChannelFailureIsLogged()
    {
        server().route(QStringLiteral("/api-vyx/channels/3/44"), ScriptedResponse::empty(500));
        // Must be registered before the call. QTest fails the test if the expected warning does
        // not appear, so this line is itself the check that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^getFullTvChannel HttpClient 3/44: 500 ")));
        QVERIFY(!awaitTask(repo().getFullTvChannel(3, 44)));
        // Not guarded: a 401 keeps the key.
        server().route(QStringLiteral("/api-vyx/channels/3/45"), ScriptedResponse::empty(401));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^getFullTvChannel HttpClient 3/45: 401 ")));
        QVERIFY(!awaitTask(repo().getFullTvChannel(3, 45)));
        QCOMPARE(m_env->prefs->userKey(), QStringLiteral("secret-key"));
    }

    void markAsWatchedByCollapseId()
    {
        // An unknown collapse id must not create a film in the database.
        repo().markAsWatchedByCollapseId(QStringLiteral("never-cached"), std::pair{QStringLiteral("1"), QStringLiteral("1")});
        QVERIFY(!m_env->database->getMovie(QStringLiteral("never-cached")));
        auto watched = repo().getWatched();
        QSignalSpy spy(watched.get(), &DbFeed::updated);
        watched->start();
        // wait() sees only signals emitted while it runs, so the feed has to deliver its first
        // value through the event loop, not inside start().
        QVERIFY(spy.wait());
        QVERIFY(watched->value().isEmpty());

        MovieDto movie;
        movie.id = QStringLiteral("8");
        movie.collapseId = QStringLiteral("col8");
        repo().cacheMovie(movie);
        // "col8" has to be resolved to the film with id "8". Both the film's timestamp and its
        // watched part are then looked up under that id, and the pair's second value comes back as
        // the episode.
        repo().markAsWatchedByCollapseId(QStringLiteral("col8"), std::pair{QStringLiteral("2"), QStringLiteral("5")});
        QVERIFY(m_env->database->getMovie(QStringLiteral("8"))->watchedTimestamp > 0);
        auto parts = repo().getWatchedParts(QStringLiteral("8"));
        QSignalSpy partsSpy(parts.get(), &DbFeed::updated);
        parts->start();
        QVERIFY(partsSpy.wait());
        QCOMPARE(parts->value().size(), 1);
        QCOMPARE(parts->value()[0].episode, QStringLiteral("5"));
    }

    void searchHistory()
    {
        repo().addSearchHistory(QStringLiteral("матрица"));
        repo().addSearchHistory(QStringLiteral("матрица"));
        auto feed = repo().getSearchHistory();
        QSignalSpy spy(feed.get(), &DbFeed::updated);
        feed->start();
        QVERIFY(spy.wait());
        // Repeated queries are kept as separate entries.
        QCOMPARE(feed->value().size(), 2);
        repo().clearSearchHistory();
        // The feed was started once and is not restarted, so this second update shows that it
        // follows changes to the history.
        QVERIFY(spy.wait(3000));
        QVERIFY(feed->value().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMainRepository)
#include "test_main_repository.moc"
