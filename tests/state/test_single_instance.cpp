// One client per data directory: later starts hand over their arguments.
#include "state/instance/single_instance.h"

#include <QCoreApplication>
#include <QFuture>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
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

    // A first client busy for a moment (its event loop blocked) still gets
    // the later start; one busy for longer than a later start waits keeps
    // its socket, so the start after that reaches it again.
    void busyFirstInstanceKeepsItsPlace_data()
    {
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<bool>("handedOver");
        QTest::addRow("busy for three seconds") << 3000 << true;
        QTest::addRow("busy for longer than a start waits") << 1500 << false;
    }
    void busyFirstInstanceKeepsItsPlace()
    {
        QFETCH(int, busyMs);
        QFETCH(bool, handedOver);
        const int saved = SingleInstance::answerMs;
        SingleInstance::answerMs = handedOver ? 10000 : 1000;
        const QString key = uniqueKey();
        SingleInstance first(key);
        QVERIFY(first.claim({QStringLiteral("vyx")}));
        QSignalSpy activated(&first, &SingleInstance::activated);

        struct Outcome {
            bool first;
            bool busy;
        };
        QFuture<Outcome> later = QtConcurrent::run([key] {
            SingleInstance second(key);
            const bool isFirst = second.claim({QStringLiteral("vyx"), QStringLiteral("again")});
            return Outcome{isFirst, second.busy()};
        });
        QThread::msleep(busyMs); // the first client's event loop is stuck
        QVERIFY(QTest::qWaitFor([&] { return later.isFinished(); }, 15000));
        SingleInstance::answerMs = saved;
        QVERIFY(!later.result().first);
        QCOMPARE(later.result().busy, !handedOver);
        if (handedOver)
            QTRY_COMPARE(activated.size(), 1);

        // Whatever happened, the next start hands over again.
        activated.clear();
        QVERIFY(!startAgain(key, {QStringLiteral("vyx"), QStringLiteral("third")}));
        QTRY_VERIFY(!activated.isEmpty());
        QCOMPARE(activated.last().first().toStringList(), (QStringList{QStringLiteral("vyx"), QStringLiteral("third")}));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
