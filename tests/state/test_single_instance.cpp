// One client per data directory: later starts hand over their arguments.
#include "state/instance/single_instance.h"

#include <QCoreApplication>
#include <QFuture>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QtConcurrent>

class TestSingleInstance : public QObject {
    Q_OBJECT

    static QString uniqueKey() { return SingleInstance::keyFor(QUuid::createUuid().toString()); }

    // A later start runs in another thread: the first instance answers from
    // this thread's event loop while the later one waits.
    static bool startAgain(const QString &key, const QStringList &arguments)
    {
        QFuture<bool> later = QtConcurrent::run([key, arguments] {
            SingleInstance second(key);
            return second.claim(arguments);
        });
        if (!QTest::qWaitFor([&] { return later.isFinished(); }, 15000))
            qFatal("the later start did not end");
        return later.result();
    }

private Q_SLOTS:
    void laterStartsHandOverTheirArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("no arguments") << QStringList{QStringLiteral("vyx")};
        QTest::addRow("arguments with spaces and quotes")
            << QStringList{QStringLiteral("vyx"), QStringLiteral("--open"), QStringLiteral("фильм \"1\"\nи ещё")};
    }
    void laterStartsHandOverTheirArguments()
    {
        QFETCH(QStringList, arguments);
        const QString key = uniqueKey();
        SingleInstance first(key);
        QVERIFY(first.claim({QStringLiteral("vyx")}));
        QVERIFY2(first.errorString().isEmpty(), qPrintable(first.errorString()));
        QSignalSpy activated(&first, &SingleInstance::activated);

        QVERIFY(!startAgain(key, arguments));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toStringList(), arguments);
        QVERIFY(!startAgain(key, arguments));
        QTRY_COMPARE(activated.size(), 2);
    }

    // Once the running client is gone, the next start runs on its own; other
    // data directories never meet.
    void nextStartRunsOnceTheFirstIsGone()
    {
        const QString key = uniqueKey();
        {
            SingleInstance first(key);
            QVERIFY(first.claim({}));
            QVERIFY(startAgain(uniqueKey(), {}));
        }
        QVERIFY(startAgain(key, {}));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
