// The bookmarks screen offscreen, by keyboard only.
#include "screen_ui.h"

#include <QDateTime>
#include <QtQml/qqmlextensionplugin.h>

// Bookmarks are written straight into the repository, then the screen is opened on route "/z" and
// driven by key presses. What counts as shown is read back from the titles of the visible cards,
// and the repository is queried again to see what the clear dialog kept or removed. The bookmarks
// are seeded before the screen opens in one test and while it is open in the other, so both the
// first load and later updates are covered.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_FavoritesPlugin)

class TestFavoritesScreen : public ScreenTestCase {
    Q_OBJECT
public:
    TestFavoritesScreen() : ScreenTestCase(false) { }

private:
    // Bookmarks a film of the demo catalogue as the film page does; its title.
    QString bookmark(const QString &id, qint64 listId)
    {
        const MovieDto film = env->cacheFilm(id);
        // The film fields are copied into the bookmark here, with no description among them; the
        // empty description checked after opening a tile follows from that.
        env->repository->insertFavorite(
            FavoriteDto{film.id, film.title, film.genres, film.rating, film.poster, listId, QDateTime::currentMSecsSinceEpoch()});
        return film.title;
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (QQuickItem *card : ui->findAll(QStringLiteral("AppMovieCard")))
            titles << card->property("title").toString();
        // Bookmarks made in the same millisecond share a timestamp, so the order of the cards is
        // left out of the comparison. An expected list of several titles has to be sorted too.
        titles.sort();
        return titles;
    }

private slots:
    void tabsShowTheirListsAndClearEmptiesAll()
    {
        QStringList watched;
        for (const char *id : {"1001", "1002", "1005", "1008", "1013", "1021", "1034", "1055", "1089"})
            watched << bookmark(QString::fromLatin1(id), 1);
        watched.sort();
        const QString later = bookmark(QStringLiteral("1003"), 2);
        // Neither of the first two tabs shows list 7 and the third tab is expected to be empty, so
        // this bookmark proves later that clearing goes beyond the lists on screen.
        bookmark(QStringLiteral("1004"), 7);
        QVERIFY(ui->load());
        env->router->push(QStringLiteral("/z"));
        QTRY_COMPARE(shownTitles(), watched);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("favoritesTab0"));
        ui->shot(QStringLiteral("favorites"));

        // The arrow moves the focus alone; the list changes after Return or Space, and both keys
        // are tried below.
        ui->key(Qt::Key_Right);
        QCOMPARE(ui->focusedName(), QStringLiteral("favoritesTab1"));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(shownTitles(), QStringList{later});
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Space);
        QTRY_VERIFY(shownTitles().isEmpty());
        QVERIFY(ui->find(QStringLiteral("emptyText"))->isVisible());

        // A tile opens the film with what the bookmark knows.
        ui->key(Qt::Key_Left);
        ui->key(Qt::Key_Left);
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(shownTitles().size(), watched.size());
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard"), 3));
        // Read before Return, because opening the film takes the focus away from the tile.
        const QString title = ui->focused()->property("title").toString();
        ui->key(Qt::Key_Return);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        QCOMPARE(env->appViewModel->selectedMovie()->title, title);
        QVERIFY(env->appViewModel->selectedMovie()->description.isEmpty()); // the film page loads the rest
        env->router->back();
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("AppMovieCard"));

        // "Отмена" keeps everything.
        // Up to the top bar's back button, then along it to the clear button.
        QVERIFY(ui->moveTo(Qt::Key_Up, QStringLiteral("backButton"), 5));
        QVERIFY(ui->moveTo(Qt::Key_Right, QStringLiteral("clearButton"), 2));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("confirmCancel"));
        QVERIFY(ui->findText(QStringLiteral("Вы действительно хотите безвозвратно очистить все закладки?")));
        // The dialog opens with the cancel button focused, so a second Return in a row deletes
        // nothing.
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("clearButton"));
        QCOMPARE(env->repository->getFavoriteById(QStringLiteral("1003")).has_value(), true);

        // "Очистить" removes the bookmarks of every list.
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("confirmCancel"));
        ui->key(Qt::Key_Right);
        QCOMPARE(ui->focusedName(), QStringLiteral("confirmOk"));
        ui->key(Qt::Key_Return);
        QTRY_VERIFY(shownTitles().isEmpty());
        // A sample from each seeded list: 1001, 1002 and 1089 from list 1, 1003 from list 2 and
        // 1004 from list 7.
        for (const char *id : {"1001", "1002", "1003", "1004", "1089"})
            QVERIFY(!env->repository->getFavoriteById(QString::fromLatin1(id)));
    }

    void followsTheDatabase()
    {
        QVERIFY(ui->load());
        env->router->push(QStringLiteral("/z"));
        // Seeing the empty state first proves that the card below arrives through an update, not
        // through the first load.
        QVERIFY(ui->waitVisible(QStringLiteral("emptyText")));
        // Bookmarked elsewhere (the film page) while the screen is open.
        const QString title = bookmark(QStringLiteral("1010"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(shownTitles(), QStringList{title}, 5000);
    }
};

QTEST_MAIN(TestFavoritesScreen)
#include "test_favorites_screen.moc"
