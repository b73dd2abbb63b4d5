// The account and settings controller against the demo service.
#include "screen_test_env.h"
#include "ui/screens/profile/profile_view_model.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

// Tests the controller behind the profile page without any interface: signing in and out,
// requests, settings, server choice, registration and the key mask. One demo service process runs
// for the whole class, while each test gets a new environment and a new controller. Calls that
// reach the service are awaited, then checked in the controller's getters, its signals, the stored
// settings and the service's request log. The log and the service's data carry over from test to
// test, so request counts are compared with a number taken earlier in the same test.
class TestProfileViewModel : public QObject {
    Q_OBJECT

    DemoServiceProcess m_demo;
    // The controller is built from raw pointers into this environment. It is therefore declared
    // after it, which makes it the first of the two to be destroyed.
    std::unique_ptr<ScreenTestEnv> env;
    std::unique_ptr<ProfileViewModel> vm;
    // Links passed to the opener end up here instead of in a browser.
    QList<QUrl> opened;

    // Counts how often the text occurs in the entire log since the process started, so a single
    // number says little; compare it with an earlier one.
    int requestsTo(const QByteArray &path) { return int(m_demo.log().count(path)); }

    QList<NotificationDto> remoteSubscriptions(const QString &key)
    {
        // A separate network client asks the service directly, so the answer shows what the
        // account holds and not what the controller or the local database believes.
        NetworkManager nm;
        return awaitTask(nm.getListNotification(key));
    }
    static QStringList ids(const QList<NotificationDto> &list)
    {
        QStringList out;
        for (const auto &n : list)
            out << n.id;
        // Sorted, so lists can be compared whatever order they arrive in.
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // If this fails, Qt Test runs none of the test functions, and the printed text says why
        // the service did not start.
        QVERIFY2(m_demo.start(QStringLiteral("none"), &error), qPrintable(error));
    }
    void init()
    {
        // The environment comes first, since the controller takes its repository and app view
        // model from it.
        env = std::make_unique<ScreenTestEnv>(m_demo);
        vm = std::make_unique<ProfileViewModel>(env->repository.get(), env->appViewModel.get());
        // This list belongs to the class and would otherwise keep the links of the previous test.
        opened.clear();
        // Set before start(), so the recording opener is in place for everything the controller
        // does afterwards.
        vm->setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        vm->start();
    }
    void cleanup()
    {
        // The controller goes before the environment it points into; the other way round it would
        // be left with dangling pointers.
        vm.reset();
        env.reset();
    }
    void cleanupTestCase() { m_demo.stop(); }

    void blankKeyIsRefusedWithoutAsking()
    {
        QSignalSpy messages(vm.get(), &ProfileViewModel::message);
        // Taken before the call: a refused blank key must leave the log as it was, which shows the
        // check happens on the device.
        const int before = requestsTo("user/devices/");
        awaitTask(vm->login(QStringLiteral("   ")));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Вы ввели некорректный токен"));
        QCOMPARE(requestsTo("user/devices/"), before);
        QVERIFY(!env->prefs->userKey());
    }

