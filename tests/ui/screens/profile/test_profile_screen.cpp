// The profile screen offscreen against the demo service, by keyboard only.
#include "screen_ui.h"
#include "ui/screens/profile/profile_view_model.h"

#include <QtQml/qqmlextensionplugin.h>

// Walks through the profile page with key presses: signing in and out, the server, request and
// registration dialogs, and the settings fields. Each test pushes the profile route or reaches it
// through the drawer, then finds items by object name and follows where the focus goes. What the
// page shows is checked against what lies behind it: the stored settings, the app view model's
// account and the router's location. Data that the page needs at opening, such as the player
// configuration or an account, is loaded and awaited before the route is pushed.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_ProfilePlugin)
// The walk starts on the home screen, whose splash the sign-in waits for.
Q_IMPORT_QML_PLUGIN(Vyx_Screens_HomePlugin)

class TestProfileScreen : public ScreenTestCase {
    Q_OBJECT

    ProfileViewModel *viewModel() const
    {
        // Reads the controller from the page's QML property. The result is null when the page is
        // not in the scene or the property holds another type, so call it only while the profile
        // page is open.
        QQuickItem *screen = ui->find(QStringLiteral("ProfileScreen"));
        return screen ? qobject_cast<ProfileViewModel *>(screen->property("viewModel").value<QObject *>()) : nullptr;
    }

