// Runs the real client process: start-up order, the data directory it
// creates, and how failures that stop start-up are reported.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot it is
// named after. Every test starts the built binary with its own temporary directory, so runs share
// no settings, log or lock. The client is a separate process, seen here only through its state,
// its output and its files.
class TestStartup : public QObject {
    Q_OBJECT

    QString clientPath() const { return QStringLiteral(VYX_BINARY_DIR "/src/app/vyx"); }

    // Copies the inherited environment so that the child keeps what it needs to run, then moves
    // its data paths below dir. The copy is returned by value, so a test can add variables of its
    // own without touching other tests.
    QProcessEnvironment environment(const QTemporaryDir &dir) const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        env.insert(QStringLiteral("HOME"), dir.path());
        // The offscreen platform plugin lets the client create its windows on a machine without a
        // display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VYX_SECRET_STORE"), QStringLiteral("memory"));
        return env;
    }

private slots:
    void firstRunCreatesDataDirectoryAndKeepsRunning()
    {
        // dir is declared before the process and therefore destroyed after it. If a check fails
        // and returns early, the QProcess destructor ends the client first, and only then are its
        // files removed.
        QTemporaryDir dir;
        QProcess p;
        p.setProcessEnvironment(environment(dir));
        p.start(clientPath(), {});
        QVERIFY(p.waitForStarted());
        const QString data = dir.filePath(QStringLiteral("local/VYX"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(data + QStringLiteral("/webview")).isDir(), 60000);
        // Give the window time to load; a start-up failure would end the process.
        QVERIFY(!p.waitForFinished(3000));
        // waitForFinished() returns false for a timeout but also for a process that had already
        // ended, so the state is needed to prove that the client is still alive.
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("share/vyx/vyx-desktop/vyx_settings.json"))));
        p.kill();
        p.waitForFinished();
    }

    // Started by the update helper: the start is confirmed once the window is
    // up, and a restored previous version says that the update was rolled back.
    void confirmsItsStartToTheUpdateHelper()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("update_start.marker"));
        auto env = environment(dir);
        env.insert(QStringLiteral("VYX_UPDATE_START_MARKER"), marker);
        env.insert(QStringLiteral("VYX_UPDATE_RESTORED"), QStringLiteral("1"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(clientPath(), {});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).isFile(), 60000);
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The marker holds the client's process id as decimal text, and trimmed() permits a line
        // end. Empty or non-numeric text converts to 0, which cannot equal the id of the running
        // child.
        QCOMPARE(f.readAll().trimmed().toLongLong(), p.processId());
        QVERIFY(p.state() == QProcess::Running);
        p.kill();
        p.waitForFinished();
        // kill() gives the client no chance to flush, so the line looked for must already have
        // reached the file while it was running.
        QFile log(dir.filePath(QStringLiteral("local/VYX/vyx.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString out = QString::fromUtf8(log.readAll());
        QVERIFY2(out.contains(QStringLiteral("Обновление не запустилось — возвращена версия")), qPrintable(out));
    }

    void badConfigurationStopsStartUp_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::addRow("not json") << QByteArray("{ nope") << QStringLiteral("not valid JSON");
        QTest::addRow("field missing") << QByteArray("{}") << QStringLiteral("\"catalogueHost\" is missing");
        // A default-constructed QByteArray is null, not just empty, and the test reads that as
        // "create no file".
        QTest::addRow("file missing") << QByteArray() << QStringLiteral("broken.json: file not found");
    }

    void badConfigurationStopsStartUp()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("broken.json"));
        // Only the null row skips this block; QByteArray("") would be written out as an existing
        // empty file.
        if (!content.isNull()) {
            QFile f(config);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        auto env = environment(dir);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(clientPath(), {QStringLiteral("--config"), config});
        QVERIFY(p.waitForStarted());
        QString err;
        // Each read drains the pipe, so the pieces are gathered in err across the polls. A message
        // arriving as "broken.json: file" and then " not found" is still matched.
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(p.readAllStandardError())).contains(expected), 60000);
        QVERIFY2(err.contains(config), qPrintable(err));
        // The reason stays on screen in its window until the user closes it.
        QVERIFY(!p.waitForFinished(1000));
        p.kill();
        p.waitForFinished();
    }

    // A database the client cannot use stops start-up with a window that names
    // the cause, told apart from a lock held by another process; a damaged
    // file stays where it is until the user chooses an empty database.
    void refusedDatabaseIsExplained_data()
    {
        QTest::addColumn<QByteArray>("content"); // of storage105_6; "lock": held by another process
        QTest::addColumn<QString>("reason");
        // The literal gives 15 characters without its terminator, so the next append adds the NUL
        // that completes SQLite's 16-byte signature. With 4080 filler bytes the file is 4096 bytes
        // long: it begins like a database, but its page size field reads 0x5A5A, which is not a
        // power of two.
        QByteArray header("SQLite format 3");
        header.append('\0');
        header.append(QByteArray(4080, '\x5a'));
        QTest::addRow("random bytes") << QByteArray(8192, '\x7f') << QStringLiteral("База данных повреждена");
        QTest::addRow("bad header") << header << QStringLiteral("База данных повреждена");
        // "lock" is a marker for the test and is never written to the database file.
        QTest::addRow("held by another process") << QByteArray("lock") << QStringLiteral("занята другим процессом VYX");
    }

    void refusedDatabaseIsExplained()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("local/VYX"));
        QVERIFY(QDir().mkpath(data));
        const QString database = data + QStringLiteral("/storage105_6");
        // Constructing the QLockFile takes no lock; tryLock() does, in the lock row only. The test
        // process then plays the other process and holds the lock until this function returns.
        QLockFile other(database + QStringLiteral(".lock"));
        if (content == "lock") {
            QVERIFY(other.tryLock(0));
        } else {
            QFile f(database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QProcess p;
        p.setProcessEnvironment(environment(dir));
        p.start(clientPath(), {});
        QVERIFY(p.waitForStarted());
        const QString log = data + QStringLiteral("/vyx.log");
        // Reopens the log at each call to see lines added since the last one. While the file does
        // not exist yet the result is empty, so the polling below goes on instead of failing.
        auto logText = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("VYX start-up refused: ")), 60000);
        QVERIFY2(logText().contains(reason), qPrintable(logText()));
        QVERIFY(!p.waitForFinished(1000));
        p.kill();
        p.waitForFinished();
        // Comparing the bytes also catches a file that was repaired or rewritten in place. The
        // lock row wrote no database, so it has nothing to compare.
        if (content != "lock") {
            QFile f(database);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    // Options the client answers before it opens a window.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The version and build number are spelled out in this row and the next, so both must
        // change along with the client's version.
        QTest::addRow("version") << QStringList{"--version"} << 0 << QStringLiteral("VYX 2.5.3 (build 20503)\n") << QString();
        QTest::addRow("short version") << QStringList{"-v"} << 0 << QStringLiteral("VYX 2.5.3 (build 20503)\n") << QString();
        QTest::addRow("help") << QStringList{"--help"} << 0 << QStringLiteral("--config FILE") << QString();
        QTest::addRow("config without file")
            << QStringList{"--config"} << 2 << QString() << QStringLiteral("--config needs a file name");
    }

    // These runs must end by themselves, unlike the other tests, which kill the client. An empty
    // expected text is contained in any output, so a row checks only the stream it gives a text
    // for.
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QProcess p;
        p.setProcessEnvironment(environment(dir));
        p.start(clientPath(), args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), exitCode);
        const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        // contains() would accept extra output around the version, so this row also compares the
        // whole of standard output.
        if (args.first() == QLatin1String("--version"))
            QCOMPARE(stdOut, out);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
