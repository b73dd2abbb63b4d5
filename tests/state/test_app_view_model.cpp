/*
 * Drives AppViewModel against a scripted server and checks what it holds afterwards: the signed-in
 * user, the premium flag, the blocking lists, the TV token and the selected movie. Each test
 * builds its own RepositoryTestEnv, and the view model starts an account load from its constructor
 * when a key is stored. So tests that rely on this load set the key and the user route before they
 * create the view model. They await tasks they hold with awaitTask, and the constructor's own load
 * through a signal or QTRY_VERIFY.
 */
#include "await_task.h"
#include "navigation/app_router.h"
#include "repository_test_env.h"
#include "state/app_view_model.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("/api-vyx/user/");
const QString kDomain = QStringLiteral("/api-vyx/domain/");
// The four entries differ from each other, so a merged list shows which of the two pairs it was
// built from.
const QByteArray kDomainJson = R"({"blocked_adver":["ads.example"],"blocked_domains":["prem.example"],
                                   "adv_block":["https://a/1"],"prem_block":["https://p/1"]})";

} // namespace

class TestAppViewModel : public QObject {
    Q_OBJECT

private slots:
    void noStoredKeySendsNothing()
    {
        // This environment holds no user key. That nothing is sent can't be awaited, so the fixed
        // 100 ms gives an unwanted request time to arrive.
        RepositoryTestEnv env;
        AppViewModel vm(*env.prefs, *env.repository);
        QTest::qWait(100);
        QCOMPARE(env.server.requests().size(), 0);
        QVERIFY(!vm.user());
        QVERIFY(!vm.isPremiumUser());
        QVERIFY(vm.videoBlockedDomains().isEmpty());
    }

