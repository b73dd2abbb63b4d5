// The About screen in the real shell, offscreen, driven by the keyboard: the
// texts, and the update check when the service is down, has the same build,
// has a newer one, and for a copy the system's package manager owns.
#include "home_test_env.h"
#include "qml_harness.h"

#include "ui/screens/about/about_view_model.h"

#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML modules by name so that the linker keeps them; without this
// the imports in kShell could not be resolved.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_AboutPlugin)

namespace {

// The three var properties are filled by start() through the initial properties and handed on to
// AppShell. The Binding feeds the window's width to the theme, so resizing the window in a test
// also reaches the theme.
const QByteArray kShell = "import QtQuick\nimport QtQuick.Controls\nimport Vyx\n"
                          "ApplicationWindow {\n    id: win\n    width: 1280; height: 800; visible: true\n"
                          "    property var router\n    property var repository\n    property var appViewModel\n"
                          "    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n"
                          "    AppShell {\n        anchors.fill: parent\n        router: win.router\n"
                          "        repository: win.repository\n        appViewModel: win.appViewModel\n    }\n}\n";

// Appends the labels of visible AppTextButton items in tree order, parents before children. A
// hidden item hides its descendants as well, so a closed dialog adds nothing.
void collectButtons(QQuickItem *item, QStringList &out)
{
    if (!item || !item->isVisible())
        return;
    // The engine appends a generated suffix to the class name of a QML type, so only the beginning
    // can be compared.
    if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("AppTextButton")))
        out << item->property("text").toString();
    for (QQuickItem *child : item->childItems())
        collectButtons(child, out);
}

} // namespace

