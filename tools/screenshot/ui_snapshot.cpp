// Drives the real shell against the demo service with the keyboard, as a
// remote user would: walks through the update offer, the drawer, the filter,
// search and paging, checks each step and writes screenshots on the way; or
// measures start-up, memory and scrolling (--bench).
#include "core/app_config.h"
#include "vyx_build_paths.h"
#include "core/app_paths.h"
#include "core/tls_config.h"
#include "data/downloads/movie_download_manager.h"
#include "data/dto/movie_player_urls.h"
#include "data/db/app_database.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"
#include "ui/components/image_cache.h"
#include "ui/screens/home/home_view_model.h"
#include "ui/screens/home/movie_list_model.h"
#include "player/browser/browser_environment.h"
#include "player/desktop_webview_shared.h"
#include "player/watch_url.h"
#include "ui/screens/nativeplayer/live_player_controller.h"
#include "ui/screens/tvchannels/tv_channels_view_model.h"
#include "ui/screens/tvguide/tv_guide_controller.h"
#include "state/livetv/tv_reminders.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include "frame_probe.h"
#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

// The QML modules are linked in statically. Without these lines nothing refers to their plugins,
// and "import Vyx" in the QML text below would not find its types.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HomePlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_DownloadsPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_AboutPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_TvchannelsPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_NativeplayerPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_TvguidePlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_DetailsPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_PlayerPlugin)

namespace {
using uibench::FrameProbe;
using uibench::FrameStats;
using uibench::residentKb;
using uibench::threadCpuNs;
using uibench::wallNs;

// main() fills the window's properties by name through createWithInitialProperties(), so a
// property renamed here must be renamed there as well. The object name "shell" is how
// openDialogs() finds the dialog host.
const QByteArray kShell = R"(
import QtQuick
import QtQuick.Controls
import Vyx
ApplicationWindow {
    id: win
    visible: true
    color: VYXTheme.background
    property var router
    property var repository
    property var appViewModel
    property var preferences
    property var downloadManager
    property var reminders
    Binding { target: VYXTheme; property: "windowWidth"; value: win.width }
    Binding { target: VYXTheme; property: "windowHeight"; value: win.height }
    AppShell {
        objectName: "shell"
        anchors.fill: parent
        router: win.router; repository: win.repository
        appViewModel: win.appViewModel; preferences: win.preferences
        downloadManager: win.downloadManager
        reminders: win.reminders
    }
}
)";

// A steady scroll of the grid from top to bottom, frame by frame.
const QByteArray kScrollAnimation = R"(
import QtQuick
NumberAnimation { property: "contentY"; from: 0 }
)";

// Searches depth first and returns the first match, hidden items included, so callers that care
// about visibility have to ask for it. Where several items share a name, as the tiles do, the
// result is simply the first one in child order.
QQuickItem *findIn(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *hit = findIn(child, name))
            return hit;
    return nullptr;
}

// Images on screen, including those hidden until they are ready (posters).
void collectImages(QQuickItem *root, std::vector<QQuickItem *> &out)
{
    if (!root)
        return;
    // QQuickImage is a private Qt class, so its name is compared instead of casting. The
    // comparison is exact: a type derived from it under another name is not counted.
    if (qstrcmp(root->metaObject()->className(), "QQuickImage") == 0)
        out.push_back(root);
    // The image is added before this test on purpose: a poster that hides itself until it is
    // loaded still counts, while everything below a hidden item is left out.
    if (!root->isVisible())
        return;
    for (QQuickItem *child : root->childItems())
        collectImages(child, out);
}

