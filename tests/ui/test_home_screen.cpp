// The real shell and home screen offscreen, driven only with the keyboard.
#include "home_test_env.h"
#include "qml_harness.h"
#include "ui/screens/home/home_view_model.h"
#include "data/db/watch_position.h"

#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives a shell window, built from an inline QML document, almost wholly by synthetic key presses
// and checks focus, visibility, texts, routing and the requests the test server recorded. A test
// makes the environment first; load() then creates the engine and the harness over it and hands
// the shared objects to the window as properties. From there moveTo() walks the focus by object
// name, and the QTRY macros poll, because pages and scene changes arrive through the event loop.
// cleanup() takes the three members down in reverse order, so no test sees the state of another.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HomePlugin)

namespace {
// The four var properties start undefined and are filled by load(); the shell binds to them
// through win. The object name "shell" is what the tests look up to reach the dialog host and the
// screen stack. The fixed 1280 by 800 size matters to the tests that count on how much of the
// window a page of films fills.
const QByteArray kShell =
    "\nimport QtQuick\nimport QtQuick.Controls\nimport Vyx\nApplicationWindow {\n    id: win\n    width: 1280; height: 800; "
    "visible: true\n    property var router\n    property var repository\n    property var appViewModel\n    property var "
    "preferences\n    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n    AppShell {\n        "
    "objectName: \"shell\"\n        anchors.fill: parent\n        router: win.router; repository: win.repository\n        "
    "appViewModel: win.appViewModel; preferences: win.preferences\n    }\n}\n";

// Accepts null, since the focus may be on no item at all when moveTo() gives up.
QString describe(QQuickItem *item)
{
    // An item without a text property yields an invalid variant, which turns into an empty string.
    // The three values go in through one arg() call, so a "%1" inside a text is not replaced in
    // turn.
    return item
        ? QStringLiteral("%1 (%2) '%3'")
              .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()), item->property("text").toString())
        : QStringLiteral("nothing");
}
} // namespace

