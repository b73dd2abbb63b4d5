// The downloads screen in the real shell, offscreen, driven by the keyboard:
// a registry with an entry in every state, the row actions, and the empty list.
#include "qml_harness.h"
#include "scripted_http_server.h"

#include "data/downloads/movie_download_manager.h"
#include "navigation/app_router.h"
#include "ui/screens/downloads/downloads_view_model.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

// These tests run the downloads screen inside the application shell and drive it with key presses.
// Before each test, init() writes a registry and matching files to a temporary folder, lets a
// MovieDownloadManager read them, starts one more transfer from a local scripted server, and loads
// the shell with that manager and a router. The tests then send keys through the harness and check
// three sides of the result: the visible items of a row, the manager's entries and queue, and the
// router's location. Transfers and list updates finish in the event loop, so most checks after an
// action wait with QTRY macros. The plugin imports below link the QML modules in statically, so
// that the engine can resolve them.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_DownloadsPlugin)

namespace {

// A window around the shell. Its two var properties have to carry the same names as the keys
// passed to load() in init(). The Binding hands the window width to the theme, so the layout under
// test is the one for 1280 pixels.
const QByteArray kShell = "import QtQuick\nimport QtQuick.Controls\nimport Vyx\n"
                          "ApplicationWindow {\n    id: win\n    width: 1280; height: 800; visible: true\n"
                          "    property var router\n    property var downloadManager\n"
                          "    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n"
                          "    AppShell {\n        anchors.fill: parent\n        router: win.router\n"
                          "        downloadManager: win.downloadManager\n    }\n}\n";

// Writes one registry record as JSON text. The arguments go in unescaped, so they must not contain
// quotes or backslashes. An empty error becomes a JSON null, not an empty string.
QByteArray registryEntry(const QString &id, const QString &title, const QString &status, qint64 received, qint64 total,
                         const QString &savePath, const QString &url, const QString &error)
{
    // The first arg() fills %1 to %6 in one pass; each later call fills the lowest number still
    // left, so received, total and error must follow in this order. The movie id is the part of
    // the id before the first bar: "1|Дубляж||" gives "1". Note that the url is %4 and the path
    // %5, the reverse of the parameter order.
    return QStringLiteral("{\"id\":\"%1\",\"movieId\":\"%2\",\"movieTitle\":\"%3\",\"poster\":null,\"voice\":\"Дубляж\","
                          "\"season\":null,\"episode\":null,\"url\":\"%4\",\"savePath\":\"%5\",\"referer\":null,\"cookie\":null,"
                          "\"status\":\"%6\",\"bytesReceived\":%7,\"totalBytes\":%8,\"speedBps\":0.0,\"error\":%9,"
                          "\"updatedAt\":\"2026-01-01T10:00:00.000\",\"createdAt\":\"2026-01-01T10:00:00.000\"}")
        .arg(id, id.section(QLatin1Char('|'), 0, 0), title, url, savePath, status)
        .arg(received)
        .arg(total)
        .arg(error.isEmpty() ? QStringLiteral("null") : QLatin1Char('"') + error + QLatin1Char('"'))
        .toUtf8();
}

} // namespace

