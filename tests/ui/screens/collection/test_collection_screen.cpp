// The collections and collection screens offscreen against the demo service.
#include "screen_ui.h"

#include <QtQml/qqmlextensionplugin.h>

// Walks the list of collections and the page of a single collection through routes and key
// presses, and checks the titles, messages and focus that result. Two cases open a collection by a
// malformed or unknown id; the other two start from the list, one going down to a film and back,
// the other into the drawer.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_CollectionsPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_CollectionPlugin)
// The drawer's first entry leads home.
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HomePlugin)

class TestCollectionScreen : public ScreenTestCase {
    Q_OBJECT

    QString topBarTitle() const { return ui->find(QStringLiteral("topBar"))->property("title").toString(); }
    // Empty both when the item is missing and when it is hidden, so a QTRY_COMPARE can poll it
    // from before the page exists until the message appears.
    QString message() const
    {
        QQuickItem *text = ui->find(QStringLiteral("messageText"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

private slots:
    void routeWithoutANumberAsksNothing()
    {
        demo.log();
        // A snapshot to compare with by count, so requests already in the log do not matter.
        const QByteArray before = demo.log();
        env->router->push(QStringLiteral("/p/c/abc?title=%D0%A5%D0%B8%D1%82%D1%8B"));
        QTRY_COMPARE(message(), QStringLiteral("Некорректная коллекция"));
        // The title comes from the query, which decodes to this word, so the bar is filled
        // although the id is refused.
        QCOMPARE(topBarTitle(), QStringLiteral("Хиты"));
        // Gives a stray request time to reach the log; without the pause the counts could match
        // too early.
        QTest::qWait(200);
        QCOMPARE(demo.log().count("collections/"), before.count("collections/"));
    }

    void unknownCollectionAndTitleFallback()
    {
        env->router->push(QStringLiteral("/p/c/999"));
        QTRY_COMPARE(message(), QStringLiteral("Не удалось загрузить коллекцию"));
        QCOMPARE(topBarTitle(), QStringLiteral("Коллекция"));
    }

    void collectionsToCollectionToFilmByKeyboard()
    {
        env->router->go(QStringLiteral("/p"));
        QTRY_VERIFY(ui->findAll(QStringLiteral("CollectionCard")).size() == 8);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("menuButton"));
        ui->shot(QStringLiteral("collections"));
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("CollectionCard"), 3));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Right);
        const QString title = ui->focused()->property("title").toString();
        QCOMPARE(title, QStringLiteral("Погоня и выстрелы"));
        ui->key(Qt::Key_Return);
        QCOMPARE(
            env->router->location(),
            QStringLiteral(
                "/p/c/3?title=%D0%9F%D0%BE%D0%B3%D0%BE%D0%BD%D1%8F+%D0%B8+%D0%B2%D1%8B%D1%81%D1%82%D1%80%D0%B5%D0%BB%D1%8B"));
        // Collection 3 answers with "items" rather than "movies".
        QTRY_VERIFY(!ui->findAll(QStringLiteral("AppMovieCard")).isEmpty());
        QCOMPARE(topBarTitle(), title);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("AppMovieCard"));
        ui->shot(QStringLiteral("collection"));
        const QString film = ui->focused()->property("title").toString();
        ui->key(Qt::Key_Return);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        QCOMPARE(env->appViewModel->selectedMovie()->title, film);
        // Back to the collection, then to the collections.
        ui->key(Qt::Key_Escape);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("AppMovieCard"));
        ui->key(Qt::Key_Escape);
        QCOMPARE(env->router->location(), QStringLiteral("/p"));
        QTRY_COMPARE(ui->focused()->property("title").toString(), title);
    }

    void drawerOpensFromTheCollections()
    {
        env->router->go(QStringLiteral("/p"));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("menuButton"));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("drawerItem0"));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(env->router->location(), QStringLiteral("/x"));
    }
};

QTEST_MAIN(TestCollectionScreen)
#include "test_collection_screen.moc"