namespace {
// QTest::keyClicks only drives widgets; type into a window character by character.
void typeText(QWindow *window, const QString &text)
{
    // The key code is unknown on purpose: a text field takes the event's text, which is how
    // Cyrillic letters get in. The events go to the window, so the field must have the focus
    // before this is called.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

// Qt Test runs the slots and their data rows on one object, so whatever a test leaves in the
// members would reach the next one without cleanup().
class TestHomeScreen : public QObject {
    Q_OBJECT
private:
    // Declared first and so destroyed last: the engine and the window hold plain pointers to
    // objects that env owns.
    std::unique_ptr<HomeTestEnv> env;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QmlHarness> h;

    // Replaces the environment with a fresh one, so anything seeded before this call is lost;
    // tests that seed make env themselves and call startSeeded().
    bool start()
    {
        env = std::make_unique<HomeTestEnv>();
        return startSeeded();
    }
    // Starts the screen over the environment already made.
    bool startSeeded()
    {
        if (!env)
            env = std::make_unique<HomeTestEnv>();
        // A false from here or from the two waits below ends up in the caller's QVERIFY. The waits
        // run one after the other, so a start may take up to 5000 ms for the films and then 3000
        // ms for the splash.
        if (!load())
            return false;
        // Films drawn and the splash over.
        return QTest::qWaitFor([&] { return h->findAnywhere(QStringLiteral("AppMovieCard")) != nullptr; }, 5000)
            && QTest::qWaitFor([&] { return env->appViewModel->splashShown(); }, 3000);
    }
    // The shell with the home screen on env.
    bool load()
    {
        // cleanup() has emptied engine and h before a test gets here, so no earlier window is
        // still using an engine that is replaced.
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        h = std::make_unique<QmlHarness>(*engine);
        // The objects travel as QObject pointers in variants, the form a QML var property takes.
        // Ownership stays with env.
        const QVariantMap shared{{"router", QVariant::fromValue<QObject *>(env->router.get())},
                                 {"repository", QVariant::fromValue<QObject *>(env->repository.get())},
                                 {"appViewModel", QVariant::fromValue<QObject *>(env->appViewModel.get())},
                                 {"preferences", QVariant::fromValue<QObject *>(env->prefs.get())}};
        // A null result means the document did not load; it becomes false, and the test stops
        // before it looks for items.
        return h->load(kShell, shared) != nullptr;
    }
    // Looks the item up on each call instead of keeping it. viewModel() reads a property from the
    // result, so it may be called only once the home screen exists.
    QQuickItem *homeScreen() const { return h->findAnywhere(QStringLiteral("HomeScreen")); }
    HomeViewModel *viewModel() const
    {
        // The QML property gives a QObject; the cast yields null if it holds some other type.
        return qobject_cast<HomeViewModel *>(homeScreen()->property("viewModel").value<QObject *>());
    }
    // Presses key until the focused item is called name (at most max presses).
    bool moveTo(int key, const QString &name, int max = 20)
    {
        // The name is checked before each press, so a focus already in place costs no key. With
        // max = 1 the loop checks, presses once and leaves, and the check after it judges where
        // that one press went.
        for (int i = 0; i < max; ++i) {
            if (h->focused() && h->focused()->objectName() == name)
                return true;
            h->key(key);
        }
        const bool ok = h->focused() && h->focused()->objectName() == name;
        if (!ok)
            qWarning().noquote() << "focus is on" << describe(h->focused()) << "instead of" << name;
        return ok;
    }

    // A cached series with a saved place in S1 E3, voice B.
    void seedContinueRow()
    {
        // The film's id is 42, but its place is saved under the collapse id 7. That is also the
        // key under which the resume test asks for the remembered voice.
        MovieDto film;
        film.id = QStringLiteral("42");
        film.title = QStringLiteral("Сериал с местом");
        film.collapseId = QStringLiteral("7");
        PlayerEpisode episode;
        episode.episode = QStringLiteral("3");
        // The inner address sits percent-encoded in the outer query: "%3Fseason%3D1%26episode%3D3"
        // decodes to "?season=1&episode=3", the same season and episode as in the fields.
        episode.iframeUrl = QStringLiteral("https://p.example/video.watch.php?conclusion="
                                           "https%3A%2F%2Fp.example%2Fembed%2Fmovie%2F7%3Fseason%3D1%26episode%3D3");
        episode.voices = {QStringLiteral("A"), QStringLiteral("B")};
        PlayerSeason season;
        season.season = QStringLiteral("1");
        season.episodes = {episode};
        film.playerUrls = MoviePlayerUrls{std::nullopt, {}, {}, {season}};
        env->database->upsertMovie(film);
        // Collapse id, season, episode and voice must match the film stored above: 7, 1, 3 and B.
        // The card's label "С1 Э3" is checked against them.
        env->database->saveWatchPosition(
            WatchPosition{QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("B"), 754, 1440, 1});
    }

private slots:
    // Qt Test calls this after each test and data row, failed ones included. The window goes
    // before the engine that runs it, and both go before the objects they point to.
    void cleanup()
    {
        h.reset();
        engine.reset();
        env.reset();
    }

    void filterByKeyboard()
    {
        QVERIFY(start());
        h->key(Qt::Key_Down); // the first stop of the page
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("filterButton")));
        h->key(Qt::Key_Return);
        // The pointer is kept over closing and reopening checks, so the overlay has to be hidden
        // on close, not destroyed.
        QQuickItem *overlay = h->findAnywhere(QStringLiteral("overlay"));
        QTRY_VERIFY(overlay->isVisible());
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("yearFrom"));

