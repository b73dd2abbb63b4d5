// The history screen offscreen: watched films, newest first, and clearing.
#include "screen_ui.h"

#include <QtQml/qqmlextensionplugin.h>

// Films are marked as watched in the repository, the screen is opened on route "/i", and its
// cards, focus and dialog texts are checked while keys are pressed. One test covers the order of
// the cards and both answers to the clear dialog, the other the step from the top bar to the
// playlist.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HistoryPlugin)
// The playlist opens from the history's top bar.
Q_IMPORT_QML_PLUGIN(Vyx_Screens_PlaylistPlugin)

class TestHistoryScreen : public ScreenTestCase {
    Q_OBJECT
public:
    TestHistoryScreen() : ScreenTestCase(false) { }

private:
    // The titles stay in the order findAll() returns them, unsorted, since the order is part of
    // what the test compares.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (QQuickItem *card : ui->findAll(QStringLiteral("AppMovieCard")))
            titles << card->property("title").toString();
        return titles;
    }

private slots:
    void watchedFilmsNewestFirstAndClear()
    {
        QStringList newestFirst;
        // The ids neither rise nor fall steadily, so a list sorted by id would not match by
        // accident.
        for (const char *id : {"1151", "1002", "1210", "1007", "1300", "1044"}) {
            const MovieDto film = env->cacheFilm(QString::fromLatin1(id));
            env->repository->markAsWatched(film.id, std::nullopt);
            newestFirst.prepend(film.title);
            QTest::qWait(5); // distinct viewing times
        }
        QVERIFY(ui->load());
        env->router->push(QStringLiteral("/i"));
        QTRY_COMPARE(shownTitles(), newestFirst);
        ui->shot(QStringLiteral("history"));

        QTRY_COMPARE(ui->focusedName(), QStringLiteral("playlistButton"));
        QVERIFY(ui->moveTo(Qt::Key_Right, QStringLiteral("clearButton"), 3));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("confirmCancel"));
        QVERIFY(ui->findText(QStringLiteral("Вы действительно хотите безвозвратно очистить всю историю?")));
        // Escape has to act as the cancel button: the dialog closes, the focus returns to the
        // button that opened it and the films stay.
        ui->key(Qt::Key_Escape);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("clearButton"));
        QCOMPARE(shownTitles(), newestFirst);

        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("confirmCancel"));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Return);
        // At once, without waiting for the next read of the table.
        QVERIFY(ui->findText(QStringLiteral("История пуста")));
        QVERIFY(shownTitles().isEmpty());
        // Long enough for a later read of the table to arrive; the cleared films must not come
        // back with it.
        QTest::qWait(2500);
        QVERIFY(ui->findText(QStringLiteral("История пуста")));
    }

    void playlistIsOneStepAway()
    {
        QVERIFY(ui->load());
        env->router->push(QStringLiteral("/i"));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("playlistButton"));
        ui->key(Qt::Key_Return);
        QCOMPARE(env->router->location(), QStringLiteral("/d"));
        QVERIFY(ui->waitVisible(QStringLiteral("PlaylistScreen")));
        // The playlist screen has a button of the same name as the history's, so the wait for
        // PlaylistScreen above is what tells the two apart.
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("clearButton"));
    }
};

QTEST_MAIN(TestHistoryScreen)
#include "test_history_screen.moc"
