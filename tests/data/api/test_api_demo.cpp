/*
 * Runs MainApi, NetworkManager and TvEpg against a demo service started as a separate process, so
 * requests, TLS and decoding are tested together. initTestCase() starts the service, loads the
 * configuration it supplies and only then builds preferences and clients. All cases share these
 * objects, and the user key in m_prefs decides as whom MainApi asks, so each case that depends on
 * the key sets it first. NetworkManager takes the key as an argument instead.
 */
#include "await_task.h"
#include "core/app_config.h"
#include "core/http_error.h"
#include "data/api/main_api.h"
#include "data/api/network_manager.h"
#include "data/api/tv_epg.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "demo_service_process.h"

#include <QTemporaryDir>
#include <QTest>

// The clients against the real demo service over verified HTTPS.
class TestApiDemo : public QObject {
    Q_OBJECT

    DemoServiceProcess m_demo;
    QTemporaryDir m_dir;
    // Declared before m_api, which is built with a raw pointer to it. Members are destroyed in
    // reverse order, so the preferences outlive their user.
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<MainApi> m_api;
    std::unique_ptr<NetworkManager> m_nm;

    static constexpr const char *kPremiumKey = "vyxprem7demo2user4key9a1";

    TvChannel channel(qint64 category, qint64 id) { return awaitTask(m_api->getChannel(category, id)); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_demo.start(QStringLiteral("newer"), &error), qPrintable(error));
        // Has to come before the clients are created, since the service's addresses and CA come
        // from this configuration.
        AppConfig::set(AppConfig::load(m_demo.configFile()));
        // Points the profile folder into the temporary directory before the device id is reset, so
        // that later lookups there do not touch the real user's files.
        qputenv("USERPROFILE", m_dir.path().toUtf8());
        DeviceId::resetForTests();
        m_prefs =
            awaitTask(Preferences::open(m_dir.filePath(QStringLiteral("settings.json")), std::make_unique<MemorySecretStore>()));
        m_api = std::make_unique<MainApi>(m_prefs.get());
        m_nm = std::make_unique<NetworkManager>();
    }

    void cleanupTestCase()
    {
        // The clients go before the service stops, so none is left with a connection to a process
        // that has ended.
        m_api.reset();
        m_nm.reset();
        m_demo.stop();
    }

    void cataloguePagesAndFilm()
    {
        m_prefs->setUserKey(std::nullopt);
        const MoviesPage first = awaitTask(m_api->getContent(Category::MOVIES, ContentFilters{}));
        QVERIFY(!first.items.isEmpty());
        // nextPage is optional, so it is tested before it is read. Its value is handed back
        // unchanged to fetch the second page.
        QVERIFY(first.nextPage && !first.nextPage->isEmpty());
        const MoviesPage second = awaitTask(m_api->getContentNextPage(Category::MOVIES, ContentFilters{}, *first.nextPage));
        QVERIFY(!second.items.isEmpty());
        // Guards against a next-page call that silently returns the first page again.
        QVERIFY(second.items.first().id != first.items.first().id);

        const MovieDto film = awaitTask(m_api->getMovie(first.items.first().id));
        QCOMPARE(film.id, first.items.first().id);
    }

    void unknownUserKeyIsA401()
    {
        m_prefs->setUserKey(QStringLiteral("not-a-demo-key"));
        try {
            awaitTask(m_api->getDomain());
            QFAIL("no error");
        } catch (const HttpError &e) {
            QCOMPARE(e.status(), std::optional<int>(401));
        }
        // The same call works once the key is removed, which shows that the 401 came from the key
        // and not from the service.
        m_prefs->setUserKey(std::nullopt);
        QVERIFY(!awaitTask(m_api->getDomain()).mainDomain.value_or(QString()).isEmpty());
    }

    void torrentsPlayerAddressesAndUpdate()
    {
        m_prefs->setUserKey(QString::fromLatin1(kPremiumKey));
        // The answer supplies the addresses for the two calls that follow, so getDomain() has to
        // come first.
        const PlayerInfo info = awaitTask(m_api->getDomain());
        const auto torrents = awaitTask(m_api->getTorrentUrls(info.mainDomain.value_or(QString()), QStringLiteral("1001")));
        QVERIFY(!torrents.isEmpty());
        // The argument works out to 700000 + 3003 = 703003 and is passed as text.
        const MoviePlayerUrls urls = awaitTask(m_api->getPlayerUrls(QString::number(700000 + 3 * 1001), info.apiCcdn));
        QVERIFY(urls.iframeUrl && !urls.iframeUrl->isEmpty());
        QCOMPARE(awaitTask(m_api->checkVersion()).version, qint64(20600));
    }

    void accountCalls()
    {
        const QString key = QString::fromLatin1(kPremiumKey);
        const auto user = awaitTask(m_nm->getUserDto(key));
        QVERIFY(user);
        QVERIFY(user->isPremium());
        QVERIFY(!awaitTask(m_nm->getRequests(key)).isEmpty());
        // For NetworkManager an unknown key is an empty result and no exception, unlike the 401
        // that MainApi raises above.
        QCOMPARE(awaitTask(m_nm->getUserDto(QStringLiteral("unknown"))), std::optional<UserDto>());

        // Space, &, # and + all have a meaning in URLs or form data, and the Cyrillic letters need
        // UTF-8. An encoding mistake would change the text or cut it short.
        const QString text = QStringLiteral("Проверка & #1 + ещё");
        QCOMPARE(awaitTask(m_nm->addComment(QStringLiteral("1001"), text, key)), std::optional<QString>());
        bool found = false;
        // Searches the whole list, because other comments may be there and their order is not
        // assumed.
        for (const auto &c : awaitTask(m_nm->getComments(QStringLiteral("1001"))))
            found = found || c.text == text;
        QVERIFY(found);
    }

    void guideMerge_data()
    {
        QTest::addColumn<qint64>("category");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("secondaryWins");
        // Category and id pick a channel for which the demo service has a prepared pair of guides.
        // The last three rows cover the ways in which the channel's own guide must stay.
        QTest::addRow("fuller secondary guide wins") << qint64(1) << qint64(101) << true;
        QTest::addRow("short secondary guide loses") << qint64(4) << qint64(107) << false;
        QTest::addRow("secondary 404") << qint64(2) << qint64(108) << false;
        QTest::addRow("secondary programs empty") << qint64(2) << qint64(112) << false;
    }

    void guideMerge()
    {
        QFETCH(qint64, category);
        QFETCH(qint64, id);
        QFETCH(bool, secondaryWins);
        const TvChannel own = channel(category, id);
        const TvChannel merged = awaitTask(TvEpg::mergeBest(own));
        QVERIFY(merged.future.size() <= 2);
        // When the secondary guide wins, only the count is compared, as its programmes differ from
        // the channel's own. Otherwise the result must equal the own guide after normalization,
        // since mergeBest() normalizes even when it takes nothing over.
        if (secondaryWins)
            QVERIFY(TvEpg::_count(merged) >= TvEpg::_count(own));
        else
            QCOMPARE(merged, TvEpg::_normalizeGuide(own));
    }
};

QTEST_GUILESS_MAIN(TestApiDemo)
#include "test_api_demo.moc"