        // The walk starts at the yearFrom field, where the overlay puts the focus when it opens.
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("genresSelect")));
        QCOMPARE(h->focused()->property("text").toString(), QStringLiteral("Выберите жанры (0)"));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("choice0"));
        // The list builds its rows over the next frames; arrows only reach rows that exist.
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("choice2")) && h->findAnywhere(QStringLiteral("choice2"))->isVisible()
                    && h->findAnywhere(QStringLiteral("choice2"))->height() > 0);
        // Space ticks choice0 and the keypad's Enter ticks choice2, so both keys are tried as a
        // toggle. choice1 is stepped over and stays off, which gives the count of 2 further down.
        h->key(Qt::Key_Space);
        h->key(Qt::Key_Down);
        h->key(Qt::Key_Down);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("choice2"));
        h->key(Qt::Key_Enter, Qt::KeypadModifier);
        // Walks down out of the list without knowing how many rows it has. The limit of 20 keeps a
        // focus that is stuck on a row from looping for ever.
        for (int i = 0; i < 20 && h->focused()->objectName().startsWith(QLatin1String("choice")); ++i)
            h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("okButton"), 3));
        h->key(Qt::Key_Space);
        // Confirming the choices closes the list and gives the focus back to the field that opened
        // it. The count there changes, while the view model still knows nothing of the edit.
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("genresSelect"));
        QCOMPARE(h->focused()->property("text").toString(), QStringLiteral("Выберите жанры (2)"));
        QCOMPARE(viewModel()->filterSummaryLines(), QStringList{}); // nothing applied yet

        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("applyButton")));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(!overlay->isVisible());
        QCOMPARE(viewModel()->filterSummaryLines(), QStringList{"по жанрам (2 шт)"});
        QQuickItem *chip = h->findAnywhere(QStringLiteral("filterChip"));
        QTRY_VERIFY(chip->isVisible());
        QCOMPARE(chip->property("value").toString(), QStringLiteral("по жанрам (2 шт)"));
        // Until the filtered request arrives, the last one is the earlier listing without a genre,
        // which does not match, so the poll goes on. Rows 0 and 2 become "Боевик,Комедия", joined
        // in list order.
        QTRY_COMPARE(env->lastContentRequest()->queryValue(QStringLiteral("genre")), QStringLiteral("Боевик,Комедия"));

        // Focus is back on the filter button; the chip's close square is below it.
        QCOMPARE(h->focused()->objectName(), QStringLiteral("filterButton"));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("chipClose"), 3));
        // The search chip's close square has the same object name, so the parent tells which chip
        // the focus reached.
        QCOMPARE(h->focused()->parentItem(), chip);
        h->key(Qt::Key_Return);
        QTRY_VERIFY(!chip->isVisible());
        QCOMPARE(viewModel()->filterSummaryLines(), QStringList{});
    }

    void backClosesTheOverlayFirst()
    {
        QVERIFY(start());
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("filterButton")));
        h->key(Qt::Key_Return);
        QQuickItem *overlay = h->findAnywhere(QStringLiteral("overlay"));
        QTRY_VERIFY(overlay->isVisible());
        // An edit that is never applied.
        typeText(h->window(), QStringLiteral("1995"));
        // One Escape must be used up by the overlay. If it also reached the router, the location
        // checked below would no longer be the home screen's.
        h->key(Qt::Key_Escape);
        QTRY_VERIFY(!overlay->isVisible());
        QCOMPARE(env->router->location(), QStringLiteral("/x"));
        // The typed year lived in the dialog alone; the view model gets it only through applying.
        QCOMPARE(viewModel()->yearFrom(), QString());
    }

    void searchByKeyboard()
    {
        QVERIFY(start());
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("searchButton")));
        h->key(Qt::Key_Return);
        // The focus can be on nothing while the overlay opens, and this expression is evaluated
        // again on each poll, so null is turned into an empty name.
        QTRY_COMPARE(h->focused() ? h->focused()->objectName() : QString(), QStringLiteral("queryField"));
        typeText(h->window(), QStringLiteral(" Дюна "));
        h->key(Qt::Key_Return);
        QQuickItem *chip = h->findAnywhere(QStringLiteral("searchChip"));
        QTRY_VERIFY(chip->isVisible());
        QCOMPARE(chip->property("value").toString(), QStringLiteral("Дюна"));
        // The request carries the query without its outer spaces. HomeViewModel::applySearch()
        // sends its text as given, so the spaces must be gone before it is called.
        QTRY_COMPARE(env->lastContentRequest()->queryValue(QStringLiteral("search")), QStringLiteral("Дюна"));

        // Once the page is in, the history lists the query; Back closes the overlay.
        QTRY_VERIFY(!viewModel()->loading());
        h->key(Qt::Key_Right);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("searchButton")));
        h->key(Qt::Key_Return);
        // The block is looked up anew on each poll and checked for null, since it may not exist
        // yet when the overlay opens.
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("historyBlock"))
                    && h->findAnywhere(QStringLiteral("historyBlock"))->isVisible());
        h->key(Qt::Key_Escape);
        QTRY_VERIFY(!h->findAnywhere(QStringLiteral("overlay"))->isVisible());
    }

    // A search that finds nothing says so, above the search chip.
    void emptySearchSaysNothingFound()
    {
        QVERIFY(start());
        // Installed after start(), so the first listing still has films. One query gets an empty
        // page and other requests go on to env->answer().
        env->server.setHandler([this](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("search")) == QStringLiteral("пусто"))
                return ScriptedResponse::json("{\"next_page\":null,\"items\":[]}");
            return env->answer(r);
        });
        // The line exists from the start and is merely hidden, so one pointer serves for the whole
        // test.
        QQuickItem *nothing = h->findAnywhere(QStringLiteral("nothingFound"));
        QVERIFY(nothing && !nothing->isVisible());
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("searchButton")));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(h->focused() ? h->focused()->objectName() : QString(), QStringLiteral("queryField"));
        typeText(h->window(), QStringLiteral("пусто"));
        h->key(Qt::Key_Return);
        QQuickItem *chip = h->findAnywhere(QStringLiteral("searchChip"));
        QTRY_VERIFY(nothing->isVisible());
        QCOMPARE(nothing->property("text").toString(), QStringLiteral("Ничего не найдено"));
        QVERIFY(chip->isVisible());
        // The layout places the line on its next polish.
        QTRY_VERIFY(nothing->mapToScene(QPointF(0, nothing->height())).y() <= chip->mapToScene(QPointF(0, 0)).y());
        // With no tiles left to take it, the focus must still be on something the keys can move
        // away from.
        QCOMPARE(h->focused()->objectName(), QStringLiteral("searchButton"));

        // Clearing the search brings the films back and the line goes.
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("chipClose"), 3));
        h->key(Qt::Key_Return);
        // The tiles went away with the empty result, so the card is looked up again instead of
        // being reused.
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("AppMovieCard"))
                    && h->findAnywhere(QStringLiteral("AppMovieCard"))->isVisible());
        QVERIFY(!nothing->isVisible());
    }

    // A next page that fails says why under the films; its "Повторить" is reached by keys.
    void failedPageIsSaidAndRetriedByKeys()
    {
        QVERIFY(start());
        // Set before the tab changes: the grid may already have asked for the second page of the
        // tab opened by start(), and that one would not fail.
        env->failSecondPages = true;
        // Another tab: its first page fills less than the window, so the grid asks for the next one.
        viewModel()->setCurrentTab(1);
        QTRY_COMPARE(viewModel()->movies()->rowCount(), 3);
        // Asks outright as well, so the test does not depend on when the grid gets round to it.
        viewModel()->requestNextPage();
        QQuickItem *bar = h->findAnywhere(QStringLiteral("pageError"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(viewModel()->failureText(), (Failure{Failure::Kind::ServerError, 500, {}}.message()));
        // The server recovers before the button is pressed; otherwise the retry would fail like
        // the page before it.
        env->failSecondPages = false;
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("pageRetryButton")));
        h->key(Qt::Key_Return);
        // Three films of the first page plus three of the retried one: the films already shown are
        // kept.
        QTRY_COMPARE(viewModel()->movies()->rowCount(), 6);
        QVERIFY(!bar->isVisible());
    }

    // Films without a poster show the kit's placeholder, with the title.
    void tileWithoutPosterShowsThePlaceholder()
    {
        QVERIFY(start());
        QQuickItem *card = h->findAnywhere(QStringLiteral("AppMovieCard"));
        // Searched inside this one card, since other cards may hold an item of the same name.
        QQuickItem *placeholder = QmlHarness::findIn(card, QStringLiteral("posterPlaceholder"));
        QVERIFY(placeholder);
        QVERIFY(placeholder->isVisible());
        // An item of zero height still counts as visible, so the height is checked on its own.
        QVERIFY(placeholder->height() > 0);
    }

    // The filter dialog sits on a panel with a close button; a click outside
    // and the close button both discard the edits and give focus back.
    void filterClosesWithoutApplying_data()
    {
        // Each row runs the test below once, with a new window and environment.
        QTest::addColumn<bool>("clickOutside");
        QTest::addRow("click outside") << true;
        QTest::addRow("close button") << false;
    }
    void filterClosesWithoutApplying()
    {
        QFETCH(bool, clickOutside);
        QVERIFY(start());
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("filterButton")));
        h->key(Qt::Key_Return);
        QQuickItem *overlay = h->findAnywhere(QStringLiteral("overlay"));
        // Waits for the field itself, not just the overlay, or the digits could be typed into
        // whatever had the focus before.
        QTRY_COMPARE(h->focused() ? h->focused()->objectName() : QString(), QStringLiteral("yearFrom"));
        typeText(h->window(), QStringLiteral("1995"));
        if (clickOutside) {
            // With the 800 high window this is the point (4, 796), in the bottom left corner, away
            // from the panel.
            QTest::mouseClick(h->window(), Qt::LeftButton, {}, QPoint(4, h->window()->height() - 4));
        } else {
            QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("overlayClose"), 4));
            h->key(Qt::Key_Return);
        }
        QTRY_VERIFY(!overlay->isVisible());
        QCOMPARE(viewModel()->yearFrom(), QString());
        QCOMPARE(h->focused()->objectName(), QStringLiteral("filterButton"));
    }

    void micSaysVoiceInputIsUnavailable()
    {
        QVERIFY(start());
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Right, QStringLiteral("searchButton")));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(h->focused() ? h->focused()->objectName() : QString(), QStringLiteral("queryField"));
        typeText(h->window(), QStringLiteral("Дюна"));
        // The field keeps Left and Right for its caret; Tab moves on.
        QVERIFY(moveTo(Qt::Key_Tab, QStringLiteral("micButton"), 3));
        h->key(Qt::Key_Return);
        QQuickItem *snack = h->findAnywhere(QStringLiteral("snackBar"));
        QTRY_VERIFY(snack->isVisible());
        QCOMPARE(snack->property("text").toString(), QStringLiteral("Голосовой ввод недоступен"));
        // The button only reports; the query typed before it is neither sent nor cleared.
        QCOMPARE(h->findAnywhere(QStringLiteral("queryField"))->property("text").toString(), QStringLiteral("Дюна"));
    }

    // An update check that answers while another screen covers the home
    // screen offers nothing there; the offer opens once home shows again.
    void updateOfferWaitsForTheHomeScreen()
    {
        // Made by hand instead of through start(), because the version answer and the handler must
        // be in place before load() lets the screen send its check.
        env = std::make_unique<HomeTestEnv>();
        env->pcversion = "{\"version\":20600,\"url\":\"https://127.0.0.1/s.exe\"}";
        bool answered = false;
        env->server.setHandler([this, &answered](const RecordedRequest &r) {
            ScriptedResponse response = env->answer(r);
            if (r.path.endsWith(QLatin1String("/pcversion/"))) {
                // The delay leaves time to open the film first. The flag marks that the request
                // was seen, not that its answer arrived, so the wait further down also asks for
                // hasUpdate().
                response.delayMs = 1500;
                answered = true;
            }
            return response;
        });
        // startSeeded() would also wait for the splash to end, and the delayed answer could be in
        // by then.
        QVERIFY(load());
        auto *host = h->findAnywhere(QStringLiteral("shell"))->property("dialogHost").value<QQuickItem *>();
        auto *stack = h->findAnywhere(QStringLiteral("shell"))->property("stack").value<QQuickItem *>();
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("AppMovieCard")));
        env->router->openMovie(viewModel()->movies()->movies().first());
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        // With the answer in and the splash over, the covering screen is the one thing left that
        // holds the offer back, so the zero below means something.
        QTRY_VERIFY_WITH_TIMEOUT(answered && viewModel()->hasUpdate() && env->appViewModel->splashShown(), 5000);
        // That nothing opens cannot be polled for, so the event loop gets a fixed time in which a
        // wrong offer would show.
        QTest::qWait(100);
        QCOMPARE(host->property("openDialogs").toInt(), 0); // never over another screen

        env->router->back();
        QTRY_COMPARE(host->property("openDialogs").toInt(), 1);
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(host->property("openDialogs").toInt(), 0);
        // Once per home screen.
        env->router->openMovie(viewModel()->movies()->movies().first());
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        env->router->back();
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QTest::qWait(100);
        QCOMPARE(host->property("openDialogs").toInt(), 0);
    }

    // The offer dismissed on start gives the focus back to the first tile.
    void dismissedUpdateGivesFocusBack()
    {
        // The version has to be set before load(), as the check goes out when the screen starts.
        env = std::make_unique<HomeTestEnv>();
        env->pcversion = "{\"version\":20600,\"url\":\"https://127.0.0.1/s.exe\"}";
        QVERIFY(load());
        auto *host = h->findAnywhere(QStringLiteral("shell"))->property("dialogHost").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(host->property("openDialogs").toInt() == 1, 5000);
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(host->property("openDialogs").toInt(), 0);
        QTRY_COMPARE(h->focused() ? h->focused()->objectName() : QString(), QStringLiteral("AppMovieCard"));
        QQuickItem *first = h->focused();
        // Tiles share one object name, so the title tells that it is the first one.
        QCOMPARE(first->property("title").toString(), viewModel()->movies()->movies().first().title);
        h->key(Qt::Key_Return);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
    }

    void tileEnterOpensTheFilm()
    {
        QVERIFY(start());
        h->key(Qt::Key_Down);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard")));
        QQuickItem *card = h->focused();
        const QString title = card->property("title").toString();
        h->key(Qt::Key_Right);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("AppMovieCard"));
        // Compared by pointer because both tiles have the same object name.
        QVERIFY(h->focused() != card);
        h->key(Qt::Key_Left);
        QCOMPARE(h->focused(), card);
        h->key(Qt::Key_Return);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        QCOMPARE(env->appViewModel->selectedMovie()->title, title);
        auto *stack = h->findAnywhere(QStringLiteral("shell"))->property("stack").value<QQuickItem *>();
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        h->key(Qt::Key_Escape);
        QCOMPARE(env->router->location(), QStringLiteral("/x"));
        // The router's location changes at once, while the stack is polled. The focus check after
        // it compares pointers, so the home screen must have been kept under the film, not built
        // again.
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QTRY_COMPARE(h->focused(), card); // back where the user left
    }

    void continueRowResumesAndRemoves()
    {
        env = std::make_unique<HomeTestEnv>();
        // Has to come before startSeeded(), which keeps this env and loads the screen over the
        // saved place.
        seedContinueRow();
        QVERIFY(startSeeded());
        QTRY_VERIFY(h->findAnywhere(QStringLiteral("continueCard")));
        QVERIFY(QmlHarness::findTextIn(homeScreen(), QStringLiteral("Продолжить просмотр")));
        QVERIFY(QmlHarness::findTextIn(homeScreen(), QStringLiteral("С1 Э3")));
        // The screen opens on the first tile; the row sits above the tiles and below the tabs.
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("AppMovieCard"));
        // The limit of 1 proves that the row is the direct neighbour of the tiles, not merely
        // somewhere above them.
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("continueCard"), 1));
        h->key(Qt::Key_Up);
        QVERIFY(h->focused()->objectName() != QLatin1String("continueCard"));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("continueCard"), 1));
        h->key(Qt::Key_Down);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("AppMovieCard"));
        h->key(Qt::Key_Up);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("continueCard"));

        // Enter resumes in the player with the saved voice.
        h->key(Qt::Key_Return);
        QCOMPARE(env->router->current().screen, QStringLiteral("PlayerScreen"));
        const QString url = env->router->current().params.value(QStringLiteral("url")).toString();
        // The voice may stand in the nested address, where "=" is written "%3D", or in the outer
        // one, so both spellings pass.
        QVERIFY2(url.contains(QStringLiteral("oneSound%3DB")) || url.contains(QStringLiteral("oneSound=B")), qPrintable(url));
        QCOMPARE(*env->appViewModel->selectedMovie()->collapseId, QStringLiteral("7"));
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(env->router->location(), QStringLiteral("/x"));
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("continueCard"));

        // Menu offers "Убрать из списка"; Back keeps the card, Enter takes it off.
        h->key(Qt::Key_Menu);
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("continueRemove"));
        QCOMPARE(h->focused()->property("text").toString(), QStringLiteral("Убрать из списка"));
        h->key(Qt::Key_Escape);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("continueCard"));
        // Back closed just the menu; the router must not have taken the same key.
        QCOMPARE(env->router->location(), QStringLiteral("/x"));
        h->key(Qt::Key_I);
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("continueRemove"));
        h->key(Qt::Key_Return);
        QTRY_VERIFY(!h->findAnywhere(QStringLiteral("continueCard")));
        QVERIFY(env->database->continueRow().isEmpty());
        // The voice stays remembered for the watch links.
        QCOMPARE(env->database->rememberedVoice(QStringLiteral("7")), std::optional<QString>(QStringLiteral("B")));
        // The focused item has just been removed. Without a new visible holder for the focus, a
        // user with only a keyboard could not go on.
        QVERIFY(h->focused() && h->focused()->isVisible());
    }

    void noRowWithoutPlaces()
    {
        // Nothing is seeded here, so the database has no place to build a row from.
        QVERIFY(start());
        QVERIFY(!h->findAnywhere(QStringLiteral("continueCard")));
        QVERIFY(!QmlHarness::findTextIn(homeScreen(), QStringLiteral("Продолжить просмотр")));
    }
};

QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