    // The number of category tabs the home screen shows.
    int homeTabs() const
    {
        // The tabs are read through the generic property system, so the home screen's own
        // controller type is not needed here. -1 means there is no home screen or it has no
        // controller.
        QQuickItem *home = ui->find(QStringLiteral("HomeScreen"));
        QObject *vm = home ? home->property("viewModel").value<QObject *>() : nullptr;
        return vm ? int(vm->property("tabTitles").toStringList().size()) : -1;
    }

private slots:
    void signInWithTheDemoKeyFromTheDrawer()
    {
        // The home screen's splash ends, then the drawer opens from the menu button.
        QTRY_VERIFY_WITH_TIMEOUT(env->appViewModel->splashShown(), 5000);
        // Later checks compare with this count, plus one or unchanged, and so don't depend on how
        // many categories the service offers.
        const int tabsBefore = homeTabs();
        ui->key(Qt::Key_Down);
        QVERIFY(ui->moveTo(Qt::Key_Left, QStringLiteral("menuButton")));
        ui->key(Qt::Key_Return);
        // The drawer opens with its first entry focused; the second one leads to the profile page.
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("drawerItem0"));
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("drawerItem1")));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(env->router->location(), QStringLiteral("/s"));
        QVERIFY(ui->waitVisible(QStringLiteral("signedOutBlock")));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("loginButton"));
        ui->shot(QStringLiteral("profile"));
        // The premium logo is not shown yet.
        QVERIFY(!env->appViewModel->isPremiumUser());

        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("dialogField"));
        ui->type(QString::fromLatin1(ScreenTestEnv::kPremiumKey));
        // Return inside the field submits the key, without a move to the confirming button.
        ui->key(Qt::Key_Return);

        QVERIFY(ui->waitVisible(QStringLiteral("signedInBlock")));
        // The signed-out block stays in the scene after signing in and is only hidden, so it is
        // still found and its visibility is what gets tested.
        QVERIFY(!ui->find(QStringLiteral("signedOutBlock"))->isVisible());
        QCOMPARE(ui->find(QStringLiteral("userName"))->property("text").toString(), QStringLiteral("Демо Премиум"));
        // Just the last four characters are compared, as the page masks the rest of the key.
        QVERIFY(ui->find(QStringLiteral("userKey"))->property("text").toString().endsWith(QLatin1String("y9a1")));
        QVERIFY(env->appViewModel->isPremiumUser());
        QCOMPARE(env->prefs->userKey(), std::optional<QString>(ScreenTestEnv::kPremiumKey));
        // The cards come from a list loaded for the account, so they may show up after the account
        // block does.
        QTRY_VERIFY(!ui->findAll(QStringLiteral("requestCard")).isEmpty());
        // Focus stayed on the page.
        QTRY_VERIFY(ui->focused() && ui->focused()->isVisible());
        ui->shot(QStringLiteral("profile-signed-in"));

        // Back home, the premium account sees the adult category.
        ui->key(Qt::Key_Escape);
        QTRY_COMPARE(env->router->location(), QStringLiteral("/x"));
        QTRY_COMPARE(homeTabs(), tabsBefore + 1);

        // Signing out with the top bar's button.
        env->router->push(QStringLiteral("/s"));
        // Coming back to the page shows the account at once from the state that was kept, with no
        // second sign-in.
        QVERIFY(ui->waitVisible(QStringLiteral("signedInBlock")));
        QTRY_VERIFY(ui->focused() && ui->focused()->isVisible());
        // The sign-out button sits above the settings' switches, at the right.
        QVERIFY(ui->moveTo(Qt::Key_Up, QStringLiteral("logoutButton"), 30));
        ui->key(Qt::Key_Return);
        QVERIFY(ui->waitVisible(QStringLiteral("signedOutBlock")));
        // The stored key and the loaded account are two separate things, and signing out has to
        // drop both.
        QVERIFY(!env->prefs->userKey());
        QVERIFY(!env->appViewModel->user());
        QTRY_VERIFY(ui->focused() && ui->focused()->isVisible());
        ui->key(Qt::Key_Escape);
        // The extra tab must go again, so the home screen has to follow the account in both
        // directions.
        QTRY_COMPARE(homeTabs(), tabsBefore);
    }

    void freeAccountKeepsTheAdultCategoryHidden()
    {
        QTRY_VERIFY_WITH_TIMEOUT(env->appViewModel->splashShown(), 5000);
        const int tabsBefore = homeTabs();
        env->router->push(QStringLiteral("/s"));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("loginButton"));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("dialogField"));
        ui->type(QString::fromLatin1(ScreenTestEnv::kFreeKey));
        ui->key(Qt::Key_Return);
        QVERIFY(ui->waitVisible(QStringLiteral("signedInBlock")));
        // Being signed in is not enough: the premium flag decides about the additional category,
        // and here it stays false.
        QVERIFY(!env->appViewModel->isPremiumUser());
        ui->key(Qt::Key_Escape);
        QTRY_COMPARE(env->router->location(), QStringLiteral("/x"));
        QCOMPARE(homeTabs(), tabsBefore);
    }

    void blankKeyShowsTheMessage()
    {
        env->router->push(QStringLiteral("/s"));
        QVERIFY(ui->waitVisible(QStringLiteral("loginButton")));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("loginButton"));
        // Space has to press the button just as Return does in the other tests.
        ui->key(Qt::Key_Space);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("dialogField"));
        // Three spaces make the field non-empty, so the key must be judged by its trimmed text,
        // not by its length.
        ui->type(QStringLiteral("   "));
        // The buttons lie under the field, "Готово" right of "Отмена".
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("dialogCancel"), 3));
        QVERIFY(ui->moveTo(Qt::Key_Right, QStringLiteral("dialogOk"), 2));
        ui->key(Qt::Key_Return);
        QTRY_VERIFY(ui->findText(QStringLiteral("Вы ввели некорректный токен")));
        auto *host = ui->find(QStringLiteral("shell"))->property("dialogHost").value<QQuickItem *>();
        // Polled until the count settles: exactly one dialog is open after the refusal, not a
        // stack of them.
        QTRY_COMPARE(host->property("openDialogs").toInt(), 1);
        QVERIFY(!env->prefs->userKey());
    }

    void serverDialogChoosesByKeyboard()
    {
        // The server names come from the player configuration. Without it the list would be empty
        // and the button would have no real name to show, so it is awaited before the page opens.
        awaitTask(env->appViewModel->loadPlayerInfo());
        env->router->push(QStringLiteral("/s"));
        QVERIFY(ui->waitVisible(QStringLiteral("serverButton")));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("loginButton"));
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("serverButton")));
        // Nothing has been chosen yet, so the button shows the first server of the list.
        QCOMPARE(ui->focused()->property("label").toString(), QStringLiteral("Москва"));
        ui->key(Qt::Key_Return);
        QTRY_VERIFY(ui->find(QStringLiteral("serverList")));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("AppWideButton"));
        ui->shot(QStringLiteral("profile-tv-server"));
        // One step down goes from the first entry to the second, the server stored under id 29.
        ui->key(Qt::Key_Down);
        ui->key(Qt::Key_Return);
        // Choosing closes the list and returns the focus to the button that opened it, whose label
        // must already show the new name.
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("serverButton"));
        QCOMPARE(env->prefs->preferredTvServerId(), 29);
        QCOMPARE(ui->focused()->property("label").toString(), QStringLiteral("Амстердам"));
    }

    void requestAndRegistrationDialogsByKeyboard()
    {
        // Skips the key dialog: the key is stored and the account loaded directly, so the page
        // opens signed in.
        env->prefs->setUserKey(QString::fromLatin1(ScreenTestEnv::kPremiumKey));
        awaitTask(env->appViewModel->loadUser(QString::fromLatin1(ScreenTestEnv::kPremiumKey)));
        env->router->push(QStringLiteral("/s"));
        QVERIFY(ui->waitVisible(QStringLiteral("signedInBlock")));
        QTRY_VERIFY(!ui->findAll(QStringLiteral("requestCard")).isEmpty());
        // The account already has requests of its own, so the new card is counted relative to
        // these.
        const qsizetype before = ui->findAll(QStringLiteral("requestCard")).size();

        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("addRequestButton"), 30));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("dialogArea"));
        ui->type(QStringLiteral("Добавьте сериал"));
        // Tab leaves the several-line field for the confirming button.
        ui->key(Qt::Key_Tab);
        // Compared without waiting, because Tab has to move the focus while the key press is being
        // handled.
        QCOMPARE(ui->focusedName(), QStringLiteral("dialogOk"));
        ui->key(Qt::Key_Return);
        QTRY_VERIFY(ui->findText(QStringLiteral("Запрос отправлен, обновите экран")));
        // The new card has to appear while the page stays open, although the notice speaks of
        // refreshing the screen.
        QTRY_COMPARE(ui->findAll(QStringLiteral("requestCard")).size(), before + 1);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("addRequestButton"));

        // Signing out and registering, still by keyboard.
        QVERIFY(ui->moveTo(Qt::Key_Up, QStringLiteral("logoutButton"), 40));
        ui->key(Qt::Key_Return);
        QVERIFY(ui->waitVisible(QStringLiteral("signedOutBlock")));
        QTRY_VERIFY(ui->focused() && ui->focused()->isVisible());
        QVERIFY(ui->moveTo(Qt::Key_Up, QStringLiteral("loginButton"), 20));
        QVERIFY(ui->moveTo(Qt::Key_Right, QStringLiteral("registerButton"), 2));
        QList<QUrl> opened;
        // Installed before the link button is pressed, so the address is recorded and no browser
        // starts. Returning true reports that the link was opened.
        viewModel()->setUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("openLinkButton"));
        ui->key(Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toString().contains(QLatin1String("/register?code=")));
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("registrationOk"), 3));
        ui->key(Qt::Key_Return);
        // Closing the dialog gives the focus back to the button that opened it.
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("registerButton"));
    }

    void settingsFieldsByKeyboard()
    {
        env->router->push(QStringLiteral("/s"));
        QVERIFY(ui->waitVisible(QStringLiteral("minYearField")));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("loginButton"));
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("hideNsfwSwitch")));
        ui->key(Qt::Key_Space);
        QVERIFY(env->prefs->hideNSFW());
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("minYearField")));
        // The field drops the letter as it is typed: "1", "9", then "a" refused, then "9" leaves
        // "199". The view model would turn text with a letter in it into "no year", so this filter
        // belongs to the field.
        ui->type(QStringLiteral("19a9"));
        QCOMPARE(ui->focused()->property("text").toString(), QStringLiteral("199"));
        // The setting follows each keystroke, so an unfinished year is stored too.
        QCOMPARE(env->prefs->minYear(), 199);
        ui->key(Qt::Key_Backspace);
        ui->key(Qt::Key_Backspace);
        ui->key(Qt::Key_Backspace);
        // Three Backspaces remove the three digits. An empty field is stored as -1, meaning no
        // limit was entered.
        QCOMPARE(env->prefs->minYear(), -1);
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("minRatingField")));
        ui->type(QStringLiteral("7,5"));
        // A comma works as the decimal separator.
        QCOMPARE(env->prefs->minRating(), 7.5);

        // The switch the film page's torrent warning sends the user to.
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("torrentClientSwitch")));
        // Off until the user turns it on, so the Space below has a change to make.
        QVERIFY(!env->prefs->torrentMainSwitchEnabled());
        ui->key(Qt::Key_Space);
        QVERIFY(env->prefs->torrentMainSwitchEnabled());
        ui->shot(QStringLiteral("profile-torrent-switch"));
    }

    // Secrets kept in memory only (as here): the page says the key will not
    // outlive the run, under the account block.
    void keyNotKeptNotice()
    {
        env->router->push(QStringLiteral("/s"));
        QVERIFY(ui->waitVisible(QStringLiteral("keyNotKeptNotice")));
        // The notice is looked up as an item because its position is tested as well as its text.
        QQuickItem *notice = ui->find(QStringLiteral("keyNotKeptNotice"));
        QCOMPARE(notice->property("text").toString(),
                 QStringLiteral("Ключ не сохранится после закрытия: в системе нет хранилища паролей"));
        QQuickItem *account = ui->find(QStringLiteral("signedOutBlock"));
        // The layout places it on its next polish.
        QTRY_VERIFY(notice->mapToScene(QPointF(0, 0)).y() >= account->mapToScene(QPointF(0, account->height())).y());
        ui->shot(QStringLiteral("profile-key-notice"));
    }
};

// Supplies main() for this test class; the .moc include that follows holds the meta-object code Qt
// needs to find the slots.
QTEST_MAIN(TestProfileScreen)
#include "test_profile_screen.moc"
