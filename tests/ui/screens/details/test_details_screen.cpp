// The real shell, home screen and film page offscreen against the demo
// service, driven only with the keyboard.
#include "qml_harness.h"
#include "details_test_env.h"
#include "player/watch_url.h"
#include "ui/screens/details/details_view_model.h"

#include <QDir>
#include <QQmlEngine>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Runs the whole shell in a window, acts on it with key presses, and checks focus, route, dialogs
// and the state of the page's view model. start() builds a new environment, engine and harness and
// waits until the home grid is ready; openFirstTile() and openFirstEpisode() carry on from there
// to a known place on the film page. cleanup() tears the three objects down after each test, while
// one demo service process serves the whole class.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
// The walk starts on the home grid.
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HomePlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_DetailsPlugin)

namespace {
// A minimal host window: the test's objects arrive as window properties, and bindings hand them to
// AppShell. The property names must match the keys of the map in start(). The Binding element
// keeps the theme's width equal to the window's, here 1280.
const QByteArray kShell = "\nimport QtQuick\nimport QtQuick.Controls\nimport Vyx\nApplicationWindow {\n    id: win\n"
                          "    width: 1280; height: 800; visible: true\n    property var router\n"
                          "    property var repository\n    property var appViewModel\n    property var preferences\n"
                          "    property var downloadManager\n"
                          "    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n"
                          "    AppShell {\n        objectName: \"shell\"\n        anchors.fill: parent\n"
                          "        router: win.router; repository: win.repository\n"
                          "        appViewModel: win.appViewModel; preferences: win.preferences\n"
                          "        downloadManager: win.downloadManager\n    }\n}\n";

// Made for failure messages, so a null item is allowed. Text and label are simply joined, because
// a property the item lacks adds an empty string.
QString describe(QQuickItem *item)
{
    return item ? QStringLiteral("%1 (%2) '%3'")
                      .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()),
                           item->property("text").toString() + item->property("label").toString())
                : QStringLiteral("nothing");
}
} // namespace

class TestDetailsScreen : public QObject {
    Q_OBJECT
    DemoServiceProcess m_demo;
    // Declared in order of creation: the QML tree needs the engine, and its bindings point at
    // objects inside env.
    std::unique_ptr<DetailsTestEnv> env;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QmlHarness> h;