class TestDownloadsScreen : public QObject {
    Q_OBJECT
private:
    // One folder and one server serve all the tests of the class; the four pointers below are
    // built anew for each test.
    QTemporaryDir m_dir;
    ScriptedHttpServer m_server;
    std::unique_ptr<MovieDownloadManager> m_manager;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QmlHarness> h;
    // 3000 bytes, which a row shows as 2.9 KB (3000 / 1024 = 2.93). The sizes in the registry and
    // the expected texts depend on this length.
    QByteArray m_film = QByteArray(3000, 'v');

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Reads the server's port, so it is of use once initTestCase() has the server listening.
    QString url(const QString &p) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(p); }
    // Reaches the view model through the screen's QML property. The downloads screen has to be
    // loaded, since the item found is used without a check.
    DownloadsViewModel *viewModel() const
    {
        return qobject_cast<DownloadsViewModel *>(h->find("DownloadsScreen")->property("viewModel").value<QObject *>());
    }
    QString focusedName() const { return h->focused() ? h->focused()->objectName() : QString(); }
    QQuickItem *row(int i) const { return h->find(QStringLiteral("row%1").arg(i)); }
    // Gives an empty string for an item that is missing and for one that is hidden, itself or
    // through a parent. Comparing with a non-empty text therefore also proves that the user can
    // see it.
    QString rowText(int i, const char *name) const
    {
        QQuickItem *item = QmlHarness::findIn(row(i), QString::fromLatin1(name));
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // Looks the buttons up by key in a fixed order and collects their tooltips. The result tells
    // which buttons exist, in the order of this list; it doesn't prove their order on the screen.
    // A new kind of button has to be added here or it goes unnoticed.
    QStringList rowActions(int i) const
    {
        QStringList out;
        for (const char *key : {"open", "watch", "up", "down", "retry", "reveal", "cancel", "delete"}) {
            if (QQuickItem *b = QmlHarness::findIn(row(i), QStringLiteral("action_") + QLatin1String(key)))
                out << b->property("tooltip").toString();
        }
        return out;
    }
    // Starts a transfer from the scripted server into the file `name`.
    void startDownload(const QString &movieId, const QString &title, const QString &urlPath, const QString &voice,
                       const QString &name, std::optional<QString> season = std::nullopt,
                       std::optional<QString> episode = std::nullopt)
    {
        const QString target = path(name);
        // Answers the save dialog at once with the target path, so no dialog opens. The path is
        // captured by value because the manager keeps the chooser after this function has
        // returned.
        m_manager->setSaveFileChooser([target](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return target; });
        MovieDownloadManager::StartRequest start;
        start.movieId = movieId;
        start.movieTitle = title;
        start.url = url(urlPath);
        start.voice = voice;
        start.season = season;
        start.episode = episode;
        // The call starts asynchronous work and its result isn't awaited, so callers wait for the
        // new entry or queue place before relying on it.
        m_manager->startWithSaveDialog(start);
    }
    // Presses key until the focused item is called name.
    bool moveTo(int key, const QString &name, int max = 12)
    {
        // The name is checked before each press, so nothing is sent if the focus is already there,
        // and at most max presses are made. Button names repeat in every row, so a match tells the
        // button but not the row.
        for (int i = 0; i < max && focusedName() != name; ++i)
            h->key(key);
        if (focusedName() != name)
            qWarning().noquote() << "focus is on" << focusedName() << "instead of" << name;
        return focusedName() == name;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        // Transfers from this address stay unfinished, which keeps a row running, or a slot
        // occupied, for as long as a test needs.
        m_server.route(QStringLiteral("/stall.mp4"), ScriptedResponse::stall());
        ScriptedResponse film = ScriptedResponse::text(m_film, "video/mp4");
        m_server.route(QStringLiteral("/film.mp4"), film);
        m_server.route(QStringLiteral("/gone.mp4"), ScriptedResponse::text("gone", "text/plain", 404));
    }

    void init()
    {
        // The folder outlives a single test, so files left by the previous one, its registry
        // included, are removed first.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        QFile done(path(QStringLiteral("done.mp4")));
        QVERIFY(done.open(QIODevice::WriteOnly));
        done.write(m_film);
        done.close();
        // The partial file holds exactly the 1000 bytes that the registry below reports for the
        // failed entry; the retry in keyboardActions() picks up from there.
        QFile part(path(QStringLiteral("failed.mp4.part")));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(m_film.left(1000));
        part.close();

        QFile registry(path(QStringLiteral("downloads.json")));
        QVERIFY(registry.open(QIODevice::WriteOnly));
        // The addresses contain the server's port, so the registry is composed at run time. All
        // three records share the same timestamps, and they appear in the list in the order
        // written here, as rows 1 to 3.
        registry.write(
            "[" + registryEntry("1|Дубляж||", "Готовый фильм", "completed", 3000, 3000, path("done.mp4"), url("/film.mp4"), {})
            + ","
            + registryEntry("2|Дубляж||", "Сломанный фильм", "failed", 1000, 3000, path("failed.mp4"), url("/film.mp4"),
                            "Connection refused")
            + ","
            + registryEntry("3|Дубляж||", "Отменённый фильм", "canceled", 1536, 0, path("canceled.mp4"), url("/stall.mp4"),
                            "Отменено")
            + "]");
        // Closing flushes the text to disk; the manager opens the file by name right afterwards.
        registry.close();

        m_manager = std::make_unique<MovieDownloadManager>([] { return RequestRules(); });
        m_manager->setRegistryFile(registry.fileName());
        // The fourth entry is a live transfer. Being the newest it becomes row 0, and its season
        // and episode give the subtitle "S1 E2".
        startDownload(QStringLiteral("4"), QStringLiteral("Идущая загрузка"), QStringLiteral("/stall.mp4"),
                      QStringLiteral("Оригинал"), QStringLiteral("running.mp4"), QStringLiteral("1"), QStringLiteral("2"));
        // Three entries from the file plus the one just started. Waiting here means the screen is
        // built over a complete list.
        QTRY_COMPARE(m_manager->entries().size(), 4);

        m_router = std::make_unique<AppRouter>(nullptr);
        m_router->go(QStringLiteral("/c"));
        m_engine = std::make_unique<QQmlEngine>();
        // The QML modules are compiled into the resources, so the engine has to look for imports
        // there.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        h = std::make_unique<QmlHarness>(*m_engine);
        QVERIFY(h->load(kShell,
                        {{"router", QVariant::fromValue<QObject *>(m_router.get())},
                         {"downloadManager", QVariant::fromValue<QObject *>(m_manager.get())}}));
        // Row 3 is the last of the four, so its presence shows that the whole list has been built.
        // The tests then rely on the focus starting at the first row.
        QTRY_VERIFY(row(3) != nullptr);
        QTRY_COMPARE(focusedName(), QStringLiteral("rowButton0"));
    }

    // The order matters: the scene goes before its engine, and both go before the manager and
    // router that the scene refers to. Leaving this to the next init() would replace the manager
    // while the old scene was still using it.
    void cleanup()
    {
        h.reset();
        m_engine.reset();
        m_manager.reset();
        m_router.reset();
    }

    // Every state shows its texts and offers its own actions, newest first.
    void rowsInEveryState()
    {
        QCOMPARE(rowText(0, "titleText"), QStringLiteral("Идущая загрузка"));
        QCOMPARE(rowText(0, "subtitleText"), QStringLiteral("Оригинал · S1 E2"));
        QCOMPARE(rowText(0, "pathText"), path(QStringLiteral("running.mp4")));
        // The stalled transfer has no bytes, no known total and no speed, which leaves the running
        // word and the dash.
        QCOMPARE(rowText(0, "statusText"), QStringLiteral("Загрузка… · —"));
        QVERIFY(QmlHarness::findIn(row(0), QStringLiteral("progressBar"))->isVisible());
        QVERIFY(QmlHarness::findIn(row(0), QStringLiteral("progressBar"))->property("indeterminate").toBool());
        QCOMPARE(rowActions(0), (QStringList{"Открыть фильм", "Показать в папке", "Отменить"}));

        QCOMPARE(rowText(1, "statusText"), QStringLiteral("Готово · 2.9 KB / 2.9 KB"));
        QVERIFY(!QmlHarness::findIn(row(1), QStringLiteral("progressBar"))->isVisible());
        QCOMPARE(rowActions(1), (QStringList{"Открыть фильм", "Смотреть", "Показать в папке", "Удалить"}));

        // 1000 is below 1024 and stays in bytes, while the total of 3000 is shown in KB: each size
        // picks its own unit.
        QCOMPARE(rowText(2, "statusText"), QStringLiteral("Ошибка · 1000 B / 2.9 KB"));
        QCOMPARE(rowText(2, "errorText"), QStringLiteral("Сервер отклонил соединение"));
        QCOMPARE(rowActions(2), (QStringList{"Открыть фильм", "Повторить", "Показать в папке", "Удалить"}));

        QCOMPARE(rowText(3, "statusText"), QStringLiteral("Отменено · 1.5 KB"));
        QCOMPARE(rowText(3, "errorText"), QStringLiteral("Отменено"));
        // The registry gives no poster, so the replacement picture has to be visible.
        QVERIFY(QmlHarness::findIn(row(3), QStringLiteral("posterFallback"))->isVisible());
    }

    // Up and Down move between rows, Right into a row's buttons; OK acts.
    void keyboardActions()
    {
        QString revealed;
        // Records the path instead of opening a file manager. The variable is captured by
        // reference, so the callback must not run after this function has returned.
        viewModel()->setRevealer([&revealed](const QString &, const QString &p) { revealed = p; });

        // The top bar's back button is one step above the list.
        h->key(Qt::Key_Up);
        QCOMPARE(h->focused()->property("tooltip").toString(), QStringLiteral("Назад"));
        h->key(Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("rowButton0"));

        h->key(Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("rowButton1"));
        h->key(Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("action_open"));
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("action_reveal"), 3));
        h->key(Qt::Key_Return);
        QCOMPARE(revealed, path(QStringLiteral("done.mp4")));

        // "Смотреть" plays the file in the app.
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("action_watch"), 2));
        h->key(Qt::Key_Return);
        QCOMPARE(m_router->location(),
                 QStringLiteral("/u/")
                     + QString::fromLatin1(QUrl::toPercentEncoding(
                         QUrl::fromLocalFile(path(QStringLiteral("done.mp4"))).toString(QUrl::FullyEncoded))));
        QVERIFY(m_router->back());
        // Coming back must restore the very button that was pressed, not the start of the list.
        // The screen regains its focus after back() has returned, hence the wait.
        QTRY_COMPARE(focusedName(), QStringLiteral("action_watch"));

        // Activating the row opens the film.
        h->key(Qt::Key_Left);
        QCOMPARE(focusedName(), QStringLiteral("rowButton1"));
        h->key(Qt::Key_Space);
        QCOMPARE(m_router->location(), QStringLiteral("/n"));
        QVERIFY(m_router->back());
        QTRY_COMPARE(focusedName(), QStringLiteral("rowButton1"));

        // Cancelling the running download offers "Повторить" and "Удалить".
        h->key(Qt::Key_Up);
        h->key(Qt::Key_Right);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("action_cancel"), 3));
        h->key(Qt::Key_Return);
        // Entries are listed in the same order as the rows, so index 0 is the running download in
        // row 0.
        QTRY_COMPARE(m_manager->entries().at(0).status, DownloadStatus::canceled);
        QTRY_COMPARE(rowActions(0), (QStringList{"Открыть фильм", "Повторить", "Показать в папке", "Удалить"}));
        QTRY_COMPARE(rowText(0, "errorText"), QStringLiteral("Отменено"));
        // The pressed button is gone; focus stays on the row.
        QTRY_COMPARE(focusedName(), QStringLiteral("rowButton0"));

        // "Повторить" on the failed one continues its partial file to the end.
        h->key(Qt::Key_Down);
        h->key(Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("rowButton2"));
        h->key(Qt::Key_Right);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("action_retry"), 2));
        h->key(Qt::Key_Return);
        // The retried entry keeps index 2 and its row, so both can be looked up by the same number
        // as before.
        QTRY_COMPARE(m_manager->entries().at(2).status, DownloadStatus::completed);
        QTRY_COMPARE(rowText(2, "statusText"), QStringLiteral("Готово · 2.9 KB / 2.9 KB"));
        // The finished file stands under its final name with 3000 bytes. Had the whole film been
        // appended to the 1000 bytes already there, the size would be 4000.
        QCOMPARE(QFileInfo(path(QStringLiteral("failed.mp4"))).size(), qint64(m_film.size()));
    }

    // With one slot, later downloads wait: their rows tell their place, the
    // buttons and the Menu key move them, and cancel takes one out.
    void queueByKeyboard()
    {
        // The stalled transfer from init() takes the single slot, so both downloads started below
        // have to wait.
        m_manager->setMaxParallel(1);
        startDownload(QStringLiteral("5"), QStringLiteral("Первая в очереди"), QStringLiteral("/stall.mp4"),
                      QStringLiteral("Дубляж"), QStringLiteral("q1.mp4"));
        startDownload(QStringLiteral("6"), QStringLiteral("Вторая в очереди"), QStringLiteral("/stall.mp4"),
                      QStringLiteral("Дубляж"), QStringLiteral("q2.mp4"));
        QTRY_COMPARE(m_manager->queue().size(), 2);
        // The ids are kept as copies because the queue is reordered and shortened further down.
        const QString first = m_manager->queue().at(0);
        const QString second = m_manager->queue().at(1);
        // Newest first: the second waiting one is on top.
        QTRY_COMPARE(rowText(0, "statusText"), QStringLiteral("В очереди: 2 из 2"));
        QTRY_COMPARE(rowText(1, "statusText"), QStringLiteral("В очереди: 1 из 2"));
        // The rows run newest first and the queue oldest first, so the top row is the last in the
        // queue and can move just earlier, and the row below it just later.
        QCOMPARE(rowActions(0), (QStringList{"Открыть фильм", "Раньше в очереди", "Показать в папке", "Отменить"}));
        QCOMPARE(rowActions(1), (QStringList{"Открыть фильм", "Позже в очереди", "Показать в папке", "Отменить"}));

        // The Menu key on the row moves it one place earlier.
        QVERIFY(moveTo(Qt::Key_Up, QStringLiteral("rowButton0"), 4));
        h->key(Qt::Key_Menu);
        QTRY_COMPARE(m_manager->queue(), (QStringList{second, first}));
        // Moving in the queue changes the place shown, not the position in the list: the same
        // download is still in row 0 and now reads 1 of 2.
        QTRY_COMPARE(rowText(0, "statusText"), QStringLiteral("В очереди: 1 из 2"));
        QCOMPARE(focusedName(), QStringLiteral("rowButton0"));

        // "Позже в очереди" moves it back; "Отменить" takes it out.
        h->key(Qt::Key_Right);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("action_down"), 3));
        h->key(Qt::Key_Return);
        QTRY_COMPARE(m_manager->queue(), (QStringList{first, second}));
        // The move swaps the row's "later" button for "earlier", so the test waits for the cancel
        // button and focuses it directly instead of counting steps through a changing set of
        // buttons.
        QTRY_VERIFY(QmlHarness::findIn(row(0), QStringLiteral("action_cancel")) != nullptr);
        QmlHarness::findIn(row(0), QStringLiteral("action_cancel"))->forceActiveFocus();
        h->key(Qt::Key_Return);
        QTRY_COMPARE(m_manager->queue(), QStringList{first});
        // Cancelling removes the id from the queue but keeps the entry, so it can still be found
        // and shows as canceled.
        QCOMPARE(m_manager->findById(second)->status, DownloadStatus::canceled);
        QTRY_COMPARE(rowText(1, "statusText"), QStringLiteral("В очереди: 1 из 1"));
    }

    // A transfer the server refuses shows the failure in Russian.
    void failureReadsInRussian()
    {
        // Needs a free slot beside the stalled transfer; with a limit of one this download would
        // wait in the queue and never reach the server.
        startDownload(QStringLiteral("5"), QStringLiteral("Удалённый фильм"), QStringLiteral("/gone.mp4"),
                      QStringLiteral("Дубляж"), QStringLiteral("gone.mp4"));
        // Until the new entry arrives, row 0 is still the running download, so the title is
        // awaited before the other texts are read.
        QTRY_COMPARE(rowText(0, "titleText"), QStringLiteral("Удалённый фильм"));
        // The status word stands alone, without sizes: the four bytes of the 404 page don't count
        // as received film data.
        QTRY_COMPARE(rowText(0, "statusText"), QStringLiteral("Ошибка"));
        QCOMPARE(rowText(0, "errorText"), QStringLiteral("Файл не найден на сервере (404)"));
    }

    // Deleting every entry, last one included, leaves "Нет загрузок" and no files.
    void deletingEverything()
    {
        // A running row has no delete button, so the transfer is cancelled first to give all four
        // rows one.
        m_manager->cancel(m_manager->entries().at(0).id);
        QTRY_VERIFY(rowActions(0).contains(QStringLiteral("Удалить")));
        h->key(Qt::Key_Right);
        QVERIFY(moveTo(Qt::Key_Down, QStringLiteral("action_delete"), 4));
        for (int left = 4; left > 0; --left) {
            // Focus moves on to the same button of the row that takes the place
            // (once the list has let the deleted row go).
            QTRY_VERIFY(focusedName() == QLatin1String("action_delete") && row(0) && row(0)->isAncestorOf(h->focused()));
            // One press per entry is enough because the focus stays on a delete button: the count
            // goes 3, 2, 1, 0.
            h->key(Qt::Key_Return);
            QTRY_COMPARE(m_manager->entries().size(), left - 1);
        }
        QTRY_VERIFY(h->find("emptyText")->isVisible());
        QCOMPARE(h->find("emptyText")->property("text").toString(), QStringLiteral("Нет загрузок"));
        QVERIFY(!h->find("downloadsList")->isVisible());
        // The filter leaves the registry file out, since it rightly remains. The canceled entry
        // had no file on disk from the start, so deleting an entry must also work without one.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.mp4"), QStringLiteral("*.part")}, QDir::Files), QStringList());
        // With no row left, the focus has to land on a visible item, or a keyboard user would have
        // no way to leave the screen.
        QTRY_VERIFY(h->focused() && h->focused()->isVisible()
                    && h->focused()->property("tooltip").toString() == QStringLiteral("Назад"));
    }
};

// QML windows need a GUI application, which this macro creates before running the tests.
QTEST_MAIN(TestDownloadsScreen)
#include "test_downloads_screen.moc"
