/*
 * Checks how locations resolve to a route pattern with parameters, and how the router keeps its
 * stack while screens are opened and left. The data-driven tests call RouteTable::resolve()
 * directly, while the last two work on a router from createAppRouter() and read the outcome from
 * its current entry. Those two build their own router, so they share no state. Within them the
 * order of steps matters, because the depths compared count the navigation done before.
 */
#include "data/dto/tv_channel.h"
#include "data/dto/update_check_result.h"
#include "navigation/app_router.h"

#include <QSignalSpy>
#include <QtTest>

class TestAppRouter : public QObject {
    Q_OBJECT

private slots:
    // A row holds a location, the pattern it must match and the complete set of parameters. A null
    // QVariant means that the key must be present but without a value.
    void matching_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("params");

        // The title expected when a collection location brings none of its own.
        const QString collection = QStringLiteral("Коллекция");
        QTest::addRow("home") << "/x"
                              << "/x" << QVariantMap{};
        QTest::addRow("trailing slash") << "/j/"
                                        << "/j" << QVariantMap{};
        QTest::addRow("collection by number, no title") << "/p/c/12"
                                                        << "/p/c/:id" << QVariantMap{{"id", 12}, {"title", collection}};
        // Query values are form-decoded after the query is split: "+%26+" becomes " & ", and the
        // encoded ampersand does not start a new parameter.
        QTest::addRow("collection title form-decoded")
            << "/p/c/3?title=%D0%9B%D1%83%D1%87%D1%88%D0%B5%D0%B5+%26+new"
            << "/p/c/:id" << QVariantMap{{"id", 3}, {"title", QStringLiteral("Лучшее & new")}};
        // An id that is no number does not spoil the match; it is passed on as -1.
        QTest::addRow("collection id not a number") << "/p/c/x1"
                                                    << "/p/c/:id" << QVariantMap{{"id", -1}, {"title", collection}};
        // The path is split before it is decoded, so "Best%20of%2Fall" counts as one segment and
        // its %2F becomes a slash in the title.
        QTest::addRow("collection with path title")
            << "/p/5/Best%20of%2Fall"
            << "/p/:id/:title" << QVariantMap{{"id", 5}, {"title", QStringLiteral("Best of/all")}};
        QTest::addRow("person") << "/p/77"
                                << "/p/:h" << QVariantMap{{"personId", 77}};
        QTest::addRow("person word is -1") << "/p/abc"
                                           << "/p/:h" << QVariantMap{{"personId", -1}};
        QTest::addRow("player without address") << "/u"
                                                << "/u" << QVariantMap{{"url", QVariant()}};
        QTest::addRow("player address decoded") << "/u/https%3A%2F%2Fh.example%2Fv%3Fa%3D1%26b%3D2%23t"
                                                << "/u/:m" << QVariantMap{{"url", "https://h.example/v?a=1&b=2#t"}};
        // Unlike in a query, a plus sign in the path is an ordinary character and must not turn
        // into a space.
        QTest::addRow("plus stays in a path segment") << "/u/a+b"
                                                      << "/u/:m" << QVariantMap{{"url", "a+b"}};
        QTest::addRow("live from query")
            << "/k?u=http%3A%2F%2Fs%2Fx.m3u8&o=4&p=99"
            << "/k" << QVariantMap{{"url", "http://s/x.m3u8"}, {"categoryId", 4}, {"channelId", 99}, {"channel", QVariant()}};
        // Two kinds of missing value: the address is an empty text, which is not null, while a
        // number that is absent or cannot be read is null, not -1 as for collections and persons.
        QTest::addRow("live, bad numbers are none")
            << "/k?o=four"
            << "/k" << QVariantMap{{"url", ""}, {"categoryId", QVariant()}, {"channelId", QVariant()}, {"channel", QVariant()}};
        QTest::addRow("live with path address")
            << "/k/rtmp%3A%2F%2Fz?o=1"
            << "/k/:m" << QVariantMap{{"url", "rtmp://z"}, {"categoryId", 1}, {"channelId", QVariant()}, {"channel", QVariant()}};
        QTest::addRow("update without sha256")
            << "/b?url=https%3A%2F%2Fd%2Fsetup.exe&version=20600"
            << "/b"
            << QVariantMap{{"url", "https://d/setup.exe"}, {"sha256", QVariant()}, {"signature", QVariant()}, {"version", 20600}};
        QTest::addRow("update with everything")
            << "/b?url=u&version=x&sha256=ab12&signature=c2ln"
            << "/b" << QVariantMap{{"url", "u"}, {"sha256", "ab12"}, {"signature", "c2ln"}, {"version", QVariant()}};
        // The address may come as a path segment while the other values still come from the query.
        QTest::addRow("update address in the path")
            << "/b/https%3A%2F%2Fd%2Fs.exe?sha256=ff"
            << "/b/:m"
            << QVariantMap{{"url", "https://d/s.exe"}, {"sha256", "ff"}, {"signature", QVariant()}, {"version", QVariant()}};
        QTest::addRow("details") << "/n"
                                 << "/n" << QVariantMap{};
    }
    // Compares the key lists first; QVariantMap keeps its keys sorted, so a missing or an extra
    // parameter shows up there.
    void matching()
    {
        QFETCH(QString, location);
        QFETCH(QString, route);
        QFETCH(QVariantMap, params);
        const RouteEntry entry = RouteTable::resolve(location);
        QCOMPARE(entry.route, route);
        QCOMPARE(entry.params.keys(), params.keys());
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            const QVariant got = entry.params.value(it.key());
            // Nullness is compared separately because a null value and an empty text both convert
            // to an empty string. The values themselves are compared as text, so 99 matches
            // whether it is held as int or as qint64.
            QVERIFY2(got.isNull() == it.value().isNull(), qPrintable(it.key()));
            if (!it.value().isNull())
                QCOMPARE(got.toString(), it.value().toString());
        }
    }

    void unmatchedLocations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addRow("unknown") << "/q";
        QTest::addRow("too deep") << "/p/c/1/2";
        QTest::addRow("empty") << "";
        QTest::addRow("relative") << "x";
        // One trailing slash is accepted elsewhere, as in "/j/", but an empty segment must not
        // pass for an address.
        QTest::addRow("empty segment") << "/u//";
        QTest::addRow("case") << "/X";
    }
    void unmatchedLocations()
    {
        QFETCH(QString, location);
        const RouteEntry entry = RouteTable::resolve(location);
        QVERIFY(!entry.found());
        QCOMPARE(entry.screen, QStringLiteral("NotFoundScreen"));
    }

    void liveExtraMapTakesPrecedence_data()
    {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariant>("categoryId");
        QTest::addColumn<QVariant>("channelId");
        QTest::addColumn<bool>("hasChannel");
        TvChannel channel;
        channel.id = 9;
        QTest::addRow("numbers and record") << QVariantMap{{"u", "http://m"},
                                                           {"o", 7},
                                                           {"p", qint64(8)},
                                                           {"channel", QVariant::fromValue(channel)}}
                                            << "http://m" << QVariant(7) << QVariant(8) << true;
        // The text "12" is read as a number; "x" is not one, so the channel number falls back to
        // the query's 2.
        QTest::addRow("texts holding numbers")
            << QVariantMap{{"o", "12"}, {"p", "x"}} << "http://q" << QVariant(12) << QVariant(2) << false;
        // QML numbers may arrive as doubles, so 5.0 must count as 5. A channel that is not a
        // TvChannel is dropped.
        QTest::addRow("whole doubles from QML")
            << QVariantMap{{"o", 5.0}, {"channel", "not a record"}} << "http://q" << QVariant(5) << QVariant(2) << false;
        QTest::addRow("null u keeps the query's")
            << QVariantMap{{"u", QVariant()}} << "http://q" << QVariant(1) << QVariant(2) << false;
    }
    void liveExtraMapTakesPrecedence()
    {
        QFETCH(QVariantMap, extra);
        QFETCH(QString, url);
        QFETCH(QVariant, categoryId);
        QFETCH(QVariant, channelId);
        QFETCH(bool, hasChannel);
        const RouteEntry e = RouteTable::resolve(QStringLiteral("/k?u=http%3A%2F%2Fq&o=1&p=2"), extra);
        QCOMPARE(e.params.value("url").toString(), url);
        QCOMPARE(e.params.value("categoryId").toLongLong(), categoryId.toLongLong());
        QCOMPARE(e.params.value("channelId").toLongLong(), channelId.toLongLong());
        // An absent key and one stored with an invalid QVariant both count as no channel.
        QCOMPARE(e.params.value("channel").isValid(), hasChannel);
        if (hasChannel)
            QCOMPARE(e.params.value("channel").value<TvChannel>().id, 9);
    }

    // Walks one router through its depths: codes 2 and 10 push above home, giving 2 and then 3,
    // while 0, -1 and -2 leave a single entry.
    void stackAndDrawer()
    {
        auto router = createAppRouter(nullptr);
        QCOMPARE(router->location(), QStringLiteral("/x"));
        QCOMPARE(router->current().screen, QStringLiteral("HomeScreen"));
        // With only the home entry left, back() reports false and there is nothing to pop.
        QVERIFY(!router->back());

        QSignalSpy pushed(router.get(), &AppRouter::pushed);
        QSignalSpy replaced(router.get(), &AppRouter::replaced);
        router->navigateAppDrawerDestination(2); // history above home
        QCOMPARE(router->depth(), 2);
        QCOMPARE(router->current().screen, QStringLiteral("HistoryScreen"));
        router->navigateAppDrawerDestination(10);
        QCOMPARE(router->current().screen, QStringLiteral("AboutScreen"));
        QCOMPARE(pushed.count(), 2);
        router->navigateAppDrawerDestination(7); // unknown codes do nothing
        router->navigateAppDrawerDestination(8);
        QCOMPARE(router->depth(), 3);
        router->navigateAppDrawerDestination(0); // back to a single home screen
        QCOMPARE(router->depth(), 1);
        QCOMPARE(router->location(), QStringLiteral("/x"));
        // Dropping two screens at once is announced by a single replaced signal.
        QCOMPARE(replaced.count(), 1);
        router->navigateAppDrawerDestination(-1);
        QCOMPARE(router->location(), QStringLiteral("/j"));
        router->navigateAppDrawerDestination(-2);
        QCOMPARE(router->location(), QStringLiteral("/p"));
        QCOMPARE(router->depth(), 1);

        // An unknown location still becomes the current entry, one that is not found, and goHome()
        // must clear it away.
        router->push(QStringLiteral("/nowhere"));
        QCOMPARE(router->current().found(), false);
        router->goHome();
        QCOMPARE(router->entriesVariant().size(), 1);
    }

    // The address and titles hold characters with a meaning in a location, such as ?, &, # and a
    // slash. They must come back unchanged after the router has built a location from them and
    // resolved it again.
    void callbacksBuildLocations()
    {
        auto router = createAppRouter(nullptr);
        const QString address = QStringLiteral("https://127.0.0.3/video.watch.php?id=5&s=1#x y/z");
        router->play(address);
        QCOMPARE(router->current().route, QStringLiteral("/u/:m"));
        QCOMPARE(router->current().params.value("url").toString(), address);

        router->openCollectionWith(4, QStringLiteral("Новые & лучшие?"));
        QCOMPARE(router->current().route, QStringLiteral("/p/c/:id"));
        QCOMPARE(router->current().params.value("title").toString(), QStringLiteral("Новые & лучшие?"));
        QCOMPARE(router->current().params.value("id").toInt(), 4);

        router->openPerson(31);
        QCOMPARE(router->current().params.value("personId").toInt(), 31);

        UpdateCheckResult update;
        update.url = QStringLiteral("https://127.0.0.1:8443/s.exe?x=1&y=2");
        update.version = 20600;
        router->openUpdate(update);
        QCOMPARE(router->current().params.value("url").toString(), update.url);
        // An empty checksum must arrive as null rather than as an empty text, so the screen can
        // tell that none was given.
        QVERIFY(router->current().params.value("sha256").isNull());
        update.sha256 = QStringLiteral("abc");
        router->openUpdate(update);
        QCOMPARE(router->current().params.value("sha256").toString(), QStringLiteral("abc"));
        QCOMPARE(router->current().params.value("version").toInt(), 20600);

        TvChannel channel;
        channel.id = 77;
        router->openChannel(QStringLiteral("http://127.0.0.1/live?a=1"), 3, std::nullopt, channel);
        QCOMPARE(router->current().route, QStringLiteral("/k"));
        QCOMPARE(router->current().params.value("url").toString(), QStringLiteral("http://127.0.0.1/live?a=1"));
        QCOMPARE(router->current().params.value("categoryId").toInt(), 3);
        // No channel number was passed, and the router must not fill it in from the record,
        // although that has the id 77.
        QVERIFY(router->current().params.value("channelId").isNull());
        QCOMPARE(router->current().params.value("channel").value<TvChannel>().id, 77);

        router->openProfile();
        QCOMPARE(router->current().screen, QStringLiteral("ProfileScreen"));
        // Home plus seven pushes: player, collection, person, the update twice, channel and
        // profile.
        QCOMPARE(router->depth(), 8);
        QVERIFY(router->back());
        QCOMPARE(router->current().route, QStringLiteral("/k"));
    }
};

// A QCoreApplication is enough here, as routing needs no windows.
QTEST_GUILESS_MAIN(TestAppRouter)
#include "test_app_router.moc"