    bool start()
    {
        env = std::make_unique<DetailsTestEnv>(m_demo);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        h = std::make_unique<QmlHarness>(*engine);
        const QVariantMap shared{{"router", QVariant::fromValue<QObject *>(env->router.get())},
                                 {"repository", QVariant::fromValue<QObject *>(env->repository.get())},
                                 {"appViewModel", QVariant::fromValue<QObject *>(env->appViewModel.get())},
                                 {"preferences", QVariant::fromValue<QObject *>(env->prefs.get())},
                                 {"downloadManager", QVariant::fromValue<QObject *>(env->downloads.get())}};
        if (!h->load(kShell, shared))
            return false;
        return QTest::qWaitFor([&] { return h->findAnywhere(QStringLiteral("AppMovieCard")) != nullptr; }, 20000)
            && QTest::qWaitFor([&] { return env->appViewModel->splashShown(); }, 5000);
    }
    QQuickItem *detailsScreen() const { return h->findAnywhere(QStringLiteral("DetailsScreen")); }
    DetailsViewModel *vm() const
    {
        QQuickItem *screen = detailsScreen();
        return screen ? qobject_cast<DetailsViewModel *>(screen->property("viewModel").value<QObject *>()) : nullptr;
    }
    bool focusedIs(const QString &name) const { return h->focused() && h->focused()->objectName() == name; }
    // Presses key until the focused item is called name (at most max presses).
    bool moveTo(int key, const QString &name, int max = 20)
    {
        for (int i = 0; i < max && !focusedIs(name); ++i)
            h->key(key);
        if (!focusedIs(name))
            qWarning().noquote() << "focus is on" << describe(h->focused()) << "instead of" << name;
        return focusedIs(name);
    }
    // From the home grid's first tile to its film page, loaded.
    QQuickItem *openFirstTile()
    {
        h->key(Qt::Key_Down);
        if (!moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard")))
            return nullptr;
        QQuickItem *card = h->focused();
        h->key(Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return vm() && !vm()->loading(); }, 20000))
            return nullptr;
        return card;
    }
    // Further: "Видео", season 1 and its first episode opened, focus on the episode.
    bool openFirstEpisode()
    {
        if (!start() || !openFirstTile())
            return false;
        h->key(Qt::Key_Right);
        h->key(Qt::Key_Return);
        if (!moveTo(Qt::Key_Down, QStringLiteral("urlRow"), 2))
            return false;
        h->key(Qt::Key_Return); // season
        h->key(Qt::Key_Down);
        h->key(Qt::Key_Return); // episode
        return rowKey() == QLatin1String("v/0/0");
    }
    QString rowKey() const { return h->focused() ? h->focused()->parentItem()->property("key").toString() : QString(); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_demo.start(QStringLiteral("none"), &error), qPrintable(error));
    }
    void cleanup()
    {
        // Reverse of creation: the QML items go while the engine and the objects they are bound to
        // still exist. Qt Test calls this after a failed test too, so a test can stop at any check
        // without tidying up.
        h.reset();
        engine.reset();
        env.reset();
    }
    void cleanupTestCase() { m_demo.stop(); }

    // The service knows no such film: the page says what it answered and
    // its "Повторить" is reached by keys from the tabs.
    void failedLoadIsSaidWithARetry()
    {
        QVERIFY(start());
        env->router->openMovie(DetailsTestEnv::tile(QStringLiteral("999999"), QStringLiteral("Неизвестный")));
        QTRY_VERIFY(vm() && !vm()->loading());
        QCOMPARE(vm()->failureText(), (Failure{Failure::Kind::Refused, 404, QStringLiteral("Фильм не найден")}.message()));
        QQuickItem *bar = h->findAnywhere(QStringLiteral("failureBar"));
        QVERIFY(bar && bar->isVisible());
        QTRY_VERIFY(focusedIs(QStringLiteral("tab0")));
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("failureRetryButton"), 3));
        QSignalSpy loaded(vm(), &DetailsViewModel::loaded);
        h->key(Qt::Key_Return);
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(bar->isVisible());
        h->key(Qt::Key_Down);
        QVERIFY(focusedIs(QStringLiteral("tab0")));
    }

    void fromTileToThePlayerByKeyboard()
    {
        QVERIFY(start());
        QQuickItem *card = openFirstTile();
        QVERIFY(card);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        QTRY_VERIFY(focusedIs(QStringLiteral("tab0")));
        QVERIFY(!vm()->videoItems().isEmpty());
        // The steps below rely on this: a first item of type season means the tile is a series
        // with episodes and voices under it.
        QCOMPARE(vm()->videoItems().first().type, MovieUrlItem::Type::season);

        h->key(Qt::Key_Right);
        QVERIFY(focusedIs(QStringLiteral("tab1")));
        h->key(Qt::Key_Return);
        QCOMPARE(vm()->currentTab(), 1);
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("videoList")));
        // Season, episode, voice: open, open, play.
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("urlRow"), 2));
        QCOMPARE(rowKey(), QStringLiteral("v/0"));
        h->key(Qt::Key_Return);
        h->key(Qt::Key_Down);
        QCOMPARE(rowKey(), QStringLiteral("v/0/0"));
        h->key(Qt::Key_Return);
        h->key(Qt::Key_Down);
        QCOMPARE(rowKey(), QStringLiteral("v/0/0/0"));
        // The expected address is built with createWatchUrl from the row's own url and voice and
        // the current player info. It is taken before Return, while the film page is still on
        // screen.
        const MovieUrlItem voice = *vm()->itemAt(DetailsViewModel::Video, QStringLiteral("v/0/0/0"));
        const PlayerInfo info = *env->appViewModel->playerInfo();
        const QString expected = createWatchUrl(info.mainDomain, voice.url, voice.voice, info.watchLink);
        h->key(Qt::Key_Return);
        QCOMPARE(env->router->current().screen, QStringLiteral("PlayerScreen"));
        QCOMPARE(env->router->current().params.value(QStringLiteral("url")).toString(), expected);
        // The episode is marked at once.
        QVERIFY(vm()->videoRows()->get(vm()->videoRows()->indexOfKey(QStringLiteral("v/0/0"))).value("watched").toBool());

        // Back from the player to the voice row, back again to the tile.
        h->key(Qt::Key_Escape);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        // Back has to restore both the opened branches and the focus, otherwise this row would not
        // exist or would not be the focused one.
        QTRY_COMPARE(rowKey(), QStringLiteral("v/0/0/0"));
        h->key(Qt::Key_Escape);
        QCOMPARE(env->router->location(), QStringLiteral("/x"));
        // Compares item pointers, so the focus must return to the same tile object and not to an
        // equal one built anew.
        QTRY_COMPARE(h->focused(), card);
    }

    // The voice played last is marked and focused when its episode opens again;
    // a remembered voice that is gone falls back to the first voice.
    void rememberedVoiceIsPreselected_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addRow("remembered") << false;
        QTest::addRow("no longer offered") << true;
    }
    void rememberedVoiceIsPreselected()
    {
        QFETCH(bool, gone);
        QVERIFY(openFirstEpisode());
        const std::optional<MovieUrlItem> second = vm()->itemAt(DetailsViewModel::Video, QStringLiteral("v/0/0/2"));
        QVERIFY(second && second->voice);
        const QString collapseId = *env->appViewModel->selectedMovie()->collapseId;
        const QString voice = gone ? QStringLiteral("Озвучка, которой больше нет") : *second->voice;
        env->database->saveWatchPosition(WatchPosition{collapseId, QStringLiteral("1"), QStringLiteral("1"), voice, 60, 1440, 1});
        // Back to the tile and into the film again: the page reads the voice anew.
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(env->router->location(), QStringLiteral("/x"));
        QTRY_VERIFY(focusedIs(QStringLiteral("AppMovieCard")));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(vm() && !vm()->loading());
        h->key(Qt::Key_Right);
        h->key(Qt::Key_Return);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("urlRow"), 2));
        if (!vm()->videoRows()->get(vm()->videoRows()->indexOfKey(QStringLiteral("v/0"))).value("expanded").toBool())
            h->key(Qt::Key_Return); // season
        h->key(Qt::Key_Down);
        QCOMPARE(rowKey(), QStringLiteral("v/0/0"));
        if (vm()->videoRows()->get(vm()->videoRows()->indexOfKey(QStringLiteral("v/0/0"))).value("expanded").toBool())
            h->key(Qt::Key_Return); // closed first, so that it opens now
        h->key(Qt::Key_Return); // episode
        // The first voice row is "Выбрать в процессе"; the first voice proper follows it.
        const QString expected = gone ? QStringLiteral("v/0/0/1") : QStringLiteral("v/0/0/2");
        QTRY_COMPARE(rowKey(), expected);
        QVERIFY(vm()->videoRows()->get(vm()->videoRows()->indexOfKey(expected)).value("remembered").toBool());
        const QString other = gone ? QStringLiteral("v/0/0/2") : QStringLiteral("v/0/0/1");
        QVERIFY(!vm()->videoRows()->get(vm()->videoRows()->indexOfKey(other)).value("remembered").toBool());
    }

    void downloadFromTheVoiceRow()
    {
        QVERIFY(openFirstEpisode());
        // The first voice row that has a voice (the one without has no control).
        for (int i = 0;
             i < 3 && vm()->itemAt(DetailsViewModel::Video, rowKey()) && !vm()->itemAt(DetailsViewModel::Video, rowKey())->voice;
             ++i)
            h->key(Qt::Key_Down);
        const QString key = rowKey();
        QVERIFY2(vm()->itemAt(DetailsViewModel::Video, key)->voice.has_value(), qPrintable(key));
        h->key(Qt::Key_Right);
        QVERIFY(focusedIs(QStringLiteral("downloadButton")));
        QQuickItem *button = h->focused();
        QCOMPARE(button->property("state_").toString(), QStringLiteral("available"));
        // Every state the control shows on the way.
        QStringList states;
        const QMetaProperty prop = button->metaObject()->property(button->metaObject()->indexOfProperty("state_"));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QString s = prop.read(button).toString();
            if (states.isEmpty() || states.last() != s)
                states << s;
        });
        poll.start(5);
        h->key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(button->property("state_").toString(), QStringLiteral("downloaded"), 60000);
        poll.stop();
        QVERIFY2(states.contains(QStringLiteral("inProgress")), qPrintable(states.join(',')));
        QCOMPARE(env->saveQuestions, 1);
        const QString id = vm()->itemAt(DetailsViewModel::Video, key)->downloadId.value_or(QString());
        QVERIFY(QFileInfo(env->downloads->findById(id)->savePath).size() > 0);
        QCOMPARE(QFileInfo(env->downloads->findById(id)->savePath).absolutePath(), QDir(env->saveDir.path()).absolutePath());
        // Pressing it again asks before deleting; "Отмена" keeps the file.
        QVERIFY(focusedIs(QStringLiteral("downloadButton")));
        h->key(Qt::Key_Return);
        // The dialog opens on "Отмена"; choosing it closes the dialog and focus comes back.
        QTRY_VERIFY(focusedIs(QStringLiteral("cancelButton")));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(focusedIs(QStringLiteral("downloadButton")));
        QVERIFY(env->downloads->findById(id).has_value());
        QCOMPARE(button->property("state_").toString(), QStringLiteral("downloaded"));
    }

    void playlistFromTheVoiceRow()
    {
        QVERIFY(openFirstEpisode());
        h->key(Qt::Key_Down);
        // The row without voice has only this button; a voice row has it after the download.
        QCOMPARE(rowKey(), QStringLiteral("v/0/0/0"));
        h->key(Qt::Key_Right);
        QVERIFY(focusedIs(QStringLiteral("playlistButton")));
        h->key(Qt::Key_Return);
        // Left leads from the button back to its row, from which Down can go on to the next one.
        h->key(Qt::Key_Left);
        QCOMPARE(rowKey(), QStringLiteral("v/0/0/0"));
        h->key(Qt::Key_Down);
        QCOMPARE(rowKey(), QStringLiteral("v/0/0/1"));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("playlistButton"), 2));
        h->key(Qt::Key_Return);
        auto feed = env->repository->flowPlaylist();
        feed->start();
        // The feed delivers asynchronously, hence the wait for two entries, one for each button
        // pressed. Index 1 is the later addition and must carry the voice of its row.
        QTRY_COMPARE(feed->value().size(), 2);
        QCOMPARE(feed->value().at(1).voice, vm()->itemAt(DetailsViewModel::Video, QStringLiteral("v/0/0/1"))->voice);
    }

    void topBarAndDialogsByKeyboard()
    {
        QVERIFY(start());
        QVERIFY(openFirstTile());
        QTRY_VERIFY(focusedIs(QStringLiteral("tab0")));
        // For the dialog button that the test knows by its caption and not by an object name.
        const auto focusedText = [&] { return h->focused() ? h->focused()->property("text").toString() : QString(); };
        // Reads the counter of the shell's dialog host, which tells a closed dialog from one that
        // has merely lost the focus.
        const auto openDialogs = [&] {
            auto *host = h->findAnywhere(QStringLiteral("shell"))->property("dialogHost").value<QQuickItem *>();
            return host->property("openDialogs").toInt();
        };

        // The star: the list dialog starts on its first list; adding asks, removing does not.
        h->key(Qt::Key_Up);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("favoriteButton"), 3));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(focusedIs(QStringLiteral("list1")));
        h->key(Qt::Key_Down);
        QVERIFY(focusedIs(QStringLiteral("list2")));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(focusedIs(QStringLiteral("favoriteButton")));
        QVERIFY(vm()->isFavorite());
        // Down moved from the first list to the second before Return, so the film must be filed
        // under 2.
        QCOMPARE(vm()->favorite()->listId, qint64(2));
        h->key(Qt::Key_Return);
        // Checked without a wait: the removal is done within the key press and no dialog comes
        // between.
        QVERIFY(!vm()->isFavorite());

        // The bell signed out suggests signing in; Back closes it where it opened.
        h->key(Qt::Key_Right);
        QVERIFY(focusedIs(QStringLiteral("subscriptionButton")));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(focusedText(), QStringLiteral("Отмена"));
        QCOMPARE(openDialogs(), 1);
        h->key(Qt::Key_Escape);
        QTRY_VERIFY(focusedIs(QStringLiteral("subscriptionButton")));
        QCOMPARE(openDialogs(), 0);
        QVERIFY(!vm()->isSubscribed());
        // Down from the top bar lands on the current tab.
        h->key(Qt::Key_Down);
        QVERIFY(focusedIs(QStringLiteral("tab0")));

        // A comment: the text first, Tab to the buttons, the service's refusal shown and closed.
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("tab4"), 4));
        h->key(Qt::Key_Return);
        h->key(Qt::Key_Down);
        QVERIFY(focusedIs(QStringLiteral("addCommentButton")));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(focusedIs(QStringLiteral("commentField")));
        // The letters go as key events that carry their text, with an unknown key code, so the
        // field takes them as typed input.
        for (const QChar c : QStringLiteral("Без аккаунта"))
            QTest::sendKeyEvent(QTest::Click, h->window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        h->key(Qt::Key_Tab);
        QVERIFY(focusedIs(QStringLiteral("cancelButton")));
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("sendButton"), 2));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(openDialogs(), 1);
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(openDialogs(), 0);
        // Focus returns to the button that opened the comment dialog, although a second message
        // was shown in between.
        QTRY_VERIFY(focusedIs(QStringLiteral("addCommentButton")));
        // Up returns to the tab, Back leaves the page.
        h->key(Qt::Key_Up);
        QVERIFY(focusedIs(QStringLiteral("tab4")));
        h->key(Qt::Key_Escape);
        QCOMPARE(env->router->location(), QStringLiteral("/x"));
    }

    void synopsisRowsOneByOne()
    {
        QVERIFY(start());
        QVERIFY(openFirstTile());
        QTRY_VERIFY(focusedIs(QStringLiteral("tab0")));
        h->key(Qt::Key_Down);
        QVERIFY(focusedIs(QStringLiteral("vyxRatingChip")));
        // An empty group has no row and is not counted: with actors, dubbing and crew filled and
        // no sequels, rows is 3. The minimum of three keeps the walk from passing on a nearly
        // empty page.
        int rows = 0;
        for (const QVariantList &people : {vm()->actors(), vm()->actorsDubbing(), vm()->crew(), vm()->sequels()})
            rows += people.isEmpty() ? 0 : 1;
        QVERIFY(rows >= 3);
        // Down visits each row of cards once, in order, and Up comes back row by row.
        QList<QQuickItem *> path{h->focused()};
        // Cards of one row share a parent item, so a new parent after Down means a new row. A step
        // sideways within a row would keep the parent and fail.
        for (int i = 0; i < rows; ++i) {
            h->key(Qt::Key_Down);
            QVERIFY2(h->focused()->parentItem() != path.last()->parentItem(), qPrintable(describe(h->focused())));
            path << h->focused();
        }
        // One Down too many at the last row must leave the focus where it is.
        h->key(Qt::Key_Down);
        QCOMPARE(h->focused(), path.last());
        // Compares rows and not cards, as the way back may land on another card of the row. It
        // stops at 1 because path[0] is the rating chip, checked by name below: with 3 rows, Up
        // goes from path[3] to the rows of path[2] and path[1].
        for (int i = rows - 1; i > 0; --i) {
            h->key(Qt::Key_Up);
            QCOMPARE(h->focused()->parentItem(), path[i]->parentItem());
        }
        h->key(Qt::Key_Up);
        QVERIFY(focusedIs(QStringLiteral("vyxRatingChip")));
        h->key(Qt::Key_Up);
        QVERIFY(focusedIs(QStringLiteral("tab0")));
    }

    void ratingDialogAndDisabledTabs()
    {
        QVERIFY(start());
        // A film without trailers, opened by its route.
        const QString id = QStringLiteral("1011"); // ids divisible by 3 have none; 1011 = 3 × 337
        env->router->openMovieById(id);
        QTRY_VERIFY(vm() && !vm()->loading());
        QTRY_VERIFY(focusedIs(QStringLiteral("tab0")));
        QVERIFY(vm()->trailerItems().isEmpty());
        for (int i = 0; i < 3; ++i)
            h->key(Qt::Key_Right);
        // "Трейлеры" is skipped and cannot be chosen.
        QVERIFY(focusedIs(QStringLiteral("tab4")));
        QVERIFY(!h->findAnywhere(QStringLiteral("tab3"))->isEnabled());
        QVERIFY(!vm()->selectTab(3));

        h->key(Qt::Key_Left);
        h->key(Qt::Key_Left);
        h->key(Qt::Key_Left);
        QVERIFY(focusedIs(QStringLiteral("tab0")));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("vyxRatingChip"), 3));
        h->key(Qt::Key_Return);
        QTRY_VERIFY2(focusedIs(QStringLiteral("ratingSlider")), qPrintable(describe(h->focused())));
        h->key(Qt::Key_Right);
        h->key(Qt::Key_Right);
        QCOMPARE(h->findAnywhere(QStringLiteral("ratingValue"))->property("text").toString(), QStringLiteral("7 / 10"));
        const QString votesBefore = vm()->movie()->votesVyx.value_or(QString());
        h->key(Qt::Key_Down); // to the buttons
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("doneButton"), 2));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(vm()->movie()->votesVyx.value_or(QString()) != votesBefore);
        QTRY_VERIFY(focusedIs(QStringLiteral("vyxRatingChip")));
    }
};

QTEST_MAIN(TestDetailsScreen)
#include "test_details_screen.moc"
