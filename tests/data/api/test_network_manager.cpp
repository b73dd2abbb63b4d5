/*
 * Checks NetworkManager against a local scripted server: which headers and query it sends, and how
 * it reduces each answer to an optional text, a list or an optional record. Failures are expected
 * to come back as empty results and not as exceptions. Most tests script one answer for all paths,
 * await a call and then inspect the last recorded request, so that inspection must happen before
 * the next call is made.
 */
#include "api_test_env.h"
#include "data/api/network_manager.h"

#include <QTest>

// Lets a whole scripted answer be a table column, as the failure rows need.
Q_DECLARE_METATYPE(ScriptedResponse)

class TestNetworkManager : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnv> m_env;
    // Takes no preferences: the user key is passed with each call instead.
    std::unique_ptr<NetworkManager> m_nm;

    ScriptedHttpServer &server() { return m_env->server; }

    // Replaces the handler for every path, so tests that use it verify the path from the recorded
    // request.
    void answerAll(const ScriptedResponse &response)
    {
        // The answer is captured by value because the handler is called after this function has
        // returned.
        server().setHandler([response](const RecordedRequest &) { return response; });
    }

private slots:
    void init()
    {
        m_env = std::make_unique<ApiTestEnv>();
        m_nm = std::make_unique<NetworkManager>();
    }

    void cleanup()
    {
        // The client is dropped before the server it talks to.
        m_nm.reset();
        m_env.reset();
    }

    // The result is inverted from what one may expect: no value means success, and a held text
    // means failure, even when that text is empty.
    void parseSuccess_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::optional<QString>>("result");
        const std::optional<QString> success;
        QTest::addRow("true") << QStringLiteral("{\"success\": true}") << success;
        QTest::addRow("false with message") << QStringLiteral("{\"success\": false, \"status_message\": \"Лимит\"}")
                                            << std::optional<QString>(QStringLiteral("Лимит"));
        // A numeric message is turned into text, so 42 arrives as "42" and is not lost.
        QTest::addRow("numeric message") << QStringLiteral("{\"success\": false, \"status_message\": 42}")
                                         << std::optional<QString>(QStringLiteral("42"));
        QTest::addRow("false") << QStringLiteral("{\"success\": false}") << std::optional<QString>(QString());
        // Only the JSON boolean true counts as success; the text "true" and the number 1 are
        // failures without a message.
        QTest::addRow("text true") << QStringLiteral("{\"success\": \"true\"}") << std::optional<QString>(QString());
        QTest::addRow("number 1") << QStringLiteral("{\"success\": 1}") << std::optional<QString>(QString());
        QTest::addRow("empty") << QString() << std::optional<QString>(QString());
        QTest::addRow("HTML") << QStringLiteral("<html>") << std::optional<QString>(QString());
        QTest::addRow("list") << QStringLiteral("[{\"success\": true}]") << std::optional<QString>(QString());
    }

    void parseSuccess()
    {
        QFETCH(QString, body);
        QFETCH(std::optional<QString>, result);
        QCOMPARE(NetworkManager::_parseSuccess(body), result);
    }

    // Here the authorization header is the token alone, without the "Bearer" word that MainApi
    // puts in front of it.
    void sendsTheBareTokenAndAccountHeadersOnlyWithAKey()
    {
        answerAll(ScriptedResponse::json("{\"success\":true}"));
        QCOMPARE(awaitTask(m_nm->addDevice(QStringLiteral("k-1"))), std::optional<QString>());
        auto r = server().requests().last();
        // The parameter is a bare name without an equals sign, so the raw target is compared.
        QCOMPARE(r.target, QByteArray("/api-vyx/user/devices/?add"));
        QCOMPARE(r.header("authorization"), QByteArray("testtoken0123456789abcdef"));
        QCOMPARE(r.header("userkey"), QByteArray("k-1"));
        QCOMPARE(r.header("device-id"), DeviceId::getId().toUtf8());
        QVERIFY(r.hasHeader("device-name"));
        QVERIFY(!r.hasHeader("age-restricted"));
        QVERIFY(r.header("accept") != QByteArray("application/json"));

        // An empty key stands for a user without an account, which must suppress the account
        // headers.
        awaitTask(m_nm->addComment(QStringLiteral("7"), QStringLiteral("x"), QString()));
        r = server().requests().last();
        QCOMPARE(r.method, QByteArray("POST"));
        // The comment travels in the query, so the POST body stays empty.
        QVERIFY(r.body.isEmpty());
        QVERIFY(!r.hasHeader("userkey"));
        QVERIFY(!r.hasHeader("device-id"));
    }

    // Each text contains characters with a meaning in URLs. Unescaped, "a&b=c#d+e" would reach the
    // server as add=a plus a parameter b, with everything from the hash cut off.
    void userTextsArriveUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("delimiters") << QStringLiteral("a&b=c#d+e");
        QTest::addRow("spaces and Cyrillic") << QStringLiteral("Хочу фильм 100%");
        QTest::addRow("slash and question") << QStringLiteral("/../?x=1");
    }

    void userTextsArriveUnchanged()
    {
        QFETCH(QString, text);
        // A refusal is scripted so that the same call also shows the server's message reaching the
        // caller.
        answerAll(ScriptedResponse::json("{\"success\":false,\"status_message\":\"Нет\"}"));
        QCOMPARE(awaitTask(m_nm->addComment(QStringLiteral("5"), text, QStringLiteral("k"))),
                 std::optional<QString>(QStringLiteral("Нет")));
        RecordedRequest r = server().requests().last();
        QCOMPARE(r.path, QStringLiteral("/api-vyx/comments/5/"));
        // A single key proves that no part of the text broke out into a parameter of its own.
        QCOMPARE(r.queryKeys(), QStringList{QStringLiteral("add")});
        QCOMPARE(r.queryValue(QStringLiteral("add")), std::optional<QString>(text));
        // The decoded value alone would not reveal how the space was written; the raw query must
        // use %20.
        if (text.contains(QLatin1Char(' ')))
            QVERIFY(r.rawQuery.contains("%20"));

        awaitTask(m_nm->addRequest(text, QStringLiteral("k")));
        r = server().requests().last();
        QCOMPARE(r.path, QStringLiteral("/api-vyx/orders/"));
        QCOMPARE(r.queryValue(QStringLiteral("add")), std::optional<QString>(text));
    }

    // Unusable answers give zero entries, and within a usable list the bad elements are skipped
    // one by one.
    void listAnswers_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addRow("comments: [] has no marker") << "comments" << QByteArray("[]") << 0;
        QTest::addRow("comments: marker but not JSON") << "comments" << QByteArray("text: oops") << 0;
        QTest::addRow("comments: object instead of list") << "comments" << QByteArray("{\"text\":\"a\"}") << 0;
        // Of five elements only the two objects count; the number, the text and the null are
        // passed over without ending the list.
        QTest::addRow("comments: bad elements skipped")
            << "comments" << QByteArray("[{\"text\":\"a\",\"author\":\"Ann\"}, 5, \"text\", null, {\"text\":\"b\"}]") << 2;
        QTest::addRow("requests") << "requests" << ApiTestEnv::fixture(QStringLiteral("orders.json")) << 2;
        // Well-formed JSON is not enough: this list has one object, yet it yields no request.
        QTest::addRow("requests: no marker") << "requests" << QByteArray("[{\"date\":\"1\"}]") << 0;
        // Ids are accepted as text and as number, while the nested empty list is skipped, so three
        // elements give two entries.
        QTest::addRow("notifications") << "notif" << QByteArray("{\"notif_list\":[{\"id\":\"1\"},{\"id\":2},[]]}") << 2;
        QTest::addRow("notifications: list not array") << "notif" << QByteArray("{\"notif_list\":{\"id\":1}}") << 0;
        QTest::addRow("notifications: top-level list") << "notif" << QByteArray("[{\"id\":\"1\"}]") << 0;
        QTest::addRow("notifications: no marker") << "notif" << QByteArray("{\"notif_list\":[]}") << 0;
    }

    void listAnswers()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        answerAll(ScriptedResponse::json(body));
        if (list == QLatin1String("comments")) {
            const auto comments = awaitTask(m_nm->getComments(QStringLiteral("31")));
            QCOMPARE(comments.size(), count);
            // Guards the index on empty results. The movie id comes from the call's argument, as
            // the body has none.
            if (count) {
                QCOMPARE(comments[0].movieId, QStringLiteral("31"));
                QCOMPARE(comments[0].autor, QStringLiteral("Ann"));
            }
            QCOMPARE(server().requests().last().path, QStringLiteral("/api-vyx/comments/31/"));
        } else if (list == QLatin1String("requests")) {
            QCOMPARE(awaitTask(m_nm->getRequests(QStringLiteral("k"))).size(), count);
        } else {
            QCOMPARE(awaitTask(m_nm->getListNotification(QStringLiteral("k"))).size(), count);
        }
    }

    // The bodies with 401 and 500 would pass as successes, so those rows show that the status
    // alone is enough to discard an answer.
    void failuresBecomeEmptyResults_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addRow("401") << ScriptedResponse::json("{\"success\":true,\"text\":\"x\",\"id\":1}", 401);
        QTest::addRow("500") << ScriptedResponse::json("{\"success\":true,\"text\":\"x\",\"id\":1}", 500);
        QTest::addRow("HTML") << ScriptedResponse::text("<html>text id</html>");
        QTest::addRow("empty") << ScriptedResponse::empty(200);
        QTest::addRow("hang-up") << ScriptedResponse::hangUp();
    }

    void failuresBecomeEmptyResults()
    {
        QFETCH(ScriptedResponse, response);
        answerAll(response);
        QCOMPARE(awaitTask(m_nm->getUserDto(QStringLiteral("k"))), std::optional<UserDto>());
        // An empty text inside the optional means failure without a message; an optional without a
        // value would mean the device was removed.
        QCOMPARE(awaitTask(m_nm->removeDevice(QStringLiteral("k"))), std::optional<QString>(QString()));
        QVERIFY(awaitTask(m_nm->getComments(QStringLiteral("1"))).isEmpty());
        QVERIFY(awaitTask(m_nm->getRequests(QStringLiteral("k"))).isEmpty());
        QVERIFY(awaitTask(m_nm->getListNotification(QStringLiteral("k"))).isEmpty());
        // There is no result to compare: the call only has to finish, since an escaping exception
        // would fail the test.
        awaitTask(m_nm->addNotification(QStringLiteral("k"), NotificationDto{}));
    }

    // The answer holds no key, so the record's key can only come from the argument. The group
    // arrives as the text "2" and must still make the user premium.
    void userRecordCarriesTheKey()
    {
        server().route(QStringLiteral("/api-vyx/user/"),
                       ScriptedResponse::json("{\"id\":5,\"name\":\"Демо\",\"group\":\"2\",\"tv_token\":\"tv1\"}"));
        const auto user = awaitTask(m_nm->getUserDto(QStringLiteral("key-5")));
        QVERIFY(user);
        QCOMPARE(user->name, QStringLiteral("Демо"));
        QCOMPARE(user->userKey, QStringLiteral("key-5"));
        QVERIFY(user->isPremium());
    }

    // Several ids share one parameter, joined by commas: "10" and "2&x=1" become "10,2&x=1".
    void notificationIdsAreJoined()
    {
        answerAll(ScriptedResponse::json("{}"));
        NotificationDto a, b;
        a.id = QStringLiteral("10");
        // The ampersand checks that the joined text is escaped; otherwise x would show up as a
        // second key.
        b.id = QStringLiteral("2&x=1");
        awaitTask(m_nm->uploadListNotification(QStringLiteral("k"), {a, b}));
        auto r = server().requests().last();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.queryKeys(), QStringList{QStringLiteral("add")});
        QCOMPARE(r.queryValue(QStringLiteral("add")), std::optional<QString>(QStringLiteral("10,2&x=1")));
        // Removal sends only the id of the notification, under del instead of add.
        awaitTask(m_nm->removeNotification(QStringLiteral("k"), a));
        QCOMPARE(server().requests().last().target, QByteArray("/api-vyx/notif/?del=10"));
    }
};

// Network replies need a running application object, but no GUI.
QTEST_GUILESS_MAIN(TestNetworkManager)
#include "test_network_manager.moc"