    void refusedKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        // An unknown key: the service answers 401 and the client has no text to show.
        QTest::addRow("unknown key, no text") << "nosuchdemo0key"
                                              << "Вы ввели некорректный токен";
        // Here the service does explain its refusal, and its own text has to reach the user
        // instead of the general message.
        QTest::addRow("device limit, service text") << ScreenTestEnv::kFullDevicesKey << "Достигнут лимит устройств (3)";
    }
    void refusedKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QSignalSpy messages(vm.get(), &ProfileViewModel::message);
        QSignalSpy loading(vm.get(), &ProfileViewModel::loadingDialog);
        awaitTask(vm->login(key));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), shown);
        QVERIFY(!env->prefs->userKey());
        // A refusal must also release the busy state, or the page would stay locked after one
        // mistyped key.
        QVERIFY(!vm->busy());
        QVERIFY(!vm->signedIn());
        // The loading dialog opened and closed again.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(loading.last().first().toBool(), false);
    }

    void signInLoadsAccountAndSyncsSubscriptionsBothWays()
    {
        // A subscription made on this device before signing in.
        const MovieDto film = env->cacheFilm(QStringLiteral("1010"));
        // Goes into the local database only; nobody is signed in yet, so the account can't know
        // about it.
        env->repository->insertNotification(NotificationDto{film.id, film.title, film.genres, film.rating, film.poster});
        QSignalSpy busy(vm.get(), &ProfileViewModel::busyChanged);

        // The spaces around the key imitate a careless paste. The stored key is compared with the
        // bare one below, so trimming has to happen before it is saved.
        awaitTask(vm->login(QStringLiteral("  ") + ScreenTestEnv::kPremiumKey + QStringLiteral(" ")));

        // Two changes: busy on, then off.
        QCOMPARE(busy.size(), 2);
        QVERIFY(!vm->busy());
        QCOMPARE(env->prefs->userKey(), std::optional<QString>(ScreenTestEnv::kPremiumKey));
        // The TV token is a value of its own that arrives with signing in; it is not the key the
        // user typed.
        QCOMPARE(env->prefs->tvToken(), std::optional<QString>(QStringLiteral("tvprem4101")));
        QVERIFY(vm->signedIn());
        QVERIFY(vm->premium());
        QCOMPARE(vm->userName(), QStringLiteral("Демо Премиум"));
        // Twenty bullets and four readable characters: the mask keeps the key's length, 24
        // characters here, as the mask tests at the end show on short keys.
        QCOMPARE(vm->maskedKey(), QString(20, QChar(0x2022)) + QStringLiteral("y9a1"));
        QCOMPARE(vm->mail(), QStringLiteral("premium@vyx.example"));
        QCOMPARE(vm->telegram(), QStringLiteral("@vyx_premium"));
        QVERIFY(vm->notifEmail());
        QVERIFY(!vm->notifTg());
        // The account's subscriptions are on this device, this device's on the account.
        const QStringList expected{QStringLiteral("1010"), QStringLiteral("1151"), QStringLiteral("1153")};
        // The local list is the union of both sides: 1010 was made on this device, 1151 and 1153
        // come from the account.
        QCOMPARE(ids(env->repository->getListNotificationLocal()), expected);
        // Only asks whether 1010 has arrived, leaving room for whatever else the account holds.
        QVERIFY(ids(remoteSubscriptions(ScreenTestEnv::kPremiumKey)).contains(QStringLiteral("1010")));
        // Requests were loaded after signing in.
        QCOMPARE(vm->requests().size() >= 2, true);
        const QVariantMap first = vm->requestsVariant().first().toMap();
        QCOMPARE(first.value("title").toString(), QStringLiteral("Тихий берег 2"));
        // The first request is tied to a film and can be opened, the second can't.
        QVERIFY(first.value("openable").toBool());
        QVERIFY(!vm->requestsVariant().at(1).toMap().value("openable").toBool());

        // Opening the request's film selects it by id.
        vm->openRequest(0, env->router.get());
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        // The request leads to the film with id 1002, which this test never put in the cache
        // itself.
        QCOMPARE(env->appViewModel->selectedMovie()->id, QStringLiteral("1002"));
    }

    void freeAccountIsNotPremiumAndHasNoRequests()
    {
        awaitTask(vm->login(QString::fromLatin1(ScreenTestEnv::kFreeKey)));
        QVERIFY(vm->signedIn());
        QVERIFY(!vm->premium());
        // A contact the account does not have is shown as a dash, not as an empty string.
        QCOMPARE(vm->telegram(), QStringLiteral("-"));
        QCOMPARE(env->prefs->tvToken(), std::optional<QString>(QStringLiteral("tvfree4102")));
        // requests() below adds one entry to this same account and expects exactly one, so both
        // tests rely on it starting with none.
        QVERIFY(vm->requests().isEmpty());
    }

    void signOutForgetsTheAccount()
    {
        awaitTask(vm->login(QString::fromLatin1(ScreenTestEnv::kPremiumKey)));
        QVERIFY(!vm->requests().isEmpty());
        // Taken after signing in, so requests made by the sign-in are not mistaken for those of
        // the sign-out.
        const int before = requestsTo("user/devices/?del");
        awaitTask(vm->logout());
        // The service logs a request after answering it.
        QTRY_COMPARE(requestsTo("user/devices/?del"), before + 1);
        QVERIFY(!env->prefs->userKey());
        // The TV token has to go together with the key, as both were stored by the same sign-in.
        QVERIFY(!env->prefs->tvToken());
        QVERIFY(!env->appViewModel->user());
        QVERIFY(!vm->signedIn());
        QVERIFY(vm->requests().isEmpty());
        QVERIFY(!vm->busy());
        // Signed out, there is nothing to sign out of.
        awaitTask(vm->logout());
        QCOMPARE(requestsTo("user/devices/?del"), before + 1);
    }

    void requests()
    {
        // Signed out, nothing is sent.
        const int before = requestsTo("orders/?add");
        awaitTask(vm->addRequest(QStringLiteral("Добавьте фильм")));
        QCOMPARE(requestsTo("orders/?add"), before);

        awaitTask(vm->login(QString::fromLatin1(ScreenTestEnv::kFreeKey)));
        // Created before the blank attempt. The single notice counted later therefore also proves
        // that blank text produced none.
        QSignalSpy notices(vm.get(), &ProfileViewModel::notice);
        awaitTask(vm->addRequest(QStringLiteral("   ")));
        QCOMPARE(requestsTo("orders/?add"), before);

        // The outer spaces should be trimmed, while the quotes and the "&" must survive. An
        // unescaped "&" separates fields in form data and would cut the text short.
        awaitTask(vm->addRequest(QStringLiteral("  Добавьте «Дюну» & «Дюну 2»  ")));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("Запрос отправлен, обновите экран"));
        // The test never reloads the list itself, so addRequest() has to bring the new entry in.
        QCOMPARE(vm->requests().size(), 1);
        QCOMPARE(vm->requests().first().text, QStringLiteral("Добавьте «Дюну» & «Дюну 2»"));
        // A request without a film shows no title and cannot be opened.
        QCOMPARE(vm->requestsVariant().first().toMap().value("openable").toBool(), false);
    }

    void yearAndRatingFields_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("storedYear");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<double>("storedRating"); // NaN: none
        // NaN stands for "no rating", because 0.0 is a number a setting can really hold.
        const double none = std::nan("");
        QTest::addRow("numbers") << "1990" << 1990 << "7" << 7.0;
        QTest::addRow("comma decimal") << "2005" << 2005 << "7,5" << 7.5;
        // Zero is a valid year and stays apart from -1, which means none.
        QTest::addRow("dot decimal") << "0" << 0 << "6.25" << 6.25;
        QTest::addRow("empty") << "" << -1 << "" << none;
        // The text is taken whole or not at all: "19a0" must not become 19, and a lone comma is no
        // number.
        QTest::addRow("not a number") << "19a0" << -1 << "," << none;
        // The year is beyond what a 32-bit int can hold (2147483647), so it counts as none instead
        // of wrapping round.
        QTest::addRow("too big") << "99999999999" << -1 << "abc" << none;
    }
    void yearAndRatingFields()
    {
        QFETCH(QString, year);
        QFETCH(int, storedYear);
        QFETCH(QString, rating);
        QFETCH(double, storedRating);
        // Starts from other values on purpose. A setter that simply ignored bad input would leave
        // 1234 and 3.0 behind and fail the rows that expect "none".
        env->prefs->setMinYear(1234);
        env->prefs->setMinRating(3.0);
        vm->setMinYearText(year);
        vm->setMinRatingText(rating);
        QCOMPARE(env->prefs->minYear(), storedYear);
        // NaN is not equal to itself under ==, so this case is tested with std::isnan.
        if (std::isnan(storedRating))
            QVERIFY(std::isnan(env->prefs->minRating()));
        else
            QCOMPARE(env->prefs->minRating(), storedRating);
    }

    void fieldsStartFromTheSettings()
    {
        // Nothing is stored yet, and the field starts empty instead of showing the internal -1 or
        // NaN.
        QCOMPARE(vm->initialMinYear(), QString());
        QCOMPARE(vm->initialMinRating(), QString());
        env->prefs->setMinYear(2001);
        // A rating of zero filters nothing out, and its field is left empty just like an unset
        // one.
        env->prefs->setMinRating(0.0);
        QCOMPARE(vm->initialMinYear(), QStringLiteral("2001"));
        QCOMPARE(vm->initialMinRating(), QString());
        // A whole number keeps one decimal: 7.0 becomes "7.0", not "7".
        env->prefs->setMinRating(7.0);
        QCOMPARE(vm->initialMinRating(), QStringLiteral("7.0"));
    }

    void switchesStoreTheirSettings()
    {
        QSignalSpy changed(vm.get(), &ProfileViewModel::settingsChanged);
        vm->setExternalTvPlayer(true);
        vm->setHideNSFW(true);
        vm->setHideTelesync(true);
        vm->setHideFunDubbing(true);
        QVERIFY(env->prefs->externalTvPlayerForAll());
        QVERIFY(env->prefs->hideNSFW());
        QVERIFY(env->prefs->hideTelesync());
        QVERIFY(env->prefs->hideFunDubbing());
        // The getters the page binds to have to agree with the stored settings read above.
        QVERIFY(vm->hideNSFW() && vm->hideTelesync() && vm->hideFunDubbing() && vm->externalTvPlayer());
        QVERIFY(!changed.isEmpty());
        // Switching back shows that the setter stores its argument and does not merely turn the
        // option on.
        vm->setHideNSFW(false);
        QVERIFY(!env->prefs->hideNSFW());

        // The switch that allows the torrent client on the film page.
        QVERIFY(!vm->torrentClient());
        vm->setTorrentClient(true);
        QVERIFY(env->prefs->torrentMainSwitchEnabled());
        QVERIFY(vm->torrentClient());
    }

    // The tests keep secrets in memory, as a desktop without a keyring does.
    void keyNotKeptWithoutACredentialStore()
    {
        QVERIFY(!env->prefs->secretsPersist());
        // This flag follows from the line above: secrets that don't persist mean the page must
        // warn that the key is lost on closing.
        QVERIFY(vm->keyNotKept());
    }

    void tvServer()
    {
        // A fresh state without a configuration: nothing to choose.
        AppViewModel bare(*env->prefs, *env->repository);
        // Has its own app view model that never loaded a configuration, but shares settings and
        // repository with the test's main controller. It keeps a pointer to that view model, which
        // is why the latter is declared first.
        ProfileViewModel noConfig(env->repository.get(), &bare);
        QCOMPARE(noConfig.serverName(), QStringLiteral("???"));
        QVERIFY(noConfig.serverNames().isEmpty());
        // Index 0 is already out of range for an empty list. The call has to be ignored, leaving
        // the stored id at -1, no choice made.
        noConfig.chooseServer(0);
        QCOMPARE(env->prefs->preferredTvServerId(), -1);

        awaitTask(env->appViewModel->loadPlayerInfo());
        QCOMPARE(vm->serverNames(), (QStringList{QStringLiteral("Москва"), QStringLiteral("Амстердам"), QStringLiteral("???")}));
        // With -1 still stored, the first server is the one shown.
        QCOMPARE(vm->serverName(), QStringLiteral("Москва"));
        // Takes a position in the list, but the setting keeps the server's id: position 1 is
        // stored as 29.
        vm->chooseServer(1);
        QCOMPARE(env->prefs->preferredTvServerId(), 29);
        QCOMPARE(vm->serverName(), QStringLiteral("Амстердам"));
    }

    void registration()
    {
        QSignalSpy ready(vm.get(), &ProfileViewModel::registrationReady);
        awaitTask(vm->registerAccount());
        // Checked before first() is used below, as that call needs at least one recorded signal.
        QCOMPARE(ready.size(), 1);
        const QString qrpic = ready.first().at(0).toString();
        const QString qrlink = ready.first().at(1).toString();
        QVERIFY(qrpic.endsWith(QLatin1String(".png")));
        QVERIFY(qrlink.contains(QLatin1String("/register?code=")));
        // openLink() passes the address to the opener set in init(), whose success it reports
        // back.
        QVERIFY(vm->openLink(qrlink));
        QCOMPARE(opened, QList<QUrl>{QUrl(qrlink)});
    }

    void openLinkOnlyOpensWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addRow("empty") << "";
        // Plain text carries no scheme, so it is not a web address.
        QTest::addRow("no address") << "код регистрации";
        QTest::addRow("file") << "file:///etc/passwd";
        QTest::addRow("script") << "javascript:alert(1)";
        // The scheme is right but nothing follows it, so checking the scheme alone would let this
        // one through.
        QTest::addRow("no host") << "https://";
    }
    void openLinkOnlyOpensWebAddresses()
    {
        QFETCH(QString, address);
        // The opener used here returns true for any address it gets. A false result therefore
        // means the address was turned down before reaching it.
        QVERIFY(!vm->openLink(address));
        QVERIFY(opened.isEmpty());
    }

    void maskedKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("masked");
        const QChar dot(0x2022);
        // Nine characters: five are replaced by bullets and the last four, "f123", stay readable.
        QTest::addRow("long") << "abcdef123" << QString(5, dot) + "f123";
        // The shortest key that shows anything: one bullet and four characters.
        QTest::addRow("five") << "abcde" << QString(1, dot) + "bcde";
        // With four characters or fewer, showing the last four would reveal the entire key, so all
        // of it is masked.
        QTest::addRow("four") << "abcd" << QString(4, dot);
        QTest::addRow("empty") << ""
                               << "";
    }
    void maskedKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, masked);
        // maskKey() is static and needs no account, so short keys can be tried without signing in.
        QCOMPARE(ProfileViewModel::maskKey(key), masked);
    }
};

// Supplies main() and runs the slots in declaration order, with init() and cleanup() around each
// test or data row.
QTEST_MAIN(TestProfileViewModel)
#include "test_profile_view_model.moc"
