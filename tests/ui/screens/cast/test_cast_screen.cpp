// The person screen offscreen against the demo service.
#include "screen_ui.h"
#include "ui/screens/cast/cast_view_model.h"

#include <QtQml/qqmlextensionplugin.h>

// Drives the person page through its route and, in the data-driven case, compares what the QML
// shows with a CastViewModel loaded separately from the same repository, so names and sections are
// checked against the service and not against literals. The other two cases cover a person with
// sparse data and a route whose id is not a number. The page loads asynchronously, so each case
// waits with a QTRY macro before it reads items directly.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_CastPlugin)

class TestCastScreen : public ScreenTestCase {
    Q_OBJECT

    QStringList texts(const QString &objectName) const
    {
        // Keeps the order in which findAll returns the items; an item without a text property adds
        // an empty string.
        QStringList out;
        for (QQuickItem *item : ui->findAll(objectName))
            out << item->property("text").toString();
        return out;
    }

private slots:
    void sectionsFollowThePersonsFilms_data()
    {
        QTest::addColumn<qint64>("person");
        QTest::addRow("500") << qint64(500);
        QTest::addRow("501") << qint64(501);
        QTest::addRow("503") << qint64(503);
    }
    void sectionsFollowThePersonsFilms()
    {
        QFETCH(qint64, person);
        // What the service says about the person, read without the screen.
        CastViewModel expected(env->repository.get(), person);
        awaitTask(expected.load());
        QVERIFY(expected.hasPerson());
        const auto roles = expected.roles();
        const QStringList order{"Актёр", "Дублёр ролей", "Режиссер", "Сценарист", "Оператор", "Продюсер", "Композитор"};
        QStringList headings;
        // Starting at -1 lets a first heading at index 0 pass. The strict comparison rejects a
        // repeated heading, and also an unknown one, for which indexOf gives -1.
        int last = -1;
        for (const auto &[heading, films] : roles) {
            QVERIFY(!films.isEmpty());
            QVERIFY(order.indexOf(heading) > last);
            last = int(order.indexOf(heading));
            headings << heading;
        }

        env->router->push(QStringLiteral("/p/%1").arg(person));
        QTRY_VERIFY(ui->find(QStringLiteral("topBar")) && ui->find(QStringLiteral("topBar"))->isVisible());
        QTRY_COMPARE(ui->find(QStringLiteral("topBar"))->property("title").toString(), expected.name());
        QCOMPARE(ui->find(QStringLiteral("topBar"))->property("subtitle").toString(), expected.originalName());
        QTRY_COMPARE(texts(QStringLiteral("sectionHeading")), headings);
        // Read without a wait, relying on the matched headings as the sign that the person has
        // arrived. Person 501 divides by 3 (3 × 167) and must show two facts; 500 and 503 leave a
        // remainder of 2 and show three.
        const QStringList facts = texts(QStringLiteral("factText"));
        QVERIFY(facts.first().startsWith(QStringLiteral("Дата рождения: ")));
        QVERIFY(facts.at(1).startsWith(QStringLiteral("Место рождения: ")));
        // The demo service leaves out the height of every third person.
        QCOMPARE(facts.size(), person % 3 == 0 ? 2 : 3);
        // The demo's person 503 has every fact and a description.
        if (person == 503)
            ui->shot(QStringLiteral("cast"));

        // The first film of the first section opens by keyboard.
        QVERIFY(ui->moveTo(Qt::Key_Down, QStringLiteral("AppMovieCard"), 10));
        // Taken before Return, which moves the application to another route and so changes what
        // has the focus.
        const QString title = ui->focused()->property("title").toString();
        QCOMPARE(title, roles.first().second.first().title);
        ui->key(Qt::Key_Return);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        QCOMPARE(env->appViewModel->selectedMovie()->title, title);
    }

    void sparsePersonShowsOnlyWhatIsKnown()
    {
        env->router->push(QStringLiteral("/p/900"));
        QTRY_COMPARE(texts(QStringLiteral("sectionHeading")), QStringList{QStringLiteral("Режиссер")});
        QVERIFY(texts(QStringLiteral("factText")).isEmpty());
        QVERIFY(!ui->find(QStringLiteral("descriptionText"))->isVisible());
        QCOMPARE(ui->find(QStringLiteral("topBar"))->property("subtitle").toString(), QString());
    }

    void personRouteWithoutANumber()
    {
        env->router->push(QStringLiteral("/p/abc"));
        QTRY_VERIFY(ui->find(QStringLiteral("failedText")) && ui->find(QStringLiteral("failedText"))->isVisible());
        QCOMPARE(ui->find(QStringLiteral("failedText"))->property("text").toString(), QStringLiteral("Не удалось загрузить"));
        // No person was loaded, so the title is a fixed word and not a name.
        QCOMPARE(ui->find(QStringLiteral("topBar"))->property("title").toString(), QStringLiteral("Актёр"));
        QVERIFY(ui->findAll(QStringLiteral("castSection")).isEmpty());
    }
};

QTEST_MAIN(TestCastScreen)
#include "test_cast_screen.moc"