// Each test calls start() for a fresh environment, engine and window, acts through the keyboard,
// and reads the outcome from item properties and the router's location. Waiting checks are used
// where the outcome depends on a server reply or a new layout, plain ones where it is there as
// soon as the key is handled.
class TestAboutScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<HomeTestEnv> env;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QmlHarness> h;

    // Opens the shell on /v and succeeds only once checkButton has the focus. Tests press keys
    // straight afterwards, so they depend on that starting point. A failed load stops the && chain
    // before h->focused() is polled.
    bool start()
    {
        env = std::make_unique<HomeTestEnv>();
        env->router->go(QStringLiteral("/j")); // below About: a route with no screen in this test
        // Pushed on top of /j, so that going back has somewhere to land.
        env->router->push(QStringLiteral("/v"));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        h = std::make_unique<QmlHarness>(*engine);
        return h->load(kShell,
                       {{"router", QVariant::fromValue<QObject *>(env->router.get())},
                        {"repository", QVariant::fromValue<QObject *>(env->repository.get())},
                        {"appViewModel", QVariant::fromValue<QObject *>(env->appViewModel.get())}})
            && QTest::qWaitFor([&] { return h->focused() && h->focused()->objectName() == QLatin1String("checkButton"); }, 5000);
    }
    // Reaches the view model through the screen's QML property, so it works only after start() has
    // succeeded.
    AboutViewModel *viewModel() const
    {
        return qobject_cast<AboutViewModel *>(h->find("AboutScreen")->property("viewModel").value<QObject *>());
    }
    // A missing item, a hidden one and one with no text all give an empty string. Comparing with
    // QString() therefore checks that nothing is shown, not that the item exists.
    QString text(const char *name) const
    {
        QQuickItem *item = h->find(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    QStringList dialogButtons() const
    {
        QStringList out;
        // The window's root item holds the overlay that dialogs open in.
        collectButtons(h->window()->contentItem(), out);
        return out;
    }

private slots:
    // Runs after each test function and each data row, also when one has failed. The order
    // matters: the window was created by the engine, and its QML holds plain pointers to the
    // router, repository and view model owned by env.
    void cleanup()
    {
        h.reset();
        engine.reset();
        env.reset();
    }

    void texts()
    {
        QVERIFY(start());
        QCOMPARE(text("versionText"), QStringLiteral("Версия приложения: 2.5.3 (20503)"));
        QCOMPARE(h->find("aboutLogo")->height(), 64.0);
        const QString terms = text("termsText");
        QVERIFY(terms.startsWith(QStringLiteral("Вся информация хранится исключительно на вашем устройстве.")));
        QVERIFY(terms.contains(QStringLiteral("\n\nИспользуя приложение, вы подтверждаете, что:\n\n1. Контент")));
        QVERIFY(terms.endsWith(QStringLiteral("на свой страх и риск;\n\n\nПравообладатели могут направлять обращения по адресу: "
                                              "support@example.test\n")));
        QCOMPARE(text("updatesNote"), QString());

        // The top bar's back button is one step up, and leaves the screen.
        h->key(Qt::Key_Up);
        QCOMPARE(h->focused()->property("tooltip").toString(), QStringLiteral("Назад"));
        h->key(Qt::Key_Down);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("checkButton"));
        // The focus is moved back up to the back button, and Return there pops /v and uncovers the
        // /j that start() put below it.
        h->key(Qt::Key_Up);
        h->key(Qt::Key_Return);
        QTRY_COMPARE(env->router->location(), QStringLiteral("/j"));
    }

    // In a window too short for the column the terms take the focus, and Up
    // and Down scroll them to their end and back.
    void shortWindowScrollsTheTerms()
    {
        QVERIFY(start());
        QQuickItem *column = h->find("aboutColumn");
        // While everything fits, the terms are not a focus stop; they become one only when there
        // is something to scroll.
        QVERIFY(!h->find("termsText")->activeFocusOnTab());
        h->window()->resize(360, 480);
        // The layout follows the resize later, so wait until the content is really taller than the
        // view before pressing keys.
        QTRY_VERIFY(column->property("contentHeight").toReal() > column->height());
        h->key(Qt::Key_Down);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("termsText"));
        // The largest scroll offset: content 700 high in a view of 480 would end at 220.
        const qreal end = column->property("contentHeight").toReal() - column->height();
        // The limit of 30 presses turns stuck scrolling into a failed comparison below instead of
        // an endless loop.
        for (int i = 0; i < 30 && column->property("contentY").toReal() < end; ++i)
            h->key(Qt::Key_Down);
        // Exact equality means the last step must stop at the end, neither short of it nor beyond.
        QCOMPARE(column->property("contentY").toReal(), end);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("termsText"));
        // Up first scrolls the terms back and then leaves them, so reaching the button with
        // contentY at 0 shows that the whole way was undone.
        for (int i = 0; i < 30 && h->focused()->objectName() != QLatin1String("checkButton"); ++i)
            h->key(Qt::Key_Up);
        QCOMPARE(h->focused()->objectName(), QStringLiteral("checkButton"));
        QCOMPARE(column->property("contentY").toReal(), 0.0);
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("pcversion"); // empty: the service fails
        QTest::addColumn<QString>("message");
        QTest::addRow("service down") << QByteArray() << "Не удалось проверить обновления (pcversion/). Проверьте API.";
        QTest::addRow("same build") << QByteArray("{\"version\":20503,\"url\":\"https://127.0.0.1/setup.exe\"}")
                                    << "Установлена последняя версия!";
    }
    void check()
    {
        QFETCH(QByteArray, pcversion);
        QFETCH(QString, message);
        QVERIFY(start());
        // Replaced only after start(), so the shell comes up on the normal answers and the failure
        // hits just the requests made from here on.
        if (pcversion.isEmpty())
            env->server.setHandler([](const RecordedRequest &) { return ScriptedResponse::empty(502); });
        else
            env->pcversion = pcversion;
        // The focus is on checkButton after start(), so Return starts the check.
        h->key(Qt::Key_Return);
        QTRY_COMPARE(text("messageText"), message);
        // find() returns hidden items too, so the spinner is still there to be asked. Together
        // with the next two checks this shows the screen ready for another attempt, with the focus
        // not lost.
        QVERIFY(!h->find("checkSpinner")->isVisible());
        QVERIFY(h->find("checkButton")->isEnabled());
        QCOMPARE(h->focused()->objectName(), QStringLiteral("checkButton"));
    }

    // A newer build opens the dialog without "Пропустить"; "Установить" opens
    // the update screen with the offer's address, build and digest.
    void newerBuildOffersTheUpdate()
    {
        QVERIFY(start());
        // 20504 is one above the running build 20503, the smallest step that counts as newer. The
        // digest is 64 characters long, the length of a SHA-256 in hex.
        env->pcversion = "{\"version\":20504,\"changelog\":\"Новое\",\"url\":\"https://127.0.0.1/setup.exe\","
                         "\"sha256\":\""
            + QByteArray(64, 'a') + "\"}";
        h->key(Qt::Key_Space);
        // Compares the complete list in order, so an additional button such as "Пропустить" would
        // fail the test.
        QTRY_COMPARE(dialogButtons(), (QStringList{"Отмена", "Установить"}));
        QCOMPARE(text("messageText"), QString());
        // Moves right until the button is reached, so the test does not depend on which button the
        // dialog focuses first. After four presses the comparison below reports the failure.
        for (int i = 0; i < 4 && h->focused()->property("text").toString() != QLatin1String("Установить"); ++i)
            h->key(Qt::Key_Right);
        QCOMPARE(h->focused()->property("text").toString(), QStringLiteral("Установить"));
        h->key(Qt::Key_Return);
        // The offer's address travels as a query value, so its ":" and "/" appear as %3A and %2F;
        // version and sha256 are passed on unchanged.
        QTRY_COMPARE(env->router->location(),
                     QStringLiteral("/b?url=https%3A%2F%2F127.0.0.1%2Fsetup.exe&version=20504&sha256=")
                         + QString(64, QLatin1Char('a')));
    }

    // A copy under /usr is updated by the system: no dialog, a note instead.
    void systemPackageOffersNoUpdate()
    {
        QVERIFY(start());
        // Set before the check is started, because the folder decides both the note and how a
        // newer build is announced.
        viewModel()->setProgramFolder(QStringLiteral("/usr/bin"));
        QCOMPARE(text("updatesNote"), QStringLiteral("Обновления приходят через менеджер пакетов системы"));
        env->pcversion = "{\"version\":20600,\"url\":\"https://127.0.0.1/setup.exe\",\"sha256\":\"" + QByteArray(64, 'a') + "\"}";
        h->key(Qt::Key_Return);
        QTRY_COMPARE(text("messageText"),
                     QStringLiteral("Доступна новая версия (20600). Обновите приложение через менеджер пакетов системы."));
        // Checked only after the message has appeared, when the reply has been handled; earlier,
        // an empty list would prove nothing.
        QCOMPARE(dialogButtons(), QStringList());
        QCOMPARE(env->router->location(), QStringLiteral("/v"));
    }
};

QTEST_MAIN(TestAboutScreen)
#include "test_about_screen.moc"