    void premiumAndBlockingLists_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("premium");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QStringList>("urls");
        QTest::addRow("group 0") << 0 << false << QStringList{"ads.example"} << QStringList{"https://a/1"};
        // Group 4 is above the premium group 2 and still not premium, so neither "not zero" nor "2
        // and more" would pass as the rule.
        QTest::addRow("group 4") << 4 << false << QStringList{"ads.example"} << QStringList{"https://a/1"};
        QTest::addRow("group 2") << 2 << true << QStringList{"ads.example", "prem.example"}
                                 << QStringList{"https://a/1", "https://p/1"};
    }
    void premiumAndBlockingLists()
    {
        QFETCH(int, group);
        QFETCH(bool, premium);
        QFETCH(QStringList, domains);
        QFETCH(QStringList, urls);
        RepositoryTestEnv env(QStringLiteral("k1"));
        env.server.route(kUser, ScriptedResponse::json(QStringLiteral("{\"id\":1,\"group\":%1}").arg(group).toUtf8()));
        env.server.route(kDomain, ScriptedResponse::json(kDomainJson));
        AppViewModel vm(*env.prefs, *env.repository);
        // The spy can be attached after the constructor because the server's answer needs the
        // event loop, which first runs inside wait().
        QSignalSpy changed(&vm, &AppViewModel::changed);
        QVERIFY(changed.wait()); // the constructor's account load
        QVERIFY(vm.user());
        QCOMPARE(env.server.lastRequest(kUser)->header("userkey"), QByteArray("k1"));
        awaitTask(vm.loadPlayerInfo());
        QCOMPARE(vm.isPremiumUser(), premium);
        QCOMPARE(vm.videoBlockedDomains(), domains);
        QCOMPARE(vm.videoBlockedUrls(), urls);
        // Reads the list by name through the meta-object as well, so renaming or dropping the
        // property fails here and not only in its users.
        QCOMPARE(vm.property("videoBlockedDomains").toStringList(), domains);
    }

    void playerInfoLoadsOnceAfterSuccess()
    {
        RepositoryTestEnv env;
        AppViewModel vm(*env.prefs, *env.repository);
        // A failed load must not count as loaded: the 500 and the retry make two requests, and the
        // third call adds none, so the count stays at 2.
        env.server.route(kDomain, ScriptedResponse::empty(500));
        awaitTask(vm.loadPlayerInfo());
        QVERIFY(!vm.playerInfoLoaded());
        env.server.route(kDomain, ScriptedResponse::json(kDomainJson));
        awaitTask(vm.loadPlayerInfo());
        QVERIFY(vm.playerInfoLoaded());
        QCOMPARE(env.count(kDomain), 2);
        awaitTask(vm.loadPlayerInfo());
        QCOMPARE(env.count(kDomain), 2);
    }

    void tvToken_data()
    {
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("stored");
        QTest::addRow("trimmed and stored") << " tv-123 "
                                            << "tv-123";
        // Three spaces trim to nothing, and an empty token must not overwrite the stored "old".
        QTest::addRow("white space keeps the old one") << "   "
                                                       << "old";
    }
    void tvToken()
    {
        QFETCH(QString, answered);
        QFETCH(QString, stored);
        RepositoryTestEnv env;
        env.prefs->setTvToken(QStringLiteral("old"));
        env.server.route(
            kUser, ScriptedResponse::json(QStringLiteral("{\"id\":1,\"group\":0,\"tv_token\":\"%1\"}").arg(answered).toUtf8()));
        AppViewModel vm(*env.prefs, *env.repository);
        awaitTask(vm.loadUser(QStringLiteral("given")));
        QVERIFY(vm.user());
        QCOMPARE(env.prefs->tvToken(), stored);
    }

    void failedLoadSignsOutButKeepsKey()
    {
        RepositoryTestEnv env;
        env.prefs->setUserKey(QStringLiteral("k"));
        env.server.route(kUser, ScriptedResponse::json("{\"id\":1,\"group\":1}"));
        AppViewModel vm(*env.prefs, *env.repository);
        // The first load has to succeed before the route is changed to 502; otherwise the missing
        // user below would prove nothing.
        QTRY_VERIFY(vm.user().has_value());
        env.server.route(kUser, ScriptedResponse::empty(502));
        awaitTask(vm.loadUser());
        QVERIFY(!vm.user());
        QCOMPARE(env.prefs->userKey(), QStringLiteral("k"));
    }

    void selectionSplashAndRouterCallbacks()
    {
        RepositoryTestEnv env;
        AppViewModel vm(*env.prefs, *env.repository);
        QSignalSpy changed(&vm, &AppViewModel::changed);
        vm.setSplashShown();
        vm.setSplashShown();
        // Two calls, one signal: setting the value it already has stays silent.
        QCOMPARE(changed.count(), 1);
        QVERIFY(vm.splashShown());

        auto router = createAppRouter(&vm);
        router->openMovieById(QStringLiteral("321"));
        QCOMPARE(router->current().screen, QStringLiteral("DetailsScreen"));
        QCOMPARE(vm.selectedMovie()->id, QStringLiteral("321"));
        // Only the id is known on this way in, so the title stays empty until details are loaded
        // elsewhere.
        QCOMPARE(vm.selectedMovie()->title, QString());
        QCOMPARE(vm.selectedMovieVariant().value("id").toString(), QStringLiteral("321"));

        MovieDto movie;
        movie.id = QStringLiteral("9");
        movie.title = QStringLiteral("Девятый");
        router->openMovie(movie);
        QCOMPARE(vm.selectedMovie()->title, QStringLiteral("Девятый"));
        // The two openings lie on top of the starting entry: 1 + 2 = 3.
        QCOMPARE(router->depth(), 3);

        // Even a default-made user counts: hasUser() goes by presence, not by the fields.
        vm.setUserDto(UserDto{});
        QVERIFY(vm.hasUser());
        vm.clearUser();
        QVERIFY(!vm.hasUser());
    }
};

QTEST_GUILESS_MAIN(TestAppViewModel)
#include "test_app_view_model.moc"
