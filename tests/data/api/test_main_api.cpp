/*
 * Runs MainApi against a local scripted HTTP server and checks both directions: the exact request
 * that leaves the client, and how an answer turns into a value or an exception. A test scripts the
 * server first, then waits for the client's task and reads the recorded request back, so the route
 * or handler has to be in place before the call. A function ending in _data fills a table, and
 * QTest runs its partner once per row. Environment and client are rebuilt for each run, so the
 * recorded requests belong to that row alone.
 */
#include "api_test_env.h"
#include "core/http_error.h"
#include "core/state_error.h"
#include "data/api/main_api.h"
#include "data/api/response_type_error.h"

#include <QTest>

// QTest tables store their cells by meta type, which addColumn and QFETCH need for this struct.
Q_DECLARE_METATYPE(ContentFilters)

class TestMainApi : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnv> m_env;
    // Built on the preferences object owned by m_env, so it must be destroyed before m_env.
    std::unique_ptr<MainApi> m_api;

    ScriptedHttpServer &server() { return m_env->server; }

private slots:
    // QTest calls this before each test function and again before each data row: the eight host
    // rows get eight environments.
    void init()
    {
        m_env = std::make_unique<ApiTestEnv>();
        m_api = std::make_unique<MainApi>(m_env->prefs.get());
    }

    void cleanup()
    {
        // The client goes first because it was given a raw pointer into the environment.
        m_api.reset();
        m_env.reset();
    }

    // The rule the rows pin down: a host matches when it equals the service host, ignoring case,
    // or ends with a dot followed by it. The last rows sit just outside that rule.
    void hostRule_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("matches");
        QTest::addRow("same host") << QStringLiteral("api.example.test") << true;
        QTest::addRow("subdomain") << QStringLiteral("cdn.api.example.test") << true;
        QTest::addRow("deeper subdomain") << QStringLiteral("a.b.api.example.test") << true;
        QTest::addRow("other case") << QStringLiteral("API.Example.test") << true;
        // Ends with the service host's text, but no dot separates the labels, so a plain suffix
        // comparison would wrongly accept it.
        QTest::addRow("suffix without dot") << QStringLiteral("evilapi.example.test") << false;
        // Contains the service host only at the front; a prefix or substring comparison would
        // accept it.
        QTest::addRow("service host as prefix") << QStringLiteral("api.example.test.evil.test") << false;
        QTest::addRow("parent domain") << QStringLiteral("example.test") << false;
        QTest::addRow("empty") << QString() << false;
    }

    void hostRule()
    {
        QFETCH(QString, host);
        QFETCH(bool, matches);
        QCOMPARE(MainApi::hostMatches(host, QStringLiteral("api.example.test")), matches);
    }

    // The age header follows hideNsfw alone, while the three account headers depend on the user
    // key alone.
    void headersFollowTheStoredSettingsOnEveryRequest_data()
    {
        QTest::addColumn<std::optional<QString>>("userKey");
        QTest::addColumn<bool>("hideNsfw");
        QTest::addColumn<bool>("accountHeaders");
        QTest::addRow("no key") << std::optional<QString>() << false << false;
        // A key that is present but empty counts as no key. With hideNsfw on, the row also shows
        // that the age header does not need a key.
        QTest::addRow("empty key") << std::optional<QString>(QString()) << true << false;
        QTest::addRow("key") << std::optional<QString>(QStringLiteral("user-key-1")) << true << true;
    }

    void headersFollowTheStoredSettingsOnEveryRequest()
    {
        QFETCH(std::optional<QString>, userKey);
        QFETCH(bool, hideNsfw);
        QFETCH(bool, accountHeaders);
        server().route(QStringLiteral("/api-vyx/domain/"), ScriptedResponse::json("{}"));
        // Settings changed after the client exists apply to its next request.
        m_env->prefs->setUserKey(userKey);
        m_env->prefs->setHideNSFW(hideNsfw);
        awaitTask(m_api->getDomain());

        // The result is checked before use, since the request may not have been recorded.
        const auto r = server().lastRequest(QStringLiteral("/api-vyx/domain/"));
        QVERIFY(r);
        QCOMPARE(r->header("authorization"), QByteArray("Bearer testtoken0123456789abcdef"));
        QCOMPARE(r->header("accept"), QByteArray("application/json"));
        // The header is sent in both states, with the text true or false, rather than being
        // dropped when the setting is off.
        QCOMPARE(r->header("age-restricted"), hideNsfw ? QByteArray("true") : QByteArray("false"));
        QCOMPARE(r->hasHeader("userkey"), accountHeaders);
        QCOMPARE(r->hasHeader("device-id"), accountHeaders);
        QCOMPARE(r->hasHeader("device-name"), accountHeaders);
        if (accountHeaders) {
            QCOMPARE(r->header("userkey"), userKey->toUtf8());
            QCOMPARE(r->header("device-id"), DeviceId::getId().toUtf8());
        }
    }

    void otherHostsGetNoneOfTheServiceHeaders()
    {
        // A key is stored so that the missing account headers below are due to the host and not to
        // an absent key.
        m_env->prefs->setUserKey(QStringLiteral("user-key-1"));
        server().route(QStringLiteral("/franchise/details"), ScriptedResponse::json("{\"iframe_url\":\"https://p/1\"}"));
        server().route(QStringLiteral("/t/data/77.json"), ScriptedResponse::json("[{\"Link\":\"magnet:?xt=1\"}]"));

        // The id holds a space and an ampersand on purpose: unescaped, it would end at "c 1" and
        // leave x behind as a separate parameter.
        const MoviePlayerUrls urls = awaitTask(m_api->getPlayerUrls(QStringLiteral("c 1&x"), QStringLiteral("tok")));
        QCOMPARE(urls.iframeUrl, std::optional<QString>(QStringLiteral("https://p/1")));
        const auto franchise = server().lastRequest(QStringLiteral("/franchise/details"));
        QVERIFY(franchise);
        // The loopback addresses stand for different hosts on one server, so the address a request
        // arrived at tells which host the client chose.
        QCOMPARE(franchise->localAddress, QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(franchise->queryKeys(), QStringList({QStringLiteral("token"), QStringLiteral("id")}));
        QCOMPARE(franchise->queryValue(QStringLiteral("id")), std::optional<QString>(QStringLiteral("c 1&x")));
        // The header name doubles as the failure message, because the loop would otherwise not
        // show which one was present.
        for (const char *h : {"authorization", "userkey", "device-id", "age-restricted", "category"})
            QVERIFY2(!franchise->hasHeader(h), h);

        // Torrents on a foreign host: no headers; on the service host itself: all of them.
        const auto port = server().port();
        // The same path and port are used for both torrent calls, so the host address is the only
        // thing that can change the headers.
        QCOMPARE(awaitTask(m_api->getTorrentUrls(QStringLiteral("127.0.0.4:%1").arg(port), QStringLiteral("77"))).size(), 1);
        QCOMPARE(server().requests().last().localAddress, QHostAddress(QStringLiteral("127.0.0.4")));
        QVERIFY(!server().requests().last().hasHeader("authorization"));
        QVERIFY(!server().requests().last().hasHeader("userkey"));
        const auto torrents = awaitTask(m_api->getTorrentUrls(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("77")));
        QCOMPARE(torrents.value(0).link, QStringLiteral("magnet:?xt=1"));
        // The key reappears on the service address, which proves that the earlier absence was a
        // decision per request and not a lost setting.
        QCOMPARE(server().requests().last().header("userkey"), QByteArray("user-key-1"));
    }

    // Without a token the parameter is left out entirely. Comparing the raw query also rules out
    // an empty "token=" in front of the id.
    void playerUrlsWithoutTokenSendOnlyTheId()
    {
        server().route(QStringLiteral("/franchise/details"), ScriptedResponse::json("{}"));
        awaitTask(m_api->getPlayerUrls(QStringLiteral("42"), std::nullopt));
        QCOMPARE(server().requests().last().rawQuery, QByteArray("id=42"));
    }

    // Pins the query text byte for byte, so both the order of the parameters and their escaping
    // are part of the contract.
    void contentQuery_data()
    {
        QTest::addColumn<ContentFilters>("filters");
        QTest::addColumn<QString>("query");
        QTest::addRow("nothing") << ContentFilters{} << QString();
        ContentFilters all;
        all.search = QStringLiteral("Тест & co");
        all.year = QStringLiteral("1990");
        all.toYear = QStringLiteral("2000");
        // Zero is the lowest year that is still sent; -1 in a later row is dropped.
        all.excludeYear = 0;
        all.country = QStringLiteral("США,Франция");
        all.genre = QStringLiteral("драма");
        all.excludeRating = QStringLiteral("7.5");
        all.excludeQuality = QStringLiteral("TS");
        all.originalAudio = true;
        all.age = true;
        // Cyrillic text is escaped as UTF-8 bytes, the space becomes %20, and the ampersand and
        // comma become %26 and %2C, so a value can never be taken for a delimiter.
        QTest::addRow("every filter, fixed order")
            << all
            << QStringLiteral("search=%D0%A2%D0%B5%D1%81%D1%82%20%26%20co&year=1990&toyear=2000&exclude_year=0"
                              "&country=%D0%A1%D0%A8%D0%90%2C%D0%A4%D1%80%D0%B0%D0%BD%D1%86%D0%B8%D1%8F"
                              "&genre=%D0%B4%D1%80%D0%B0%D0%BC%D0%B0&exclude_rating=7.5&exclude_quality=TS"
                              "&original_audio=true&age=true");
        // Texts that are set but empty must not produce parameters such as "search=", so only the
        // age flag survives.
        ContentFilters emptyTexts;
        emptyTexts.search = QString();
        emptyTexts.year = QString();
        emptyTexts.excludeYear = -1;
        emptyTexts.age = true;
        QTest::addRow("empty texts and negative year left out") << emptyTexts << QStringLiteral("age=true");
        // A bare plus is read as a space by many form decoders, and a bare hash would end the
        // query, so both have to be escaped.
        ContentFilters plus;
        plus.search = QStringLiteral("a+b#c");
        QTest::addRow("plus and hash escaped") << plus << QStringLiteral("search=a%2Bb%23c");
    }

    void contentQuery()
    {
        QFETCH(ContentFilters, filters);
        QFETCH(QString, query);
        QCOMPARE(MainApi::_contentQuery(filters), query);
    }

    // Follows the paging path: the first page yields a link, and that link goes back into the
    // client together with the same category and filters.
    void contentPagesCarryCategoryAndFilters()
    {
        server().route(QStringLiteral("/api-vyx/content/"),
                       ScriptedResponse::json(ApiTestEnv::fixture(QStringLiteral("content_page.json"))));
        server().route(QStringLiteral("/api-vyx/content/page2"), ScriptedResponse::json("{\"items\":[]}"));
        ContentFilters filters;
        filters.search = QStringLiteral("a+b");
        filters.age = true;

        const MoviesPage page = awaitTask(m_api->getContent(Category::SERIES, filters));
        QCOMPARE(page.items.size(), 2);
        QCOMPARE(page.items[1].year, std::optional<QString>(QStringLiteral("2020")));
        auto r = server().lastRequest(QStringLiteral("/api-vyx/content/"));
        QCOMPARE(r->header("category"), QByteArray("series"));
        QCOMPARE(r->queryValue(QStringLiteral("search")), std::optional<QString>(QStringLiteral("a+b")));

        // The link is optional, so it is checked before it is dereferenced for the next call.
        QVERIFY(page.nextPage);
        awaitTask(m_api->getContentNextPage(Category::SERIES, filters, *page.nextPage));
        r = server().lastRequest(QStringLiteral("/api-vyx/content/page2"));
        QVERIFY(r);
        QCOMPARE(r->header("category"), QByteArray("series"));
        // The link's own page parameter survives and the filters are appended after it. Losing
        // either part would repeat page one or drop the search on page two.
        QCOMPARE(r->queryKeys(), QStringList({QStringLiteral("page"), QStringLiteral("search"), QStringLiteral("age")}));
        QCOMPARE(r->queryValue(QStringLiteral("page")), std::optional<QString>(QStringLiteral("2")));
    }

    void idsStayInsideTheirPathSegment()
    {
        // Answers any target, so a wrongly built path shows up in the comparison below and not as
        // a failed request.
        server().setHandler([](const RecordedRequest &) { return ScriptedResponse::json("{\"id\":\"9\"}"); });
        awaitTask(m_api->getMovie(QStringLiteral("1/../x")));
        // Compares the undecoded target. Each slash of the id becomes %2F, so "1/../x" stays one
        // segment and cannot climb to another path.
        QCOMPARE(server().requests().last().target, QByteArray("/api-vyx/content/1%2F..%2Fx/"));
    }

    // Rating takes no category argument, yet the header is still sent, with the value "all".
    void ratingPostsJsonWithCategoryAll()
    {
        server().route(QStringLiteral("/api-vyx/content/12/rating"),
                       ScriptedResponse::json("{\"new_rating\":{\"vyx_rating\":\"8.1\",\"vyx_votes\":3}}"));
        awaitTask(m_api->rateMovie(QStringLiteral("12"), 8));
        const auto r = server().lastRequest(QStringLiteral("/api-vyx/content/12/rating"));
        QCOMPARE(r->method, QByteArray("POST"));
        QCOMPARE(r->header("category"), QByteArray("all"));
        QVERIFY(r->header("content-type").startsWith("application/json"));
        // The rating travels as a JSON number, not as the text "8".
        QCOMPARE(r->body, QByteArray("{\"rating\":8}"));
    }

    // Shape rules by row: null counts as an empty list or a default object, and an empty JSON body
    // as an empty list, while any other mismatch raises a type error.
    void answersOfTheWrongShapeRaise_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "ok", "type", "http"
        const QByteArray json = "application/json";
        const QByteArray html = "text/html";
        QTest::addRow("list for list") << "channels" << 200 << json << QByteArray("[{\"id\":3,\"name\":\"Кино\"}]") << "ok";
        QTest::addRow("object for list") << "channels" << 200 << json << QByteArray("{\"id\":3}") << "type";
        QTest::addRow("null for list") << "channels" << 200 << json << QByteArray("null") << "ok";
        QTest::addRow("empty JSON body for list") << "channels" << 200 << json << QByteArray() << "ok";
        QTest::addRow("HTML for list") << "channels" << 200 << html << QByteArray("<html>ok</html>") << "type";
        QTest::addRow("list for object") << "channel" << 200 << json << QByteArray("[1,2]") << "type";
        QTest::addRow("null for object") << "channel" << 200 << json << QByteArray("null") << "ok";
        QTest::addRow("broken JSON") << "channel" << 200 << json << QByteArray("{\"id\":") << "type";
        // The status is judged before the body: valid JSON with 401 still raises the HTTP error.
        QTest::addRow("401 with JSON") << "channel" << 401 << json << QByteArray("{\"detail\":\"bad key\"}") << "http";
        QTest::addRow("500 with HTML") << "channels" << 500 << html << QByteArray("<h1>oops</h1>") << "http";
    }

    void answersOfTheWrongShapeRaise()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        // Capturing by reference works because the request is awaited inside this function, while
        // the row's variables are alive.
        server().setHandler([&](const RecordedRequest &) { return ScriptedResponse::text(body, contentType, status); });
        try {
            if (operation == QLatin1String("channels")) {
                const auto list = awaitTask(m_api->getChannels());
                // Only a body that is a JSON list carries a channel; the null and empty bodies
                // must give an empty list.
                if (body.startsWith('['))
                    QCOMPARE(list.value(0).name, QStringLiteral("Кино"));
                else
                    QVERIFY(list.isEmpty());
            } else {
                const TvChannel channel = awaitTask(m_api->getChannel(2, 3));
                // The one row that gets past the call is null, so the id is the default 0.
                QCOMPARE(channel.id, qint64(0));
                QCOMPARE(server().requests().last().path, QStringLiteral("/api-vyx/channels/2/3"));
            }
            // Reached only when nothing was thrown, so a row that expects "type" or "http" fails
            // here if the call succeeds.
            QCOMPARE(outcome, QStringLiteral("ok"));
        } catch (const ResponseTypeError &e) {
            QVERIFY2(outcome == QLatin1String("type"), e.what());
        } catch (const HttpError &e) {
            QVERIFY2(outcome == QLatin1String("http"), e.what());
            QCOMPARE(e.status(), std::optional<int>(status));
        }
    }

    // This call treats 404 differently from other errors: its body is still read, and a valid
    // offer in it is accepted, while 500 raises even with the same offer.
    void updateCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // the version, or the start of the error text
        const QByteArray json = "application/json";
        const QByteArray offer = "{\"version\":20600,\"url\":\"https://127.0.0.1/p.zip\",\"sha256\":\"ab\"}";
        QTest::addRow("offer") << 200 << json << offer << "20600";
        QTest::addRow("offer with 404") << 404 << json << offer << "20600";
        QTest::addRow("HTML with 404") << 404 << QByteArray("text/html") << QByteArray("<html>Not found</html>")
                                       << "Bad state: pcversion/ returned empty or non-JSON body (status=404). "
                                          "Deploy the pcversion case on the API.";
        QTest::addRow("empty with 200") << 200 << json << QByteArray()
                                        << "Bad state: pcversion/ returned empty or non-JSON body (status=200).";
        // The error text lists url before version although the body has them the other way round,
        // because Qt's JSON objects keep their keys sorted.
        QTest::addRow("null url") << 200 << json << QByteArray("{\"version\":20600,\"url\":null}")
                                  << "Bad state: pcversion/ JSON missing version or url: {\"url\":null,\"version\":20600}";
        // A list is valid JSON but not an object, and is reported with the same message as an
        // empty body.
        QTest::addRow("JSON list") << 200 << json << QByteArray("[]")
                                   << "Bad state: pcversion/ returned empty or non-JSON body (status=200).";
        QTest::addRow("500") << 500 << json << offer << "HTTP status 500";
    }

    void updateCheck()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        server().route(QStringLiteral("/api-vyx/pcversion/"), ScriptedResponse::text(body, contentType, status));
        // Success and failure are folded into one text, so a single column can hold either "20600"
        // or an error message.
        QString result;
        try {
            result = QString::number(awaitTask(m_api->checkVersion()).version);
        } catch (const std::exception &e) {
            result = QString::fromUtf8(e.what());
        }
        // Only the start is compared, which lets a row give just the leading part of a longer
        // message.
        QVERIFY2(result.startsWith(outcome), qPrintable(result));
    }
};

// Starts a core application without a GUI. The moc include after it is required because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMainApi)
#include "test_main_api.moc"