// Events are processed between the checks, so the window keeps drawing and replies keep arriving.
// It returns as soon as the condition holds, which makes ms a limit and not a delay; callers that
// drop the result go on after the limit either way.
bool waitFor(const std::function<bool()> &condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

/// Keyboard, lookups and pictures on one window.
class Driver {
public:
    // Driver keeps a plain pointer to the window and does not own it, so the window has to outlive
    // it.
    Driver(QQuickWindow *window, QString out, QString suffix)
        : m_window(window), m_out(std::move(out)), m_suffix(std::move(suffix))
    { }

    QQuickItem *scene() const
    {
        // Starts one level above the content item when there is one, so that siblings of the
        // content are searched too.
        QQuickItem *content = m_window->contentItem();
        return content->parentItem() ? content->parentItem() : content;
    }
    QQuickItem *find(const QString &name) const { return findIn(scene(), name); }
    QQuickItem *focused() const { return m_window->activeFocusItem(); }
    /// The built, visible tile of the grid showing film `index`, if any.
    QQuickItem *tile(int index) const
    {
        QQuickItem *grid = find(QStringLiteral("movieGrid"));
        // The tiles are children of the grid's inner content item, not of the grid itself.
        auto *content = grid ? grid->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content)
            return nullptr;
        // A grid builds tiles just for the part in view and a margin around it, and may keep
        // unused ones hidden. A film that is in the model can therefore have no tile yet, and a
        // hidden tile may carry an outdated index.
        for (QQuickItem *child : content->childItems())
            if (child->isVisible() && child->objectName() == QLatin1String("AppMovieCard")
                && child->property("index").toInt() == index)
                return child;
        return nullptr;
    }
    // Gives an empty name when nothing has the focus, so comparisons fail quietly and no caller
    // needs a null check.
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    QString focusedText() const { return focused() ? focused()->property("text").toString() : QString(); }
    // Looks at the first item of that name alone. For parts repeated in every row use
    // anyVisible(), as the first one may be hidden while a later one shows.
    bool visible(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    /// Whether any item called name is visible (list rows repeat their parts).
    bool anyVisible(const QString &name) const
    {
        const std::function<bool(QQuickItem *)> search = [&](QQuickItem *item) {
            if (!item || !item->isVisible())
                return false;
            if (item->objectName() == name)
                return true;
            // childItems() returns a new list on each call; keeping it in a variable makes begin()
            // and end() belong to the same list.
            const QList<QQuickItem *> children = item->childItems();
            return std::any_of(children.begin(), children.end(), search);
        };
        return search(scene());
    }

    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Handles what the key has queued, such as a focus change, so that a caller can often read
        // the new state on its next line.
        QTest::keyClick(m_window, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    // QTest::keyClicks only drives widgets; a window gets one event per character.
    void type(const QString &text)
    {
        // The key code is unknown and just the text is sent, so any character can be typed,
        // Cyrillic included, whatever the keyboard layout. Handlers that look at key codes do not
        // react to it.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    /// Presses key until the focused item is called name.
    bool moveTo(int key, const QString &name, int max = 20)
    {
        // The name is tested before each press: nothing is sent when the focus is already there,
        // and at most max presses otherwise. After a failure the focus stays where the last press
        // left it, and the next step starts from there.
        for (int i = 0; i < max && focusedName() != name; ++i)
            this->key(key);
        return focusedName() == name;
    }
    /// Presses key until the focused item's text is text.
    bool moveToText(int key, const QString &text, int max = 10)
    {
        for (int i = 0; i < max && focusedText() != text; ++i)
            this->key(key);
        return focusedText() == text;
    }

    /// Every visible image has finished loading (posters in view, logo).
    bool imagesSettled() const
    {
        std::vector<QQuickItem *> images;
        collectImages(scene(), images);
        // An image that failed to load has another status than loading, so a broken poster counts
        // as settled and does not hold up the pictures.
        return std::none_of(images.begin(), images.end(), [](QQuickItem *i) {
            return i->property("status").toInt() == 2; /* Loading */
        });
    }

    void grab(const QString &name)
    {
        // The result is dropped: after 15 seconds the picture is taken with whatever has loaded.
        waitFor([&] { return imagesSettled(); }, 15000);
        // The pointer of the virtual screen rests in its middle; a hover there
        // would look like a second focus.
        QTest::mouseMove(m_window, QPoint(m_window->width() - 1, m_window->height() - 1));
        // Focus markers and the drawer animate for up to a quarter of a second.
        QTest::qWait(350);
        const QString path = QDir(m_out).filePath(name + m_suffix + QStringLiteral(".png"));
        // A picture that cannot be written is reported on stderr but does not count as a failed
        // step.
        if (!m_window->grabWindow().save(path))
            std::fprintf(stderr, "ui-snapshot: cannot write %s\n", qPrintable(path));
        else
            std::printf("picture: %s\n", qPrintable(path));
        std::fflush(stdout);
    }

    /// Reports one step of the walk; the exit code counts the failures.
    bool step(const char *what, bool ok, const QString &detail = {})
    {
        if (ok) {
            std::printf("walk: %s: ok\n", what);
        } else {
            // A failure does not stop the walk. Later steps start from the wrong place and may
            // fail as a consequence, so the first FAILED line is the one to look at.
            ++m_failures;
            std::printf("walk: %s: FAILED (focus on %s '%s' '%s') %s\n", what,
                        focused() ? focused()->metaObject()->className() : "nothing", qPrintable(focusedName()),
                        qPrintable(focusedText()), qPrintable(detail));
        }
        // Output to a pipe is buffered; flushing each line keeps the log complete up to the last
        // step if the run is killed.
        std::fflush(stdout);
        return ok;
    }
    int failures() const { return m_failures; }

private:
    QQuickWindow *m_window;
    QString m_out;
    QString m_suffix;
    int m_failures = 0;
};

// References to objects that live in main(); a walk borrows them and must not keep them after it
// returns.
struct Shared {
    MainRepository &repository;
    AppViewModel &appViewModel;
    AppRouter &router;
    TvReminders &reminders;
};

// A missing screen, a missing property and an object of another type all end as null, so callers
// need a single check.
HomeViewModel *viewModelOf(QQuickItem *homeScreen)
{
    return homeScreen ? qobject_cast<HomeViewModel *>(homeScreen->property("viewModel").value<QObject *>()) : nullptr;
}

int openDialogs(Driver &d)
{
    QQuickItem *shell = d.find(QStringLiteral("shell"));
    auto *host = shell ? shell->property("dialogHost").value<QQuickItem *>() : nullptr;
    // -1 means that the shell or its dialog host was not found. It equals neither 0 nor 1, so a
    // wait for "open" or "closed" fails instead of passing by accident.
    return host ? host->property("openDialogs").toInt() : -1;
}

// ---- frame timing ----

// Start-up milestones, ns since the epoch (the first frame is written by the render thread).
struct Milestones {
    qint64 main = 0;
    qint64 storage = 0;
    qint64 shell = 0;
    // Atomic because the render thread writes it while the GUI thread reads it. Zero in any of
    // these fields means that the point has not been reached.
    std::atomic<qint64> firstFrame = 0;
    qint64 pageArrived = 0;
};
Milestones g_milestones;

constexpr int kDemoPageSize = 24;
// bench() first loads ten real pages, 240 films, and then repeats them until the grid's model
// holds this many.
constexpr int kScrollTiles = 2000;

// ---- the walk ----

// Generous: the machine and the demo service are shared.
constexpr int kUiWait = 5000;
// Used where an answer from the service is needed, while kUiWait covers changes inside the window.
// Both are upper limits, so raising them slows down failing runs alone.
constexpr int kNetWait = 20000;

// The sections run in a fixed order, because each one starts from the focus and the listing that
// the one before left behind: the update offer, the grid, the drawer, the filter, the search, then
// paging. The result is the number of failed steps.
int walk(Driver &d, const Shared &s, const QString &updateChoice)
{
    QQuickItem *home = d.find(QStringLiteral("HomeScreen"));
    HomeViewModel *vm = viewModelOf(home);
    if (!vm) {
        d.step("home screen", false);
        return 1;
    }

    // The demo service announces a newer build; it is offered after the splash.
    waitFor([&] { return s.appViewModel.splashShown(); }, 5000);
    // The offer depends on the service's answer and so gets the long wait; exactly one dialog has
    // to be open.
    d.step("update offered after the splash", waitFor([&] { return openDialogs(d) == 1; }, kNetWait));
    d.step("update dialog focuses its first button",
           waitFor([&] { return d.focusedText() == QStringLiteral("Отмена"); }, kUiWait));
    d.grab(QStringLiteral("update"));
    if (updateChoice == QLatin1String("install")) {
        // moveToText() compares the visible label, so a changed button text breaks the walk here.
        d.moveToText(Qt::Key_Right, QStringLiteral("Установить"));
        d.key(Qt::Key_Return);
        d.step("\"Установить\" opens the update screen",
               waitFor([&] { return s.router.location().startsWith(QLatin1String("/b")); }, kUiWait), s.router.location());
        d.key(Qt::Key_Escape);
        d.step("Back returns home", waitFor([&] { return s.router.location() == QLatin1String("/x"); }, kUiWait));
    } else {
        d.moveToText(Qt::Key_Right, QStringLiteral("Пропустить"));
        d.key(Qt::Key_Return);
        d.step("\"Пропустить\" closes the offer", waitFor([&] { return openDialogs(d) == 0; }, kUiWait));
        d.step("a skipped offer is declined", vm->updateDeclined());
    }
    // Both branches have to end here with no dialog and no pending update, or the keys below would
    // go to the offer instead of the grid.
    d.step("the offer is not made again", !vm->hasUpdate() && openDialogs(d) == 0);

    // Into the grid: the second tile shows the focus marker.
    d.key(Qt::Key_Down);
    // All tiles share this object name, so reaching it means some tile has the focus, not a
    // certain one. The check after Right below likewise proves just that the focus is still on a
    // tile.
    d.step("Down reaches the first tile", d.moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard"), 6));
    d.key(Qt::Key_Right);
    d.step("Right moves along the row", d.focusedName() == QLatin1String("AppMovieCard"));
    d.grab(QStringLiteral("home"));

    // Drawer from the menu button.
    d.moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 4) || d.moveTo(Qt::Key_Left, QStringLiteral("menuButton"), 10);
    d.step("menu button reached", d.focusedName() == QLatin1String("menuButton"));
    d.key(Qt::Key_Return);
    const bool drawerIn = waitFor(
        [&] {
            QQuickItem *first = d.find(QStringLiteral("drawerItem0"));
            // The entry's left edge is at x = 8 once the drawer has come to rest. Testing the
            // position as well as the focus waits for the end of the slide.
            return first && first->isVisible() && qFuzzyCompare(first->mapToScene({0, 0}).x(), 8.0)
                && d.focusedName() == QLatin1String("drawerItem0");
        },
        kUiWait);
    d.step("the drawer opens with focus on \"Видео\"", drawerIn);
    d.key(Qt::Key_Down);
    // The number in the name is the entry's destination code and not its position: the first entry
    // is 0 and the second is -1.
    d.step("Down moves to \"ТВ-Каналы\"", d.focusedName() == QLatin1String("drawerItem-1"));
    d.grab(QStringLiteral("drawer"));
    d.key(Qt::Key_Escape);
    d.step("Back closes the drawer", waitFor([&] { return !home->property("drawerOpen").toBool(); }, kUiWait));
    d.step("focus returns to the menu button", waitFor([&] { return d.focusedName() == QLatin1String("menuButton"); }, kUiWait));

    // Filter: a year, two genres, apply, the chip, clear it.
    d.step("filter button reached", d.moveTo(Qt::Key_Right, QStringLiteral("filterButton"), 12));
    d.key(Qt::Key_Return);
    d.step(
        "the filter opens with focus on \"Год (от)\"",
        waitFor([&] { return d.visible(QStringLiteral("overlay")) && d.focusedName() == QLatin1String("yearFrom"); }, kUiWait));
    // Only the lower year is typed, and the chip is expected to show it alone, as "2010".
    d.type(QStringLiteral("2010"));
    d.step("genres button reached", d.moveTo(Qt::Key_Down, QStringLiteral("genresSelect"), 4));
    d.key(Qt::Key_Return);
    d.step("the genre list opens", waitFor([&] { return d.focusedName() == QLatin1String("choice0"); }, kUiWait));
    // The rows may be created a little after the list gets the focus. Going on before the third
    // row has a height could send the presses below to a row that is not there yet.
    waitFor(
        [&] {
            QQuickItem *c = d.find(QStringLiteral("choice2"));
            return c && c->isVisible() && c->height() > 0;
        },
        kUiWait);
    // Space ticks choice0, two presses of Down pass choice1, and the second Space ticks choice2.
    // That makes the two genres expected in "(2)" and in the chip.
    d.key(Qt::Key_Space);
    d.key(Qt::Key_Down);
    d.key(Qt::Key_Down);
    d.key(Qt::Key_Space);
    d.step("two genres ticked", d.focusedName() == QLatin1String("choice2"));
    d.grab(QStringLiteral("genres"));
    // The number of genres comes from the service, so the loop presses Down until the focus leaves
    // the rows, at most 20 times, and then goes right to the button.
    for (int i = 0; i < 20 && d.focusedName().startsWith(QLatin1String("choice")); ++i)
        d.key(Qt::Key_Down);
    d.moveTo(Qt::Key_Right, QStringLiteral("okButton"), 3);
    d.key(Qt::Key_Return);
    d.step("\"Ок\" shows the count", waitFor([&] { return d.focusedText() == QStringLiteral("Выберите жанры (2)"); }, kUiWait));
    d.grab(QStringLiteral("filter"));
    d.step("apply button reached", d.moveTo(Qt::Key_Down, QStringLiteral("applyButton"), 8));
    d.key(Qt::Key_Return);
    d.step("\"Применить\" closes the filter", waitFor([&] { return !d.visible(QStringLiteral("overlay")); }, kUiWait));
    // The comparison is for the whole list: a third line, another order or another wording fails
    // the step.
    const QStringList expectedLines{QStringLiteral("по году (2010)"), QStringLiteral("по жанрам (2 шт)")};
    d.step("the filter chip shows the choice",
           waitFor([&] { return d.visible(QStringLiteral("filterChip")) && vm->filterSummaryLines() == expectedLines; }, kUiWait),
           vm->filterSummaryLines().join(QLatin1Char('|')));
    // The chip appears before the films do; the picture should show the filtered listing and not
    // the loading state.
    waitFor([&] { return !vm->loading(); }, kNetWait);
    d.grab(QStringLiteral("filtered"));
    // The close square sits at the right end of the chip, under the search button.
    d.key(Qt::Key_Right);
    d.step("the chip's close square is reached from the search button",
           d.focusedName() == QLatin1String("searchButton") && d.moveTo(Qt::Key_Down, QStringLiteral("chipClose"), 3));
    d.key(Qt::Key_Return);
    d.step("the close square clears the filter",
           waitFor([&] { return !d.visible(QStringLiteral("filterChip")) && vm->filterSummaryLines().isEmpty(); }, kUiWait));
    // The chip that had the focus is gone now. The focus has to land on the button that belongs to
    // it, the filter button here and the search button further down, or a keyboard user would be
    // lost.
    d.step("focus goes back to the filter button", d.focusedName() == QLatin1String("filterButton"));
    waitFor([&] { return vm->movies()->rowCount() > 0; }, kNetWait);

    // Search: history shown, a query, the chip.
    s.repository.addSearchHistory(QStringLiteral("Интерстеллар"));
    // Every run starts with a new database, so the history would be empty and its block hidden.
    // The entries go in before the search opens.
    s.repository.addSearchHistory(QStringLiteral("Северный архив"));
    d.moveTo(Qt::Key_Up, QStringLiteral("filterButton"), 4);
    d.step("search button reached", d.moveTo(Qt::Key_Right, QStringLiteral("searchButton"), 12));
    d.key(Qt::Key_Return);
    d.step("search opens with focus in the query field",
           waitFor([&] { return d.focusedName() == QLatin1String("queryField"); }, 5000));
    d.step("the history is listed", waitFor([&] { return d.visible(QStringLiteral("historyBlock")); }, kUiWait));
    d.type(QStringLiteral("Лунный"));
    d.grab(QStringLiteral("search"));
    d.key(Qt::Key_Return);
    d.step("Enter searches",
           waitFor([&] { return d.visible(QStringLiteral("searchChip")) && !d.visible(QStringLiteral("overlay")); }, kUiWait));
    d.step("focus goes back to the search button", d.focusedName() == QLatin1String("searchButton"));
    d.step("the results arrive",
           waitFor(
               [&] {
                   // The test for an empty list is needed because all_of() is true when there is
                   // nothing to check, which would pass before any result has arrived.
                   const auto &films = vm->movies()->movies();
                   return !vm->loading() && !films.isEmpty() && std::all_of(films.begin(), films.end(), [](const MovieDto &m) {
                       return m.title.contains(QStringLiteral("Лунный"), Qt::CaseInsensitive);
                   });
               },
               kNetWait),
           QStringLiteral("%1 films").arg(vm->movies()->rowCount()));
    d.moveTo(Qt::Key_Down, QStringLiteral("chipClose"), 3);
    d.key(Qt::Key_Return);
    // The search is really gone when a whole page of 24 films is back; the missing chip alone
    // would not show that the full listing was loaded again.
    d.step("the search chip clears the search",
           waitFor([&] { return !d.visible(QStringLiteral("searchChip")) && vm->movies()->rowCount() >= 24; }, kNetWait));
    d.step("focus goes back to the search button", d.focusedName() == QLatin1String("searchButton"));
    waitFor([&] { return !vm->loading(); }, kNetWait);

    // Paging down the grid with the arrow keys: one row per press, and the
    // pages after those already loaded arrive on the way.
    // The grid builds its tiles on the next frame after the listing arrives.
    waitFor([&] { return d.visible(QStringLiteral("AppMovieCard")); }, kUiWait);
    d.step("Down from the search button reaches the grid", d.moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard"), 4));
    auto *grid = d.find(QStringLiteral("movieGrid"));
    const int columns = grid ? grid->property("columns").toInt() : 1;
    // Gives -1 when nothing has the focus. An item without an index property gives 0, since an
    // empty value converts to 0.
    const auto focusedIndex = [&] { return d.focused() ? d.focused()->property("index").toInt() : -1; };
    const int startIndex = focusedIndex();
    const int startFilms = vm->movies()->rowCount();
    int presses = 0;
    bool rowByRow = true;
    // The goal is two rows past the films loaded at the start. With 24 films and 6 columns that is
    // index 36, six presses from index 0. The limit of 60 presses ends the loop when the focus is
    // stuck.
    for (; presses < 60 && focusedIndex() < startFilms + 2 * columns; ++presses) {
        // The tile below must exist both in the model and on screen before Down is pressed. Each
        // press then has to move the index by exactly one row; a single miss leaves rowByRow false
        // for good, though the loop goes on to the goal.
        const int before = focusedIndex();
        // On the last loaded row there is nothing below until the next page
        // has arrived: wait for it as a user would, then press.
        waitFor([&] { return before + columns < vm->movies()->rowCount() && d.tile(before + columns); }, kNetWait);
        d.key(Qt::Key_Down);
        waitFor([&] { return focusedIndex() != before; }, kUiWait);
        rowByRow = rowByRow && focusedIndex() == before + columns;
        if (qEnvironmentVariableIsSet("VYX_SNAPSHOT_TRACE"))
            std::printf("trace: press %d focus %s index %d contentY %.0f films %d\n", presses, qPrintable(d.focusedName()),
                        focusedIndex(), grid ? grid->property("contentY").toReal() : -1.0, vm->movies()->rowCount());
    }
    // Passing also needs more films than at the start, which shows that a further page was fetched
    // during the walk.
    d.step("Down pages through the grid row by row",
           rowByRow && focusedIndex() >= startFilms + 2 * columns && vm->movies()->rowCount() > startFilms,
           QStringLiteral("tile %1 -> %2 after %3 presses, %4 -> %5 films")
               .arg(startIndex)
               .arg(focusedIndex())
               .arg(presses)
               .arg(startFilms)
               .arg(vm->movies()->rowCount()));
    d.step("the focused tile is in view", [&] {
        QQuickItem *f = d.focused();
        if (!f || !grid)
            return false;
        // The tile's rectangle is converted to the grid's coordinates, where 0 is the top edge of
        // the view. One pixel of tolerance on each side absorbs rounding.
        const QRectF r = f->mapRectToItem(grid, QRectF(0, 0, f->width(), f->height()));
        return r.top() >= -1 && r.bottom() <= grid->height() + 1;
    }());
    return d.failures();
}

// The film page of the catalogue's first tile: synopsis, the video tab with a
// season and an episode open, the torrent warning, comments and the rating
// dialog, all by keyboard.
int walkFilm(Driver &d, const Shared &s)
{
    waitFor([&] { return s.appViewModel.splashShown(); }, 5000);
    // The demo service may offer an update first.
    if (waitFor([&] { return openDialogs(d) == 1; }, 3000)) {
        // Unlike in walk(), the offer is optional here: nothing is counted as failed when no
        // dialog shows within three seconds.
        d.moveToText(Qt::Key_Right, QStringLiteral("Пропустить"));
        d.key(Qt::Key_Return);
        waitFor([&] { return openDialogs(d) == 0; }, kUiWait);
    }
    d.key(Qt::Key_Down);
    d.step("Down reaches the first tile", d.moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard"), 6));
    d.key(Qt::Key_Return);
    d.step("Enter opens the film page", waitFor([&] { return s.router.location() == QLatin1String("/n"); }, kUiWait));
    QQuickItem *screen = nullptr;
    // Looks the screen up again on every poll, because it is created only after the navigation.
    // The view model is read through generic properties, so its class need not be known here.
    const auto loaded = [&] {
        screen = d.find(QStringLiteral("DetailsScreen"));
        QObject *vm = screen ? screen->property("viewModel").value<QObject *>() : nullptr;
        return vm && !vm->property("loading").toBool();
    };
    d.step("the full record arrives", waitFor(loaded, kNetWait));
    d.step("focus starts on \"Синопсис\"", waitFor([&] { return d.focusedName() == QLatin1String("tab0"); }, kUiWait));
    d.grab(QStringLiteral("details-synopsis"));

    d.key(Qt::Key_Right);
    d.key(Qt::Key_Return);
    d.step("\"Видео\" lists the seasons", waitFor([&] { return d.visible(QStringLiteral("videoList")); }, kUiWait));
    d.step("Down reaches the first season", d.moveTo(Qt::Key_Down, QStringLiteral("urlRow"), 2));
    d.key(Qt::Key_Return);
    d.key(Qt::Key_Down);
    d.key(Qt::Key_Return);
    d.key(Qt::Key_I);
    // Each episode row has a part of this name and most are hidden, so one visible anywhere is
    // enough.
    d.step("the first episode is open with its description",
           waitFor([&] { return d.anyVisible(QStringLiteral("episodeDescription")); }, kUiWait));
    d.key(Qt::Key_Down);
    d.grab(QStringLiteral("details-video"));

    // Up to 12 presses, as the opened season and episode have put more rows between the focus and
    // the tabs.
    d.step("back up to the tabs", d.moveTo(Qt::Key_Up, QStringLiteral("tab1"), 12));
    d.key(Qt::Key_Right);
    d.key(Qt::Key_Return);
    d.step("\"Торрент\" warns first", waitFor([&] { return d.visible(QStringLiteral("openSettingsButton")); }, kUiWait));
    d.key(Qt::Key_Down);
    d.grab(QStringLiteral("details-torrents"));

    // The second move runs only if the first has reached the tab row; Right pressed among the
    // torrent page's buttons would lead elsewhere.
    d.step("to \"Комментарии\"",
           d.moveTo(Qt::Key_Up, QStringLiteral("tab2"), 4) && d.moveTo(Qt::Key_Right, QStringLiteral("tab4"), 3));
    d.key(Qt::Key_Return);
    d.step("the comments are shown", waitFor([&] { return d.visible(QStringLiteral("addCommentButton")); }, kUiWait));
    d.key(Qt::Key_Down);
    d.grab(QStringLiteral("details-comments"));

    d.moveTo(Qt::Key_Up, QStringLiteral("tab4"), 4);
    d.step("back to \"Синопсис\"", d.moveTo(Qt::Key_Left, QStringLiteral("tab0"), 5));
    d.key(Qt::Key_Return);
    d.step("the VYX chip is reached", d.moveTo(Qt::Key_Down, QStringLiteral("vyxRatingChip"), 3));
    d.key(Qt::Key_Return);
    d.step("the rating dialog opens", waitFor([&] { return d.focusedName() == QLatin1String("ratingSlider"); }, kUiWait));
    // Two presses move the slider so that the picture shows a changed value. The walk then leaves
    // by Escape and expects the focus back on the chip that opened the dialog.
    d.key(Qt::Key_Right);
    d.key(Qt::Key_Right);
    d.grab(QStringLiteral("details-rating"));
    d.key(Qt::Key_Escape);
    d.step("Back closes the dialog", waitFor([&] { return d.focusedName() == QLatin1String("vyxRatingChip"); }, kUiWait));
    return d.failures();
}

// ---- the figures ----

// From the start, as a signed-in user: the drawer, "ТВ-каналы", a card of the
// channel list (pictured), then Enter on the first channel. The player, or
// null; enterNs is when Enter was pressed.
LivePlayerController *openFirstChannel(Driver &d, const Shared &s, qint64 *enterNs, bool pictures)
{
    waitFor([&] { return s.appViewModel.splashShown(); }, 5000);
    if (waitFor([&] { return openDialogs(d) == 1; }, 8000))
        d.key(Qt::Key_Escape); // the update offer
    // No offer at all passes too, since the count is 0 then. A dialog still open would take every
    // key that follows.
    d.step("the offer is out of the way", waitFor([&] { return openDialogs(d) == 0; }, kUiWait));
    d.key(Qt::Key_Down);
    // The focus may be below the menu button or to the right of it. Up is tried first, at most 4
    // times; if that fails, Left continues from wherever Up has ended.
    d.moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 4) || d.moveTo(Qt::Key_Left, QStringLiteral("menuButton"), 10);
    d.key(Qt::Key_Return);
    d.step("the drawer opens", waitFor([&] { return d.focusedName() == QLatin1String("drawerItem0"); }, kUiWait));
    d.key(Qt::Key_Down);
    d.key(Qt::Key_Return);
    d.step("\"ТВ-каналы\" opens the channel list", waitFor([&] { return s.router.location() == QLatin1String("/j"); }, kUiWait),
           s.router.location());
    QQuickItem *list = nullptr;
    // The assignment inside the condition is intended: the screen is looked up until it exists and
    // is then kept in list.
    waitFor([&] { return (list = d.find(QStringLiteral("TvChannelsScreen"))) != nullptr; }, kUiWait);
    auto *vm = list ? qobject_cast<TvChannelsViewModel *>(list->property("viewModel").value<QObject *>()) : nullptr;
    d.step("the channels arrive", vm && waitFor([&] { return !vm->loading() && !vm->channels().isEmpty(); }, kNetWait));
    if (!vm)
        return nullptr;
    d.key(Qt::Key_Down);
    d.step("Down reaches a channel", d.moveTo(Qt::Key_Down, QStringLiteral("TvChannelCard"), 6));
    // The walk pictures the favourites tab and the guide on the way; the zap
    // bench goes straight to the first channel.
    if (!pictures) {
        // Both branches must end on the second channel, because the code after them presses Left
        // to reach the first.
        d.key(Qt::Key_Right);
    } else {
        // Pinned, the first channel makes the tab "Избранное".
        d.key(Qt::Key_P);
        // The favourites are the first category once something is pinned. value(0) gives an empty
        // name for an empty list, so the test is valid while the categories are still being
        // rebuilt.
        d.step("P pins the channel: the favourites tab shows",
               waitFor([&] { return vm->categoryNames().value(0) == TvChannelsViewModel::kFavorites; }, kUiWait));
        // Pinning rearranges the tabs, so the walk waits until a card has the focus again before
        // it presses Right.
        waitFor([&] { return d.focusedName() == QLatin1String("TvChannelCard"); }, kUiWait);
        d.key(Qt::Key_Right);
        if (pictures)
            d.grab(QStringLiteral("tvchannels"));

        // The programme guide grid (G), a reminder on a future programme, and its notice.
        d.key(Qt::Key_G);
        d.step("G opens the programme guide",
               waitFor([&] { return s.router.location().startsWith(QLatin1String("/j/g")); }, kUiWait), s.router.location());
        QQuickItem *guideScreen = nullptr;
        waitFor([&] { return (guideScreen = d.find(QStringLiteral("TvGuideScreen"))) != nullptr; }, kUiWait);
        auto *guide =
            guideScreen ? qobject_cast<TvGuideController *>(guideScreen->property("controller").value<QObject *>()) : nullptr;
        d.step("the guide's rows arrive",
               guide
                   && waitFor(
                       [&] {
                           // Each row has its own loaded flag. The step passes once the first five
                           // are loaded, and a guide of fewer than five rows never passes.
                           const QVariantList rows = guide->rowsVariant();
                           if (rows.size() < 5)
                               return false;
                           for (int i = 0; i < 5; ++i)
                               if (!rows.at(i).toMap().value(QStringLiteral("loaded")).toBool())
                                   return false;
                           return true;
                       },
                       kNetWait));
        if (!guide)
            return nullptr;
        d.key(Qt::Key_Right);
        d.key(Qt::Key_Return);
        // The list of reminders is read straight after the key, without a wait, so setting one has
        // to be finished when the key handler returns.
        d.step("Enter on a future programme sets a reminder", !s.reminders.list().isEmpty());
        d.key(Qt::Key_Down);
        d.grab(QStringLiteral("tvguide"));
        // The notice as it shows a minute before the start.
        if (!s.reminders.list().isEmpty()) {
            const TvReminder r = s.reminders.list().first();
            // Puts the reminders' clock 50 seconds before the programme's start and runs the check
            // by hand, so the notice appears at once. The reminder is copied into the function
            // because the clock stays in use after this block ends.
            s.reminders.setClock([r] { return r.start - 50; });
            s.reminders.check();
        }
        d.step("the reminder notice shows", waitFor([&] { return s.reminders.noticeVisible(); }, kUiWait));
        d.grab(QStringLiteral("tvguide-reminder"));
        // The application hands the notice its keys before any screen; here the walk does.
        s.reminders.handleKey(Qt::Key_Right);
        // Right moves to "Закрыть" and Return presses it; the notice must be gone when handleKey()
        // returns.
        s.reminders.handleKey(Qt::Key_Return);
        d.step("\"Закрыть\" closes the notice", !s.reminders.noticeVisible());
        // Without the real clock back, the reminders would stay frozen at the time set above for
        // the rest of the run.
        s.reminders.setClock([] { return QDateTime::currentSecsSinceEpoch(); });
        d.key(Qt::Key_Escape);
        d.step("Back returns to the channel list", waitFor([&] { return s.router.location() == QLatin1String("/j"); }, kUiWait),
               s.router.location());
        d.step("the focus is on the channel of the guide's row",
               waitFor([&] { return d.focusedName() == QLatin1String("TvChannelCard"); }, kUiWait), d.focusedName());
    }

    // The first channel: live, with the guide open once it is merged.
    // The guide's row was the second channel: Left reaches the first.
    d.key(Qt::Key_Left);
    d.step("Left reaches the first channel", d.focusedName() == QLatin1String("TvChannelCard"), d.focusedName());
    // Taken right before the key is sent, so the time measured from here includes the handling of
    // the key. walkTv() passes null, as it measures nothing.
    if (enterNs)
        *enterNs = wallNs();
    d.key(Qt::Key_Return);
    d.step("Enter opens the live player", waitFor([&] { return s.router.location() == QLatin1String("/k"); }, kNetWait),
           s.router.location());
    QQuickItem *screen = nullptr;
    waitFor([&] { return (screen = d.find(QStringLiteral("NativePlayerScreen"))) != nullptr; }, kUiWait);
    // A screen without the expected controller ends as null and is counted as a failed step, so
    // callers just return.
    auto *player = screen ? qobject_cast<LivePlayerController *>(screen->property("controller").value<QObject *>()) : nullptr;
    if (!player)
        d.step("live player", false);
    return player;
}

// The live TV screens as a signed-in user reaches them from the drawer: the
// channel list, then the player with its guide, the channel strip and full screen.
int walkTv(Driver &d, const Shared &s, bool)
{
    LivePlayerController *player = openFirstChannel(d, s, nullptr, true);
    if (!player)
        return 1;
    // An open guide is not enough: its programmes come from the service, so the wait is the long
    // one and asks for at least four.
    d.step("the guide opens with its programmes",
           waitFor([&] { return player->guideOpen() && player->_programs().size() > 3; }, kNetWait));
    QTest::qWait(6000); // a few seconds of the stream
    d.key(Qt::Key_Return);
    d.step("OK puts the focus on the controls",
           waitFor([&] { return d.focusedName() == QLatin1String("playPauseButton"); }, kUiWait));
    d.grab(QStringLiteral("nativeplayer-controls"));

    // The guide's rows, the watched one marked.
    for (int i = 0; i < 6 && !d.focusedName().startsWith(QLatin1String("guideRow")); ++i)
        d.key(Qt::Key_Right);
    // The loop above tests for a prefix, since the rows' names continue after "guideRow" and
    // moveTo() compares whole names.
    d.step("Right reaches the guide's rows", d.focusedName().startsWith(QLatin1String("guideRow")), d.focusedName());
    d.grab(QStringLiteral("nativeplayer-guide"));

    // One press of Escape undoes one layer: the guide here, the channel strip and full screen
    // further down. Each check makes sure that nothing else was left open for the next one.
    d.key(Qt::Key_Escape);
    d.step("Escape closes the guide", !player->guideOpen());
    d.step("the strip's chevron reached", d.moveTo(Qt::Key_Down, QStringLiteral("channelStripToggle"), 6));
    d.key(Qt::Key_Return);
    d.step("the channel strip opens", waitFor([&] { return player->channelStripOpen(); }, kUiWait));
    d.key(Qt::Key_Down);
    d.step("a card of the strip has the focus", d.moveTo(Qt::Key_Right, QStringLiteral("TvChannelCard"), 3));
    d.key(Qt::Key_Right);
    d.grab(QStringLiteral("nativeplayer-channels"));

    d.key(Qt::Key_Escape);
    d.step("Escape collapses the strip", !player->channelStripOpen());
    d.key(Qt::Key_F11);
    // Both conditions are needed for the picture: full screen has been entered and the hint on how
    // to leave it is still showing.
    d.step("F11 enters full screen", waitFor([&] { return player->osFullscreen() && player->fsExitHintVisible(); }, kUiWait));
    d.grab(QStringLiteral("nativeplayer-fullscreen"));
    d.key(Qt::Key_Escape);
    d.step("Escape leaves full screen", waitFor([&] { return !player->osFullscreen(); }, kUiWait));

    // Zapping over the picture: the overlay at once, a refusal in it, a typed number.
    const qint64 first = player->channelId();
    d.key(Qt::Key_PageUp);
    // Read without a wait: the overlay has to be filled while the key is handled, before the new
    // channel has loaded anything.
    d.step("PageUp shows the switch overlay", !player->osd().isEmpty());
    d.grab(QStringLiteral("nativeplayer-zap-first"));
    // Some channels cannot be played, and refused() then holds a text. Up to four more presses
    // look for one that plays, so five refusing channels in a row fail the next step.
    for (int i = 0; i < 4 && !player->refused().isEmpty(); ++i)
        d.key(Qt::Key_PageUp);
    d.step("PageUp switches to a channel that plays", player->refused().isEmpty() && player->channelId() != first);
    // The current programme may reach the overlay a little later. The wait just improves the
    // picture and its result is not checked.
    waitFor([&] { return !player->osd().value(QStringLiteral("now")).isNull(); }, 3000);
    d.grab(QStringLiteral("nativeplayer-zap"));
    d.key(Qt::Key_1);
    d.key(Qt::Key_2);
    d.step("digits show as typed", player->numberEntry() == QLatin1String("12"));
    d.grab(QStringLiteral("nativeplayer-number"));
    // Escape drops the typed "12" first; otherwise the 0 below would be taken as its third digit
    // and not as the key for the previous channel.
    d.key(Qt::Key_Escape);
    d.key(Qt::Key_0);
    // Holds only if the refused channels passed on the way do not count as the channel before.
    d.step("0 returns to the channel before", player->channelId() == first);
    // The programme from its start: the scrubber on a shifted programme.
    waitFor([&] { return !player->timeline().isEmpty(); }, kNetWait);
    // Waits until the switch overlay has run out, with 200 ms to spare, so that it is not in the
    // way of the next picture.
    QTest::qWait(LivePlayerController::kOsdMs + 200);
    d.key(Qt::Key_Home);
    // The offset is 0 at the live edge and negative behind it, so starting over must make it
    // negative and End must bring it back to exactly 0.
    d.step("Home starts the programme over", player->offsetSeconds() < 0, QString::number(player->offsetSeconds()));
    for (int i = 0; i < 3; ++i)
        d.key(Qt::Key_Right);
    d.key(Qt::Key_Up);
    QTest::qWait(1500);
    d.grab(QStringLiteral("nativeplayer-scrubber"));
    d.key(Qt::Key_End);
    d.step("End returns to live", player->offsetSeconds() == 0);
    return d.failures();
}

// Takes the values by copy, because they are sorted here and the caller's order should stay. An
// empty list gives 0, which in the printed line is to be read together with n=0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank.
    const size_t rank = size_t(std::ceil(p / 100.0 * double(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// Zapping by key: the cold open of the first channel, then PageUp until 20
// switches have gone through; for each key the time to the frame that shows
// the overlay, and for each switch the time to the new channel's first
// decoded frame as its page reports it.
int benchZap(Driver &d, const Shared &s, QQuickWindow *window)
{
    constexpr int kSwitches = 20;
    std::atomic<qint64> firstFrameNs = 0;
    // Starts at -1, which is meant to match no channel.
    std::atomic<qint64> firstFrameChannel = -1;
    qint64 enterNs = 0;
    LivePlayerController *player = openFirstChannel(d, s, &enterNs, false);
    if (!player)
        return 1;
    QObject::connect(player, &LivePlayerController::firstFrameShown, player, [&] {
        // The channel is stored before the time, because the waits test the time first and must
        // then find the channel that belongs to it.
        firstFrameChannel = player->channelId();
        firstFrameNs = wallNs();
    });
    if (!waitFor([&] { return firstFrameNs != 0; }, kNetWait)) {
        std::fprintf(stderr, "zap: the first channel never showed a picture\n");
        return 1;
    }
    // Times are kept in nanoseconds and divided by a million for the output. The cold opening is
    // reported apart from the switches and is not in their percentiles.
    const double coldMs = double(firstFrameNs - enterNs) / 1e6;
    QTest::qWait(2000);

    // The first frame rendered after the key's state reached the scene graph.
    std::atomic<bool> keyPending = false;
    // Three flags follow one key through the frames. keyPending is set before the key; the next
    // synchronising step turns it into synced; the swap after that notes the time. A frame
    // synchronised before the key therefore never counts, even if it is swapped after it. The
    // direct connections run on the thread that emits the signals, which may be the render thread,
    // so the flags are atomic and each exchange() uses a flag up once.
    std::atomic<bool> synced = false;
    std::atomic<qint64> drawnNs = 0;
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            if (keyPending.exchange(false))
                synced = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (synced.exchange(false))
                drawnNs = wallNs();
        },
        Qt::DirectConnection);

    std::vector<double> overlayMs;
    std::vector<double> frameMs;
    int refused = 0;
    // Refused presses add no first-frame time but do use up a press, so the loop needs its own
    // limit: 60 presses for 20 switches.
    for (int presses = 0; int(frameMs.size()) < kSwitches && presses < 3 * kSwitches; ++presses) {
        const qint64 before = player->channelId();
        // Both times are cleared before the key; a value left from the previous switch would end
        // the waits at once.
        drawnNs = 0;
        firstFrameNs = 0;
        keyPending = true;
        // Asks for a frame even if the key changes nothing on screen; without one the wait for
        // drawnNs could run to its limit.
        window->update();
        const qint64 keyNs = wallNs();
        d.key(Qt::Key_PageUp);
        if (waitFor([&] { return drawnNs != 0; }, 5000))
            overlayMs.push_back(double(drawnNs - keyNs) / 1e6);
        // The channel is unchanged, so there is no picture to wait for. The overlay time of such a
        // press has been counted already, which is why its n can be greater than 20.
        if (player->channelId() == before) {
            ++refused;
            continue;
        }
        const qint64 target = player->channelId();
        // The channel is compared too, so a late first frame of the channel just left is not taken
        // for the new one.
        if (!waitFor([&] { return firstFrameNs != 0 && firstFrameChannel == target; }, kNetWait)) {
            std::fprintf(stderr, "zap: channel %lld showed no picture\n", static_cast<long long>(target));
            return 1;
        }
        frameMs.push_back(double(firstFrameNs - keyNs) / 1e6);
        QTest::qWait(1000); // a moment of watching before the next key
    }
    std::printf("zap: %zu switches by PageUp (%d presses refused: offline or no address)\n", frameMs.size(), refused);
    std::printf("key_to_overlay_ms p50=%.0f p95=%.0f (n=%zu; goal < 100)\n", percentile(overlayMs, 50), percentile(overlayMs, 95),
                overlayMs.size());
    std::printf("key_to_first_frame_ms p50=%.0f p95=%.0f (n=%zu; goals p50 <= 1500, p95 <= 3000)\n", percentile(frameMs, 50),
                percentile(frameMs, 95), frameMs.size());
    std::printf("cold_open_first_frame_ms=%.0f (Enter on the list to the first picture)\n", coldMs);
    // The goals in the output are for the reader: the exit status depends on 20 completed switches
    // and not on how fast they were.
    return int(frameMs.size()) == kSwitches ? 0 : 1;
}

// Measures in an order that matters: start-up first, then memory after ten real pages, and after
// that the added copies, the cost of a tile and the frames while still and scrolling. Memory read
// any later would include the 2000 tiles.
int bench(Driver &d, QQuickWindow *window, qint64 t0Ns, qint64 firstTilesNs, AppViewModel &appViewModel, bool startupOnly)
{
    QQuickItem *home = d.find(QStringLiteral("HomeScreen"));
    HomeViewModel *vm = viewModelOf(home);
    auto *grid = d.find(QStringLiteral("movieGrid"));
    if (!vm || !grid)
        return 1;

    // The tiles show once the splash is gone.
    waitFor([&] { return appViewModel.splashShown(); }, 5000);
    // Any frame swapped after the splash will do, and update() below makes sure one comes. The
    // connection is cut afterwards so that later frames don't move the time.
    std::atomic<qint64> shownNs = 0;
    auto once = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&] { shownNs = wallNs(); }, Qt::DirectConnection);
    window->update();
    waitFor([&] { return shownNs != 0; }, 5000);
    QObject::disconnect(once);
    if (startupOnly) {
        // All figures count from t0Ns. When --t0 gives the launch time they include loading the
        // program; otherwise they start at main().
        const auto ms = [&](qint64 ns) { return double(ns - t0Ns) / 1e6; };
        std::printf("first_page_ms=%.0f first_page_visible_ms=%.0f (main %.0f, settings and database %.0f, shell built %.0f, "
                    "first frame %.0f, first page arrived %.0f)\n",
                    ms(firstTilesNs), ms(shownNs.load()), ms(g_milestones.main), ms(g_milestones.storage), ms(g_milestones.shell),
                    ms(g_milestones.firstFrame.load()), ms(g_milestones.pageArrived));
        return 0;
    }
    // The demo service offers an update after the splash; decline it.
    if (waitFor([&] { return openDialogs(d) == 1; }, 10000))
        d.key(Qt::Key_Escape);

    // Ten pages of 24, reached by scrolling to the end as a user would.
    const int pageSize = vm->movies()->rowCount();
    // Each jump to the end makes the grid ask for the next page. The loop ends at 240 films, after
    // 20 tries, or when 15 seconds bring nothing new; the number really reached is printed as
    // tiles_loaded.
    for (int tries = 0; tries < 20 && vm->movies()->rowCount() < 10 * kDemoPageSize; ++tries) {
        const int before = vm->movies()->rowCount();
        // The largest scroll position is the content's height less the view's: with 5000 and 800
        // pixels it is 4200.
        grid->setProperty("contentY", grid->property("contentHeight").toReal() - grid->height());
        if (!waitFor([&] { return vm->movies()->rowCount() > before; }, 15000))
            break;
    }
    waitFor([&] { return !vm->loading(); }, 15000);
    const int loaded = vm->movies()->rowCount();
    waitFor([&] { return d.imagesSettled(); }, 15000);
    QTest::qWait(500);
    // Read after the images have settled and half a second of rest, so that posters still being
    // decoded don't blur the figure.
    const qint64 rss = residentKb();

    // 2,000 tiles: the loaded films repeated in the home grid's own model.
    QList<MovieDto> more;
    // With 240 films loaded, position 240 repeats film 0 and 1760 copies are added. Repeated films
    // have the same posters, so this adds tiles without asking the service for more.
    for (int i = loaded; i < kScrollTiles; ++i)
        more.append(vm->movies()->movies().at(i % std::max(1, loaded)));
    vm->movies()->append(more);
    // Back to the top, as the scroll animation starts from 0.
    grid->setProperty("contentY", 0);
    waitFor([&] { return d.imagesSettled(); }, 15000);
    QTest::qWait(500);

    // What one tile costs on the GUI thread: built from nothing, and given a
    // new film (what a recycled tile of the grid goes through).
    QQmlComponent tileComponent(qmlEngine(home));
    tileComponent.setData("import QtQuick\nimport Vyx\nAppMovieCard { width: 138 }",
                          QUrl(QStringLiteral("qrc:/vyx-snapshot/Tile.qml")));
    std::vector<std::unique_ptr<QObject>> tiles;
    const auto &films = vm->movies()->movies();
    // Sets every field on both uses, so a tile given a new film shows nothing of the old one;
    // fields a film lacks become empty text. The parent is set so that the tile belongs to the
    // home screen's scene.
    const auto fill = [&](QObject *tile, const MovieDto &m) {
        tile->setProperty("title", m.title);
        tile->setProperty("genres", m.genres);
        tile->setProperty("year", m.year.value_or(QString()));
        tile->setProperty("posterUrl", QString()); // the decoding is not the GUI thread's
        tile->setProperty("rating", m.rating.value_or(QString()));
        tile->setProperty("quality", m.collapseQuality.value_or(QString()));
        tile->setProperty("season", m.season.value_or(QString()));
        tile->setProperty("series", m.series.value_or(QString()));
        qobject_cast<QQuickItem *>(tile)->setParentItem(home);
    };
    constexpr int kProbeTiles = 200;
    // This is the processor time of the GUI thread alone, so waiting and the work of other threads
    // stay out. The difference is in nanoseconds; divided by 1000 and by 200 tiles it gives
    // microseconds per tile.
    qint64 cpu = threadCpuNs();
    for (int i = 0; i < kProbeTiles; ++i) {
        tiles.emplace_back(tileComponent.create());
        fill(tiles.back().get(), films.at(i % films.size()));
    }
    // Work that the tiles have put off to the event loop is part of their cost, so it runs before
    // the clock is read.
    QCoreApplication::processEvents();
    const double createUs = double(threadCpuNs() - cpu) / 1e3 / kProbeTiles;
    cpu = threadCpuNs();
    // The shift by 7 gives each tile another film than before. With the same film most values
    // would be unchanged, nothing would be redrawn, and the cost would look too small.
    for (int i = 0; i < kProbeTiles; ++i)
        fill(tiles[size_t(i)].get(), films.at((i + 7) % films.size()));
    QCoreApplication::processEvents();
    const double refillUs = double(threadCpuNs() - cpu) / 1e3 / kProbeTiles;
    // The 200 tiles hang under the home screen and would be drawn along with it, so they go before
    // any frame is measured.
    tiles.clear();

    FrameProbe probe(window);
    // The cost of a frame that changes nothing: what the rasteriser alone takes.
    probe.start(true);
    QTest::qWait(2000);
    const FrameStats still = probe.stop();

    const qreal distance = grid->property("contentHeight").toReal() - grid->height();
    constexpr qreal kSpeed = 3000; // px/s, a brisk flick
    QQmlComponent animComponent(qmlEngine(home));
    animComponent.setData(kScrollAnimation, QUrl(QStringLiteral("qrc:/vyx-snapshot/Scroll.qml")));
    // The duration follows from the distance, so the speed is the same for any grid: 60000 pixels
    // at 3000 per second take 20000 ms.
    std::unique_ptr<QObject> anim(animComponent.createWithInitialProperties(
        {{"target", QVariant::fromValue<QObject *>(grid)}, {"to", distance}, {"duration", int(distance / kSpeed * 1000)}}));
    if (!anim) {
        std::fprintf(stderr, "ui-snapshot: %s\n", qPrintable(animComponent.errorString()));
        return 1;
    }
    probe.start(false);
    QMetaObject::invokeMethod(anim.get(), "start");
    // The limit is the planned duration plus two minutes, so a slow run still ends by itself and
    // just a stuck animation is cut off.
    waitFor([&] { return !anim->property("running").toBool(); }, int(distance / kSpeed * 1000) + 120000);
    const FrameStats scroll = probe.stop();

    std::printf("first_page_ms=%.0f first_page_visible_ms=%.0f first_listing_tiles=%d\n", double(firstTilesNs - t0Ns) / 1e6,
                double(shownNs.load() - t0Ns) / 1e6, pageSize);
    std::printf("tiles_loaded=%d rss_after_10_pages_kb=%lld\n", loaded, rss);
    std::printf("tile_cpu_us create=%.0f refill=%.0f\n", createUs, refillUs);
    std::printf("still: %s\n", qPrintable(still.describe()));
    std::printf("scroll: tiles=%d px=%.0f speed_px_s=%.0f %s\n", vm->movies()->rowCount(), distance, kSpeed,
                qPrintable(scroll.describe()));
    return 0;
}
} // namespace

// ---- downloads, About and update screens ----

// Serves film files slowly over plain HTTP on loopback, so that the
// downloads list has transfers in every state: "/sized/N" sends N bytes with
// their length, "/unsized" sends without one, "/small" at once, "/missing" 404.
class TrickleServer {
public:
    // No port is given, so the system picks a free one. url() therefore makes sense only after
    // listen() has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    TrickleServer()
    {
        // One signal can stand for several waiting connections, hence the inner loop. The socket
        // is the context of its own handler, so the handler goes when the socket does.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // Further data on an answered connection is ignored, or a second timer would send into the
        // same reply. Nothing is sent before the blank line that ends the request's headers.
        if (socket->property("answered").toBool() || !request.contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        // The second word of the request line: "GET /small HTTP/1.1" gives "/small". A line with
        // no spaces gives an empty path.
        const QByteArray path = request.split(' ').value(1);
        if (path == "/missing") {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const bool sized = path.startsWith("/sized/");
        // -1 stands for an unknown length and applies to every path but "/small" and "/sized/".
        // The 7 is the length of "/sized/", so "/sized/52428800" gives 52428800.
        const qint64 total = path == "/small" ? 734003 : sized ? path.mid(7).toLongLong() : -1;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n";
        // Without this header the client can show no percentage, which is the state "/unsized" is
        // there for.
        if (total >= 0)
            head += "Content-Length: " + QByteArray::number(total) + "\r\n";
        socket->write(head + "\r\n");
        if (path == "/small") {
            socket->write(QByteArray(total, 'v'));
            socket->disconnectFromHost();
            return;
        }
        // About 640 KB a second, until the file is complete (or forever).
        auto *timer = new QTimer(socket);
        // The count has to survive from one tick to the next, so the handler shares ownership of
        // it and it is freed together with the connection.
        auto sent = std::make_shared<qint64>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, sent, total] {
            // 131072 bytes every 200 ms make 655360 a second. A file of 73400320 bytes takes 560
            // pieces, about 112 seconds, long enough to stay unfinished during the walk's
            // pictures. The last piece is cut to what remains.
            const qint64 piece = total < 0 ? 131072 : std::min<qint64>(131072, total - *sent);
            socket->write(QByteArray(piece, 'v'));
            *sent += piece;
            if (total >= 0 && *sent >= total)
                socket->disconnectFromHost();
        });
        timer->start(200);
    }

    QTcpServer m_server;
};

// A TLS port that never answers: an update download that stays at its start.
class SilentServer {
public:
    // Nothing handles new connections: the system accepts them, but the client's TLS greeting is
    // never answered, so its download stays waiting.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// Starts downloads of films of the catalogue, one per state of the list.
bool fillDownloads(MovieDownloadManager &manager, const QList<MovieDto> &films, TrickleServer &server, const QString &folder)
{
    // Films 0 to 4 are used, one for each state, so at least five must be loaded.
    if (films.size() < 5)
        return false;
    // Answers the question for a file name without a dialog, which would wait for a user. The
    // folder is captured by value because the manager keeps this function after the call returns.
    manager.setSaveFileChooser(
        [folder](QString name, QString) -> QCoro::Task<std::optional<QString>> { co_return QDir(folder).filePath(name); });
    const auto start = [&](const MovieDto &film, const QString &path, const QString &voice, std::optional<QString> season,
                           std::optional<QString> episode) {
        MovieDownloadManager::StartRequest r;
        r.movieId = film.id;
        r.movieTitle = film.title;
        r.poster = film.poster;
        r.url = server.url(path);
        r.voice = voice;
        r.season = season;
        r.episode = episode;
        manager.startWithSaveDialog(r);
        // The same makeId() call as the manager's entries are looked up by, so the id can be used
        // with findById() without waiting for the entry.
        return DownloadEntry::makeId(film.id, voice, season, episode);
    };
    const QString done = start(films[4], QStringLiteral("/small"), QStringLiteral("Дубляж"), std::nullopt, std::nullopt);
    start(films[3], QStringLiteral("/missing"), QStringLiteral("Оригинал"), std::nullopt, std::nullopt);
    const QString canceled = start(films[2], QStringLiteral("/sized/52428800"), QStringLiteral("Многоголосый"),
                                   QStringLiteral("1"), QStringLiteral("3"));
    // Cancelling waits until more than a million bytes have arrived, 8 pieces or about 1.6
    // seconds, so that the row shows a transfer broken off in the middle.
    waitFor(
        [&] {
            const auto e = manager.findById(canceled);
            return e && e->bytesReceived > 1000000;
        },
        20000);
    manager.cancel(canceled);
    // Started after the cancel, so these two are the transfers that keep running; queueSeason()
    // counts on them to hold its episodes back.
    start(films[1], QStringLiteral("/unsized"), QStringLiteral("Дубляж"), std::nullopt, std::nullopt);
    start(films[0], QStringLiteral("/sized/73400320"), QStringLiteral("Дубляж"), QStringLiteral("2"), QStringLiteral("5"));
    // Checks the number of entries and the finished one. How "/missing" ended is not tested here.
    return waitFor(
        [&] {
            const auto e = manager.findById(done);
            return manager.entries().size() == 5 && e && e->status == DownloadStatus::completed;
        },
        20000);
}

// ---- long playback (bench/player/soak.sh) ----

// Sleeps in the event loop until ms have passed. QTest::qWait polls every
// 10 ms, which alone costs about a percent of a core and would be counted as
// the client's.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The sampler matches these lines against its own measurements, so the time is milliseconds since
// the epoch, and each line is flushed because it is read while the program still runs.
void soakPhase(const char *phase)
{
    std::printf("soak phase=%s at_ms=%lld\n", phase, static_cast<long long>(wallNs() / 1000000));
    std::fflush(stdout);
}

// Opens the film player on the demo watch page, or the first live channel, and
// plays for playSeconds; then pauses for restSeconds, and rests on the home
// screen for restSeconds. Prints a line as each phase starts, for the sampler.
int soak(Driver &d, const Shared &s, const QString &what, int playSeconds, int restSeconds)
{
    waitFor([&] { return s.appViewModel.splashShown(); }, 5000);
    if (waitFor([&] { return openDialogs(d) == 1; }, 8000))
        d.key(Qt::Key_Escape); // the update offer
    waitFor([&] { return openDialogs(d) == 0; }, kUiWait);
    if (what == QLatin1String("live")) {
        d.key(Qt::Key_Down);
        d.moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 4) || d.moveTo(Qt::Key_Left, QStringLiteral("menuButton"), 10);
        d.key(Qt::Key_Return);
        waitFor([&] { return d.focusedName() == QLatin1String("drawerItem0"); }, kUiWait);
        d.key(Qt::Key_Down);
        d.key(Qt::Key_Return);
        QQuickItem *list = nullptr;
        waitFor([&] { return (list = d.find(QStringLiteral("TvChannelsScreen"))) != nullptr; }, kUiWait);
        auto *vm = list ? qobject_cast<TvChannelsViewModel *>(list->property("viewModel").value<QObject *>()) : nullptr;
        // The comma expression lets step() print the failure and then returns 1, so soak() stops
        // at the first thing missing: figures from the wrong screen would be useless.
        if (!vm || !waitFor([&] { return !vm->loading() && !vm->channels().isEmpty(); }, kNetWait))
            return d.step("the channels arrive", false), 1;
        d.key(Qt::Key_Down);
        d.moveTo(Qt::Key_Down, QStringLiteral("TvChannelCard"), 6);
        d.key(Qt::Key_Return);
        if (!waitFor([&] { return s.router.location() == QLatin1String("/k"); }, kNetWait))
            return d.step("the live player opens", false, s.router.location()), 1;
    } else {
        const AppConfig &c = AppConfig::instance();
        const auto page = [&](const QString &path) {
            return QStringLiteral("https://") + c.authority(QStringLiteral("127.0.0.3")) + path;
        };
        // Episodes 2 to 5 of 24 minutes each, one after another through the
        // next-episode offer, as a viewer watching a series would: more than
        // the hour, and each episode is a new page.
        MovieDto film = s.repository.database().getMovieByCollapseId(QStringLiteral("703453")).value_or(MovieDto{});
        film.collapseId = QStringLiteral("703453");
        // The database is new and may not hold the film. An empty record then gets the id that
        // matches its collapse id: 700000 + 1151 * 3 = 703453.
        if (film.id.isEmpty())
            film.id = QStringLiteral("1151");
        PlayerSeason season;
        season.season = QStringLiteral("1");
        // Four episodes of 24 minutes make 96 minutes, so play-seconds beyond that would measure a
        // player that has run out of episodes.
        for (int e = 2; e <= 5; ++e) {
            PlayerEpisode episode;
            episode.episode = QString::number(e);
            episode.iframeUrl = page(QStringLiteral("/embed/movie/703453?season=1&episode=%1").arg(e));
            season.episodes << episode;
        }
        film.playerUrls = MoviePlayerUrls{std::nullopt, {}, {}, {season}};
        // The film with its episode list goes into the cache and the view model before play()
        // opens the player, so the list is there when the next episode is looked for.
        s.repository.cacheMovie(film);
        s.appViewModel.setSelectedMovie(film);
        s.router.play(createWatchUrl(c.authority(QStringLiteral("127.0.0.4")), *season.episodes.first().iframeUrl, std::nullopt,
                                     page(QStringLiteral("/video.watch.php"))));
        if (!waitFor([&] { return d.find(QStringLiteral("PlayerScreen")) != nullptr; }, kUiWait))
            return d.step("the film player opens", false, s.router.location()), 1;
    }
    soakPhase("play");
    idleFor(playSeconds * 1000);
    // Space pauses both players (the film player hands it to the page).
    d.key(Qt::Key_Space);
    soakPhase("paused");
    idleFor(restSeconds * 1000);
    // Escape goes back one screen at a time, with half a second for each change. The limit of 10
    // keeps a screen that ignores Escape from holding the run.
    for (int i = 0; i < 10 && s.router.location() != QLatin1String("/x"); ++i) {
        // Back from the channel list is a top-level section: home is through the drawer.
        if (s.router.location() == QLatin1String("/j"))
            s.router.navigateAppDrawerDestination(0);
        else
            d.key(Qt::Key_Escape);
        QTest::qWait(500);
    }
    // If the home screen was not reached the phase is called "left", so its figures are not taken
    // for those of the home screen.
    soakPhase(s.router.location() == QLatin1String("/x") ? "home" : "left");
    idleFor(restSeconds * 1000);
    soakPhase("end");
    return 0;
}

// Three episodes of a season behind the running transfers: they wait.
bool queueSeason(MovieDownloadManager &manager, const MovieDto &film, TrickleServer &server, const QString &folder)
{
    MovieDownloadManager::SeasonRequest request;
    request.movieId = film.id;
    request.movieTitle = film.title;
    request.poster = film.poster;
    request.season = QStringLiteral("3");
    request.voice = QStringLiteral("Дубляж");
    // The id and the file name come from the manager's own functions, so the queued entries look
    // just like those a user would create.
    for (const QString &episode : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        SeasonPlan::Item item;
        item.season = request.season;
        item.episode = episode;
        item.id = DownloadEntry::makeId(film.id, request.voice, item.season, item.episode);
        item.fileName = MovieDownloadManager::_suggestedFileName(film.title, request.voice, item.season, item.episode);
        item.savePath = QDir(folder).filePath(item.fileName);
        item.url = server.url(QStringLiteral("/sized/73400320"));
        request.items << item;
    }
    manager.startSeason(request);
    // All three have to be waiting: if a transfer slot were free one would start, the queue would
    // hold two, and the pictures of the queue would lack a row.
    return waitFor([&] { return manager.queue().size() == 3; }, 5000);
}

int walkDownloadsUpdate(Driver &d, const Shared &s, MovieDownloadManager &manager, const QString &home)
{
    QQuickItem *homeScreen = d.find(QStringLiteral("HomeScreen"));
    HomeViewModel *vm = viewModelOf(homeScreen);
    if (!vm) {
        d.step("home screen", false);
        return 1;
    }
    waitFor([&] { return s.appViewModel.splashShown(); }, 5000);
    if (waitFor([&] { return openDialogs(d) == 1; }, kNetWait)) {
        // The offer is cancelled here and not skipped; the check on the About screen further down
        // expects to be offered the update again.
        d.moveToText(Qt::Key_Right, QStringLiteral("Отмена"));
        d.key(Qt::Key_Return);
        d.step("the home screen's offer is put aside", waitFor([&] { return openDialogs(d) == 0; }, kUiWait));
    }

    // Lives until the walk returns, as the running transfers are fed by it; its port closes when
    // it is destroyed.
    TrickleServer trickle;
    d.step("the slow file server listens", trickle.listen());
    d.step("downloads in every state",
           fillDownloads(manager, vm->movies()->movies(), trickle, home + QStringLiteral("/Загрузки")));

    // code is the number in the drawer entry's object name, 5 for the downloads and 10 for About.
    // The result tells whether the screen showed up; the keys on the way are not checked one by
    // one.
    const auto openFromDrawer = [&](int code, const char *screen) {
        d.key(Qt::Key_Down);
        d.moveTo(Qt::Key_Up, QStringLiteral("menuButton"), 4) || d.moveTo(Qt::Key_Left, QStringLiteral("menuButton"), 10);
        d.key(Qt::Key_Return);
        waitFor([&] { return d.focusedName() == QLatin1String("drawerItem0"); }, kUiWait);
        d.moveTo(Qt::Key_Down, QStringLiteral("drawerItem") + QString::number(code), 12);
        d.key(Qt::Key_Return);
        return waitFor([&] { return d.visible(QString::fromLatin1(screen)); }, kUiWait);
    };

    // The list, with the running transfers a few seconds in.
    d.step("the drawer opens the downloads", openFromDrawer(5, "DownloadsScreen"));
    d.step("focus starts on the first row", waitFor([&] { return d.focusedName() == QLatin1String("rowButton0"); }, kUiWait));
    // Three seconds at 640 KB each give the running rows visible progress, nearly 2 MB.
    QTest::qWait(3000);
    d.key(Qt::Key_Down);
    d.key(Qt::Key_Right);
    d.step("Right enters the row's buttons", d.focusedName() == QLatin1String("action_open"));
    d.grab(QStringLiteral("downloads"));

    // A season waits behind the two running transfers; its rows move in the queue.
    d.step("a season waits in the queue",
           queueSeason(manager, vm->movies()->movies().first(), trickle, home + QStringLiteral("/Загрузки")));
    QTest::qWait(500);
    d.key(Qt::Key_Left);
    // Going up to the first row gives a known start, whatever row the new entries have moved the
    // focus to; the next presses count from there.
    d.step("the first waiting row", d.moveTo(Qt::Key_Up, QStringLiteral("rowButton0"), 8));
    d.key(Qt::Key_Down);
    d.key(Qt::Key_Right);
    d.step("the waiting row's buttons", d.focusedName() == QLatin1String("action_open"));
    d.key(Qt::Key_Down);
    d.step("\"Раньше в очереди\" on the middle row", d.focusedName() == QLatin1String("action_up"));
    d.grab(QStringLiteral("downloads-queue"));
    d.key(Qt::Key_Escape);
    d.step("Back returns home", waitFor([&] { return s.router.location() == QLatin1String("/x"); }, kUiWait));

    // About, then its check finds the demo's newer build.
    d.step("the drawer opens About", openFromDrawer(10, "AboutScreen"));
    d.step("focus on \"Проверить обновления\"",
           waitFor([&] { return d.focusedName() == QLatin1String("checkButton"); }, kUiWait));
    d.grab(QStringLiteral("about"));
    d.key(Qt::Key_Return);
    d.step("the check offers the update", waitFor([&] { return openDialogs(d) == 1; }, kNetWait));
    d.moveToText(Qt::Key_Right, QStringLiteral("Установить"));
    d.key(Qt::Key_Return);
    d.step("\"Установить\" opens the update screen", waitFor([&] { return d.visible(QStringLiteral("UpdateScreen")); }, kUiWait));
    // The install button gets the focus when the package is ready, so one wait covers both the
    // download and its verification.
    d.step("the package is downloaded and verified",
           waitFor([&] { return d.focusedName() == QLatin1String("installButton"); }, kNetWait));
    d.grab(QStringLiteral("update-ready"));
    d.key(Qt::Key_Escape);
    d.step("Back returns to About", waitFor([&] { return s.router.location() == QLatin1String("/v"); }, kUiWait));

    // An update whose server has not answered yet: the bar moves without a value.
    SilentServer silent;
    d.step("the silent server listens", silent.listen());
    // The digest has 64 hex digits, the length of a SHA-256. The server sends nothing, so no
    // package gets as far as being compared with it.
    s.router.openUpdateWith(QStringLiteral("https://127.0.0.1:%1/DAVEZ-Setup.exe").arg(silent.port()), 20600,
                            QString(64, QLatin1Char('a')));
    d.step("the update screen downloads", waitFor([&] { return d.visible(QStringLiteral("UpdateScreen")); }, kUiWait));
    QTest::qWait(600);
    d.grab(QStringLiteral("update-downloading"));
    d.key(Qt::Key_Escape);
    waitFor([&] { return s.router.location() == QLatin1String("/v"); }, kUiWait);
    return d.failures();
}

// Prepares a private home folder, reads the options, opens the storage, builds the shell and waits
// for the first catalogue tiles before handing over to one of the runs. The exit status is 0 for
// success, 1 for a failed run and 2 for wrong options or an output folder that cannot be made.
int main(int argc, char *argv[])
{
    // Read before anything else, so that the start-up figures without --t0 cover all the work
    // below.
    const qint64 mainNs = wallNs();
    g_milestones.main = mainNs;
    qSetMessagePattern(QStringLiteral("%{message}"));
    // A fresh data directory: every run starts cold (no database, no image cache).
    QTemporaryDir home;
    // These must be set before the application object and the first path lookup, which would
    // otherwise find the user's real folders. Both the Unix and the Windows names are set. The
    // temporary folder is declared first and so is removed last, after the database in it has been
    // closed.
    qputenv("HOME", home.path().toUtf8());
    qputenv("LOCALAPPDATA", home.path().toUtf8());
    qputenv("USERPROFILE", home.path().toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral(".cache")).toUtf8());
    // A runtime folder already set is kept, because the display server's socket may be in it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    // As the client does before its application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"),
                                        QStringLiteral("1280x800"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                                       QStringLiteral("."));
    const QCommandLineOption suffixOption(QStringLiteral("suffix"), QStringLiteral("File name suffix."), QStringLiteral("text"),
                                          QString());
    const QCommandLineOption updateOption(QStringLiteral("update-choice"),
                                          QStringLiteral("Answer to the update offer: install or skip."),
                                          QStringLiteral("choice"), QStringLiteral("skip"));
    const QCommandLineOption benchOption(QStringLiteral("bench"), QStringLiteral("Measure instead of taking pictures."));
    const QCommandLineOption startupOption(QStringLiteral("startup-only"),
                                           QStringLiteral("With --bench: stop after the start-up figures."));
    const QCommandLineOption t0Option(QStringLiteral("t0"),
                                      QStringLiteral("Launch time in ns since the epoch (date +%s%N); default: main()."),
                                      QStringLiteral("ns"));
    const QCommandLineOption walkOption(
        QStringLiteral("walk"),
        QStringLiteral("Which walk: home, film, downloads (downloads, About and update screens), tv, "
                       "or with --bench zap (channel switching times)."),
        QStringLiteral("walk"), QStringLiteral("home"));
    const QCommandLineOption soakOption(QStringLiteral("soak"),
                                        QStringLiteral("Long playback instead of pictures: film or live (bench/player/soak.sh)."),
                                        QStringLiteral("what"));
    const QCommandLineOption playOption(QStringLiteral("play-seconds"), QStringLiteral("With --soak: how long to play."),
                                        QStringLiteral("s"), QStringLiteral("600"));
    const QCommandLineOption restOption(QStringLiteral("rest-seconds"),
                                        QStringLiteral("With --soak: how long to stay paused, then on the home screen."),
                                        QStringLiteral("s"), QStringLiteral("120"));
    parser.addOptions({sizeOption, outOption, suffixOption, updateOption, benchOption, startupOption, t0Option, walkOption,
                       soakOption, playOption, restOption});
    parser.process(app);
    // "1280x800" splits into 1280 and 800. A missing or non-numeric part becomes 0 and is refused
    // below.
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "ui-snapshot: --size wants WxH, got '%s'\n", qPrintable(parser.value(sizeOption)));
        return 2;
    }
    const QString updateChoice = parser.value(updateOption);
    if (updateChoice != QLatin1String("install") && updateChoice != QLatin1String("skip")) {
        std::fprintf(stderr, "ui-snapshot: --update-choice wants install or skip\n");
        return 2;
    }
    const QString soakWhat = parser.value(soakOption);
    if (parser.isSet(soakOption) && soakWhat != QLatin1String("film") && soakWhat != QLatin1String("live")) {
        std::fprintf(stderr, "ui-snapshot: --soak wants film or live\n");
        return 2;
    }
    // A soak run counts as a measurement, so no output folder is made for it.
    const bool benchMode = parser.isSet(benchOption) || parser.isSet(soakOption);
    const qint64 t0Ns = parser.isSet(t0Option) ? parser.value(t0Option).toLongLong() : mainNs;
    const QString out = parser.value(outOption);
    if (!benchMode && !QDir().mkpath(out)) {
        std::fprintf(stderr, "ui-snapshot: cannot create %s\n", qPrintable(out));
        return 2;
    }

    // Declared outside the try block because the repository and the view models below keep using
    // both.
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<AppDatabase> database;
    try {
        AppConfig::instance();
        TlsConfig::prepare(); // as the client's start-up does
        prefs = QCoro::waitFor(Preferences::open(QDir(home.path()).filePath(QStringLiteral("settings.json")),
                                                 std::make_unique<MemorySecretStore>()));
        database = AppDatabase::openFile(QDir(home.path()).filePath(QStringLiteral("storage105_6")));
        if (parser.value(walkOption) == QLatin1String("tv") || parser.value(walkOption) == QLatin1String("zap")
            || parser.isSet(soakOption)) {
            // The live channels and the film player need a signed-in user, and the key has to be
            // in the preferences before the repository and the view model are built on them. The
            // web view environment is set up for these runs alone.
            prefs->setUserKey(QStringLiteral("vyxprem7demo2user4key9a1")); // the demo's premium user
            setDesktopAssetRoot(QStringLiteral(VYX_DEFAULT_ASSETS_DIR));
            initializeWindowsWebViewEnvironment(QDir(home.path()).filePath(QStringLiteral("webview")));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ui-snapshot: %s\n", e.what());
        return 1;
    }
    g_milestones.storage = wallNs();
    MainRepository repository(*database, *prefs);
    QObject::connect(&repository, &MainRepository::moviesFlow, &repository, [] {
        // Later pages emit the signal as well; just the first one is a start-up milestone.
        if (!g_milestones.pageArrived)
            g_milestones.pageArrived = wallNs();
    });
    AppViewModel appViewModel(*prefs, repository);
    auto router = createAppRouter(&appViewModel);
    MovieDownloadManager downloads([] { return RequestRules(); });
    TvReminders reminders(*database);
    downloads.setRegistryFile(QDir(home.path()).filePath(QStringLiteral("downloads.json")));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Installed before the component is created, so that the first posters already go through the
    // cache.
    ImageCache::install(&engine);
    QQmlComponent component(&engine);
    component.setData(kShell, QUrl(QStringLiteral("qrc:/vyx-snapshot/Shell.qml")));
    // Initial properties are in place before the bindings are first evaluated, so the shell never
    // sees a null router or repository. The window holds plain pointers to these objects; it is
    // declared after them and therefore destroyed before them.
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{"router", QVariant::fromValue<QObject *>(router.get())},
                                               {"repository", QVariant::fromValue<QObject *>(&repository)},
                                               {"appViewModel", QVariant::fromValue<QObject *>(&appViewModel)},
                                               {"preferences", QVariant::fromValue<QObject *>(prefs.get())},
                                               {"downloadManager", QVariant::fromValue<QObject *>(&downloads)},
                                               {"reminders", QVariant::fromValue<QObject *>(&reminders)},
                                               {"width", width},
                                               {"height", height}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    // Null both when the QML failed to load and when its root is not a window; errorString()
    // explains the first case.
    if (!window) {
        std::fprintf(stderr, "ui-snapshot: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    g_milestones.shell = wallNs();
    Driver driver(window, out, parser.value(suffixOption));

    // The first frame that has catalogue tiles in it.
    // Written by the render thread when the scene graph renders on its own thread.
    std::atomic<qint64> firstTilesNs = 0;
    // firstTilesNs has three states: 0 for no tiles yet, -1 when a tile was found in the frame
    // being prepared, and above 0 the time at which that frame was swapped. The search through the
    // items belongs on the GUI thread, where this signal is emitted, while the swap may come from
    // the render thread.
    auto firstFrame = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        if (!firstTilesNs && driver.find(QStringLiteral("AppMovieCard")))
            firstTilesNs = -1; // in the frame being made now
    });
    auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (!g_milestones.firstFrame)
                g_milestones.firstFrame = wallNs();
            if (firstTilesNs == -1)
                firstTilesNs = wallNs();
        },
        Qt::DirectConnection);
    // Tests for more than 0, since -1 means that the tiles are not on screen yet.
    if (!waitFor([&] { return firstTilesNs > 0; }, 30000)) {
        std::fprintf(stderr, "ui-snapshot: no catalogue page within 30 s (is the demo service running?)\n");
        return 1;
    }
    // Cut off now: they would run on every later frame, which the measurements should not pay for.
    QObject::disconnect(firstFrame);
    QObject::disconnect(swapped);
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "ui-snapshot: the window did not become active; keys may go nowhere\n");

    const Shared shared{repository, appViewModel, *router, reminders};
    // The first match wins: --soak goes before --bench, and --bench before the other walks. "zap"
    // counts only together with --bench, and an unknown --walk falls through to the home walk.
    const int rc = parser.isSet(soakOption)
        ? soak(driver, shared, soakWhat, parser.value(playOption).toInt(), parser.value(restOption).toInt())
        : benchMode && parser.value(walkOption) == QLatin1String("zap") ? benchZap(driver, shared, window)
        : benchMode ? bench(driver, window, t0Ns, firstTilesNs, appViewModel, parser.isSet(startupOption))
        : parser.value(walkOption) == QLatin1String("downloads") ? walkDownloadsUpdate(driver, shared, downloads, home.path())
        : parser.value(walkOption) == QLatin1String("film")      ? walkFilm(driver, shared)
        : parser.value(walkOption) == QLatin1String("tv")        ? walkTv(driver, shared, width < 720)
                                                                 : walk(driver, shared, updateChoice);
    std::fflush(stdout);
    // The runs return a count of failures. An exit status keeps just 8 bits on Unix, where 256
    // failures would look like success, so any count becomes 1.
    return rc == 0 ? 0 : 1;
}
