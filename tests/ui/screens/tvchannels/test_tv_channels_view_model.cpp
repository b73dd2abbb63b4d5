// The channel list's order, pinning and the refusals of opening a channel.
#include "tv_test_data.h"
#include "storage_test_env.h"

#include "state/livetv/app_live_tv_backend.h"
#include "state/app_view_model.h"

#include "ui/screens/tvchannels/tv_channels_view_model.h"
#include "ui/screens/tvchannels/url_opener.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks the channel list and the decision about opening a channel without any service: a fixed
// backend supplies two categories, and this opener records addresses instead of launching them.
// The helper started() fills the backend, builds the view model and starts it; tests then wait
// until loading() is false before looking at channels. Ordering and search are checked on a static
// function with a table of queries and pins. For opening, each row changes part of a working
// setup, and the decision, the signals, the stored token and the number of load calls must all
// agree.
struct RecordingOpener : UrlOpener {
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

// Keeps the order of the channels, since that order is what the tests compare.
QList<qint64> ids(const QList<TvChannel> &channels)
{
    QList<qint64> out;
    for (const TvChannel &c : channels)
        out << c.id;
    return out;
}

const QList<TvChannel> kList = {tvtest::channel(1, QStringLiteral("Первый")), tvtest::channel(2, QStringLiteral("Новости 24")),
                                tvtest::channel(3, QStringLiteral("СПОРТ")), tvtest::channel(4, QStringLiteral("Спорт плюс")),
                                tvtest::channel(5, QStringLiteral("Музыка"))};

// Which part of a channel or account a refusal case changes.
enum class Setup {
    Plain,
    NoUrl,
    NoUrlNoKey,
    Offline,
    Append,
    AppendCaps,
    NoKey,
    StoredTokenOnly,
    NoToken,
    NoServers,
    NoConfiguration,
    TemplateWithoutToken,
    External,
    NotLoadedYet
};

} // namespace

// Lets a Setup value travel through the test data table as a QVariant. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestTvChannelsViewModel : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A view model over the backend with one category of kList selected.
    std::unique_ptr<TvChannelsViewModel> started(std::shared_ptr<FixedLiveTvBackend> backend,
                                                 std::shared_ptr<RecordingOpener> opener = {})
    {
        backend->categoryList = QList<TvChannelCategory>{{10, QStringLiteral("Общие")}, {20, QStringLiteral("Новости")}};
        backend->channelsByCategory.insert(10, kList);
        // Channels 2 and 4 appear in both categories, which lets a pin set in one be observed in
        // the other.
        backend->channelsByCategory.insert(20, {kList.at(1), kList.at(3)});
        // A test that does not look at opened addresses may leave the opener out and still gets a
        // recording one.
        auto vm = std::make_unique<TvChannelsViewModel>(backend, opener ? opener : std::make_shared<RecordingOpener>());
        // Loading goes on after this returns, so callers wait for loading() to become false.
        vm->start();
        return vm;
    }

