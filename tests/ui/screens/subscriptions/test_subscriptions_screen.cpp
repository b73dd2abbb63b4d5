// The subscriptions screen offscreen: the account's subscriptions after signing in.
#include "screen_ui.h"

#include <QtQml/qqmlextensionplugin.h>

// Imports the static QML plugins and runs the subscriptions screen in the real shell: empty at
// first, it fills while open as films are subscribed to, and Return opens the focused card's film.
// The entries go straight into the local repository, without a sign-in.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_SubscriptionsPlugin)

class TestSubscriptionsScreen : public ScreenTestCase {
    Q_OBJECT

    QStringList shownTitles() const
    {
        QStringList titles;
        for (QQuickItem *card : ui->findAll(QStringLiteral("AppMovieCard")))
            titles << card->property("title").toString();
        // Both title lists are sorted, so the order of the cards is not tested.
        titles.sort();
        return titles;
    }

private slots:
    void subscriptionsShowAndOpen()
    {
        env->router->push(QStringLiteral("/g"));
        QVERIFY(ui->waitVisible(QStringLiteral("emptyText")));
        QVERIFY(ui->findText(QStringLiteral("Нет подписок")));

        QStringList titles;
        for (const char *id : {"1151", "1153", "1221", "1302", "1017"}) {
            const MovieDto film = env->cacheFilm(QString::fromLatin1(id));
            env->repository->insertNotification(NotificationDto{film.id, film.title, film.genres, film.rating, film.poster});
            titles << film.title;
        }
        titles.sort();
        // The screen was open before the inserts, so the cards must appear without reopening it.
        QTRY_COMPARE_WITH_TIMEOUT(shownTitles(), titles, 5000);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("AppMovieCard"));
        ui->shot(QStringLiteral("subscriptions"));
        // Read before Return, because opening the film takes the focus away from the card.
        const QString title = ui->focused()->property("title").toString();
        ui->key(Qt::Key_Return);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        QCOMPARE(env->appViewModel->selectedMovie()->title, title);
    }
};

QTEST_MAIN(TestSubscriptionsScreen)
#include "test_subscriptions_screen.moc"