private slots:
    void shownOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("pinned");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addRow("all in list order") << QString() << QList<qint64>{} << QList<qint64>{1, 2, 3, 4, 5};
        QTest::addRow("blank query shows all") << QStringLiteral("   ") << QList<qint64>{} << QList<qint64>{1, 2, 3, 4, 5};
        // Pins 5 and 2 come out as 2, 5: pinned channels move to the front but keep the list's
        // order among themselves.
        QTest::addRow("pinned first, in list order") << QString() << QList<qint64>{5, 2} << QList<qint64>{2, 5, 1, 3, 4};
        QTest::addRow("lower case finds capitals") << QStringLiteral("спорт") << QList<qint64>{} << QList<qint64>{3, 4};
        // The query is trimmed and compared without regard to case, for Cyrillic letters too.
        QTest::addRow("capitals find lower case") << QStringLiteral(" ПЛЮС ") << QList<qint64>{} << QList<qint64>{4};
        // Channels 3 and 4 both match, and the pin puts 4 ahead of 3.
        QTest::addRow("search keeps pins first") << QStringLiteral("Спорт") << QList<qint64>{4} << QList<qint64>{4, 3};
        QTest::addRow("pin of a channel not in the list") << QString() << QList<qint64>{99} << QList<qint64>{1, 2, 3, 4, 5};
        // A pin does not exempt a channel from the search: channel 1 is pinned but does not match,
        // so it is not shown.
        QTest::addRow("nothing matches") << QStringLiteral("кино") << QList<qint64>{1} << QList<qint64>{};
    }
    void shownOrder()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, pinned);
        QFETCH(QList<qint64>, expected);
        // The pins are passed as a set, which has no order of its own, so the result can depend
        // only on the list.
        QCOMPARE(ids(TvChannelsViewModel::filtered(kList, query, QSet<qint64>(pinned.begin(), pinned.end()))), expected);
    }

    void pinningIsStoredAndMovesTheChannelInEveryCategory()
    {
        auto backend = tvtest::backend(dir);
        auto vm = started(backend);
        QTRY_VERIFY(!vm->loading());
        QCOMPARE(ids(vm->_filtered()), (QList<qint64>{1, 2, 3, 4, 5}));
        vm->togglePin(4);
        QCOMPARE(ids(vm->_filtered()), (QList<qint64>{4, 1, 2, 3, 5}));
        QCOMPARE(backend->preferences().store().value(QStringLiteral("pinnedTvChannelIds"))->toArray(),
                 QJsonArray{QStringLiteral("4")});

        // The search text stays when another category is chosen; the pin applies there too.
        // While a channel is pinned "Избранное" is the first tab, so the categories follow it.
        QCOMPARE(vm->categoryNames().first(), TvChannelsViewModel::kFavorites);
        QCOMPARE(vm->selectedCategoryIndex(), 1);
        vm->setQuery(QStringLiteral("о"));
        vm->selectCategory(2);
        QTRY_VERIFY(!vm->loading());
        QCOMPARE(vm->query(), QStringLiteral("о"));
        QCOMPARE(ids(vm->_filtered()), (QList<qint64>{4, 2}));

        vm->setQuery(QString());
        vm->selectCategory(1);
        QTRY_VERIFY(!vm->loading());
        vm->togglePin(4);
        QCOMPARE(ids(vm->_filtered()), (QList<qint64>{1, 2, 3, 4, 5}));
        QVERIFY(backend->preferences().pinnedTvChannelIds().isEmpty());
    }

    void favouritesTabGathersPinnedChannelsOfEveryCategory()
    {
        auto backend = tvtest::backend(dir);
        backend->preferences().setPinnedTvChannelIds({});
        auto vm = started(backend);
        QTRY_VERIFY(!vm->loading());
        QCOMPARE(vm->categoryNames(), (QStringList{QStringLiteral("Общие"), QStringLiteral("Новости")}));
        // Pinning shows the tab at once; the selected category keeps its mark.
        vm->togglePin(4);
        vm->togglePin(2);
        QCOMPARE(vm->categoryNames().first(), TvChannelsViewModel::kFavorites);
        QCOMPARE(vm->selectedCategoryIndex(), 1);
        vm->selectCategory(0);
        QTRY_VERIFY(!vm->loading());
        QVERIFY(vm->favoritesSelected());
        QCOMPARE(ids(vm->_filtered()), (QList<qint64>{2, 4})); // each once, in category order
        // A favourite opens in the category that lists it.
        QSignalSpy opened(vm.get(), &TvChannelsViewModel::channelOpened);
        vm->openChannel(4);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(1).toLongLong(), qint64(10));
        // Unpinning removes it at once; without any pin the first category takes over.
        vm->togglePin(4);
        QCOMPARE(ids(vm->_filtered()), (QList<qint64>{2}));
        vm->togglePin(2);
        QTRY_VERIFY(!vm->loading());
        QVERIFY(!vm->favoritesSelected());
        QCOMPARE(vm->selectedCategoryIndex(), 0);
        QCOMPARE(vm->categoryNames().first(), QStringLiteral("Общие"));
        QCOMPARE(ids(vm->_filtered()), (QList<qint64>{1, 2, 3, 4, 5}));
    }

    void failedCategoriesShowNoChannels()
    {
        auto backend = tvtest::backend(dir);
        TvChannelsViewModel vm(backend, std::make_shared<RecordingOpener>());
        vm.start(); // no categories: the service failed
        QTRY_VERIFY(!vm.loading());
        QVERIFY(vm.categoryNames().isEmpty());
        QVERIFY(vm.shownChannelsVariant().isEmpty());
        QCOMPARE(vm.failureText(), TvChannelsViewModel::kListFailed);
        // Opening needs a selected category.
        QVERIFY(!awaitTask(vm._openChannel(kList.first())).has_value());
    }

    // Against the service: a failing list says why and "Повторить" asks again,
    // for the categories and for one category's channels.
    void failedListsAreSaidAndRetried_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addRow("categories") << "/api-vyx/channels/";
        QTest::addRow("channels") << "/api-vyx/channels/10";
    }
    void failedListsAreSaidAndRetried()
    {
        QFETCH(QString, failing);
        StorageTestEnv env({"127.0.0.1"});
        AppViewModel app(*env.prefs, *env.repository);
        bool down = true;
        env.server.setHandler([&](const RecordedRequest &r) {
            if (down && r.path == failing)
                return ScriptedResponse::empty(503);
            if (r.path == QLatin1String("/api-vyx/channels/"))
                return ScriptedResponse::json(QByteArray("[{\"id\":10,\"name\":\"Общие\"}]"));
            if (r.path == QLatin1String("/api-vyx/channels/10"))
                return ScriptedResponse::json(QByteArray("[{\"id\":1,\"name\":\"Первый\",\"online\":\"true\"}]"));
            return ScriptedResponse::empty(404);
        });
        auto backend = std::make_shared<AppLiveTvBackend>(env.repository.get(), &app, env.prefs.get());
        TvChannelsViewModel vm(backend, std::make_shared<RecordingOpener>());
        vm.start();
        QTRY_VERIFY(!vm.failureText().isEmpty());
        QVERIFY(!vm.loading());
        QCOMPARE(vm.failureText(), (Failure{Failure::Kind::ServerError, 503, {}}.message()));
        QVERIFY(vm.shownChannelsVariant().isEmpty());

        down = false;
        vm.retry();
        QVERIFY(vm.loading());
        QTRY_COMPARE(vm.shownChannelsVariant().size(), 1);
        QVERIFY(!vm.loading());
        QVERIFY(vm.failureText().isEmpty());
        QCOMPARE(vm.categoryNames(), QStringList{QStringLiteral("Общие")});
    }

    void openChannel_data()
    {
        using Kind = TvChannelsViewModel::OpenDecision::Kind;
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("storedToken");
        const QString live = QStringLiteral("https://tv.example/play/1/tvtok/ukey/video.m3u8");
        QTest::addRow("opens") << Setup::Plain << int(Kind::Open) << live << QStringLiteral("tvtok");
        QTest::addRow("no address") << Setup::NoUrl << int(Kind::Refused) << TvChannelsViewModel::kUnavailable << QString();
        QTest::addRow("no address before the user key")
            << Setup::NoUrlNoKey << int(Kind::Refused) << TvChannelsViewModel::kUnavailable << QString();
        QTest::addRow("no online word") << Setup::Offline << int(Kind::Refused) << TvChannelsViewModel::kUnavailable << QString();
        QTest::addRow("append counts as online") << Setup::Append << int(Kind::Open) << live << QStringLiteral("tvtok");
        QTest::addRow("APPEND does not") << Setup::AppendCaps << int(Kind::Refused) << TvChannelsViewModel::kUnavailable
                                         << QString();
        QTest::addRow("no user key") << Setup::NoKey << int(Kind::Login) << QString() << QString();
        QTest::addRow("stored token, trimmed")
            << Setup::StoredTokenOnly << int(Kind::Open) << QStringLiteral("https://tv.example/play/1/stored/ukey/video.m3u8")
            << QStringLiteral("stored");
        QTest::addRow("no TV token") << Setup::NoToken << int(Kind::Refused) << TvChannelsViewModel::kNoTvToken << QString();
        QTest::addRow("empty server list") << Setup::NoServers << int(Kind::Refused) << TvChannelsViewModel::kNoTvServer
                                           << QStringLiteral("tvtok");
        QTest::addRow("no configuration") << Setup::NoConfiguration << int(Kind::Refused) << TvChannelsViewModel::kNoTvServer
                                          << QStringLiteral("tvtok");
        QTest::addRow("template without its token")
            << Setup::TemplateWithoutToken << int(Kind::Refused) << TvChannelsViewModel::kUnresolved << QStringLiteral("tvtok");
        QTest::addRow("external player") << Setup::External << int(Kind::External) << live << QStringLiteral("tvtok");
        QTest::addRow("loads account and configuration")
            << Setup::NotLoadedYet << int(Kind::Open) << live << QStringLiteral("tvtok");
    }
    void openChannel()
    {
        using Kind = TvChannelsViewModel::OpenDecision::Kind;
        QFETCH(Setup, setup);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, storedToken);

        QTemporaryDir caseDir;
        auto backend = tvtest::backend(caseDir, setup != Setup::NoKey && setup != Setup::NoUrlNoKey);
        auto opener = std::make_shared<RecordingOpener>();
        TvChannel c = tvtest::channel(1, QStringLiteral("Первый"));
        c.current = TvProgram{QStringLiteral("Новости"), {}, {}, QStringLiteral("video.m3u8")};
        switch (setup) {
        case Setup::NoUrl:
        case Setup::NoUrlNoKey:
            c.url.clear();
            break;
        case Setup::Offline:
            c.online.reset();
            break;
        case Setup::Append:
            c.online = QStringLiteral("append");
            break;
        case Setup::AppendCaps:
            c.online = QStringLiteral("APPEND");
            break;
        case Setup::StoredTokenOnly:
            backend->userRecord = tvtest::user(std::nullopt);
            backend->preferences().setTvToken(QStringLiteral("  stored "));
            break;
        case Setup::NoToken:
            backend->userRecord = tvtest::user(std::nullopt);
            break;
        case Setup::NoServers:
            backend->playerInfoRecord = tvtest::playerInfo(false);
            break;
        case Setup::NoConfiguration:
            backend->playerInfoRecord.reset();
            break;
        case Setup::TemplateWithoutToken:
            c.url = QStringLiteral("https://{server}/play/1//{user_token}/video.m3u8");
            QTest::ignoreMessage(QtWarningMsg,
                                 "TV URL unresolved: https://tv.example/play/1//***/video.m3u8 "
                                 "(raw=https://{server}/play/1//{user_token}/video.m3u8)");
            break;
        case Setup::External:
            backend->preferences().setExternalTvPlayerForAll(true);
            break;
        case Setup::NotLoadedYet:
            backend->loadableUser = backend->userRecord;
            backend->loadablePlayerInfo = backend->playerInfoRecord;
            backend->userRecord.reset();
            backend->playerInfoRecord.reset();
            break;
        default:
            break;
        }
        auto vm = started(backend, opener);
        QTRY_VERIFY(!vm->loading());
        QSignalSpy snacks(vm.get(), &TvChannelsViewModel::snackBar);
        QSignalSpy login(vm.get(), &TvChannelsViewModel::loginSuggested);
        QSignalSpy opened(vm.get(), &TvChannelsViewModel::channelOpened);

        const auto decision = awaitTask(vm->_openChannel(c));
        QVERIFY(decision.has_value());
        QCOMPARE(int(decision->kind), kind);
        QCOMPARE(decision->text, text);
        QCOMPARE(backend->preferences().tvToken().value_or(QString()),
                 setup == Setup::StoredTokenOnly && storedToken.isEmpty() ? QStringLiteral("  stored ") : storedToken);

        QCOMPARE(snacks.size(), kind == int(Kind::Refused) ? 1 : 0);
        if (kind == int(Kind::Refused))
            QCOMPARE(snacks.first(), (QList<QVariant>{text, 4000}));
        QCOMPARE(login.size(), kind == int(Kind::Login) ? 1 : 0);
        QCOMPARE(opened.size(), kind == int(Kind::Open) ? 1 : 0);
        if (kind == int(Kind::Open))
            QCOMPARE(opened.first(), (QList<QVariant>{text, qint64(10), qint64(1)}));
        QCOMPARE(opener->opened, kind == int(Kind::External) ? QList<QUrl>{QUrl(text)} : QList<QUrl>{});
        QCOMPARE(backend->loadUserCalls, setup == Setup::NotLoadedYet ? 1 : 0);
        QCOMPARE(backend->loadPlayerInfoCalls, setup == Setup::NotLoadedYet || setup == Setup::NoConfiguration ? 1 : 0);
    }
};

// These tests show no window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestTvChannelsViewModel)
#include "test_tv_channels_view_model.moc"
