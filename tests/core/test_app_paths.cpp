/*
 * Exercises how the data directory is chosen and how files from two older locations are brought
 * into it, using real folders below one temporary directory. Before each case init() points
 * XDG_DATA_HOME at a folder named after the running test function and clears what AppPaths has
 * remembered. The case then sets LOCALAPPDATA, plants legacy files and only after that calls
 * AppPaths::root(), since that call both picks the folder and does the copying. The settings file
 * has its own migration call and does not depend on root().
 */
#include "core/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestAppPaths : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Recomputed by init() for each case. Its VYX subfolder is the first legacy location, and the
    // data directory itself when LOCALAPPDATA is empty.
    QString m_support; // <roaming>/vyx/vyx-desktop
    QString m_roaming;

private slots:
    // QtTest runs this once, before the first init(), whose expected path already ends in
    // /vyx/vyx-desktop.
    void initTestCase() { AppPaths::applyApplicationIdentity(); }

    void init()
    {
        QVERIFY(m_tmp.isValid());
        // m_tmp lives as long as the test object, so the function name in the path keeps one case
        // from finding legacy files planted by another.
        const QString base = m_tmp.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
        m_roaming = base + QStringLiteral("/roaming");
        // Must precede applicationSupportDirectory(), which resolves below this folder, as the
        // comparison two lines down confirms.
        qputenv("XDG_DATA_HOME", m_roaming.toUtf8());
        m_support = AppPaths::applicationSupportDirectory();
        QCOMPARE(m_support, m_roaming + QStringLiteral("/vyx/vyx-desktop"));
        AppPaths::resetForTests();
    }

    void emptyLocalAppDataUsesSupportDirectoryAndCopiesNothing()
    {
        qputenv("LOCALAPPDATA", "");
        // The second legacy location exists but must not be used: the first
        // one (support/VYX) is the data directory itself.
        writeFile(m_roaming + QStringLiteral("/com.vyx/vyx/VYX/storage105_6"), "legacy");
        const QString root = AppPaths::root();
        QCOMPARE(root, m_support + QStringLiteral("/VYX"));
        QVERIFY(QFileInfo(root).isDir());
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/storage105_6")));
        QCOMPARE(AppPaths::databaseFile(), root + QStringLiteral("/storage105_6"));
        QVERIFY(QFileInfo(AppPaths::webviewUserData()).isDir());
    }

    // The data folder holds the log, the database and the browser's cookies;
    // one left open to others by an earlier version is closed too.
    void dataDirectoryIsForTheUserOnly()
    {
        const QString local = m_tmp.path() + QStringLiteral("/local-private");
        QVERIFY(QDir().mkpath(local + QStringLiteral("/VYX")));
        // Each hex digit is one QFileDevice group: owner, user, group, others. 7 is read, write
        // and execute, 5 is read and execute, so the folder starts out readable by everybody.
        QVERIFY(QFile::setPermissions(local + QStringLiteral("/VYX"), QFileDevice::Permissions(0x7755)));
        qputenv("LOCALAPPDATA", local.toUtf8());
        const QString root = AppPaths::root();
        // The mask drops the owner digit and keeps user, group and others. A leftover group or
        // other bit therefore fails the comparison.
        QCOMPARE(QFile::permissions(root) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    // Copying is decided file by file: the database already exists and is kept, the -wal file is
    // absent and is copied, and -shm has no source, so none appears.
    void legacyCopyNeverOverwrites()
    {
        const QString local = m_tmp.path() + QStringLiteral("/local-") + QString::fromLatin1(QTest::currentTestFunction());
        qputenv("LOCALAPPDATA", local.toUtf8());
        const QString legacy = m_support + QStringLiteral("/VYX");
        writeFile(legacy + QStringLiteral("/storage105_6"), "old-db");
        writeFile(legacy + QStringLiteral("/storage105_6-wal"), "old-wal");
        writeFile(local + QStringLiteral("/VYX/storage105_6"), "current-db");

        const QString root = AppPaths::root();
        QCOMPARE(root, local + QStringLiteral("/VYX"));
        QCOMPARE(readFile(root + QStringLiteral("/storage105_6")), QByteArray("current-db"));
        QCOMPARE(readFile(root + QStringLiteral("/storage105_6-wal")), QByteArray("old-wal"));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/storage105_6-shm")));
        // The legacy files stay where they were.
        QCOMPARE(readFile(legacy + QStringLiteral("/storage105_6")), QByteArray("old-db"));
    }

    void secondLegacyLocationWhenFirstIsAbsent()
    {
        const QString local = m_tmp.path() + QStringLiteral("/local-") + QString::fromLatin1(QTest::currentTestFunction());
        qputenv("LOCALAPPDATA", local.toUtf8());
        // Nothing is created under support/VYX in this case, so the search has to go on to the
        // com.vyx folder.
        writeFile(m_roaming + QStringLiteral("/com.vyx/vyx/VYX/storage105_6-shm"), "shm");
        const QString root = AppPaths::root();
        QCOMPARE(readFile(root + QStringLiteral("/storage105_6-shm")), QByteArray("shm"));
    }

    void failedResolutionIsNotRemembered()
    {
        const QString blocker = m_tmp.path() + QStringLiteral("/blocker-file");
        writeFile(blocker, "x");
        qputenv("LOCALAPPDATA", blocker.toUtf8()); // a file: VYX cannot be created below it
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AppPaths::root());
        const QString local = m_tmp.path() + QStringLiteral("/local-retry");
        // There is no resetForTests() between the two root() calls. The second can succeed only if
        // the exception left no remembered result behind.
        qputenv("LOCALAPPDATA", local.toUtf8());
        QCOMPARE(AppPaths::root(), local + QStringLiteral("/VYX"));
    }

    void settingsFileCopiedOnceFromLegacyLocation()
    {
        const QString name = AppPaths::settingsFileName();
        writeFile(m_roaming + QStringLiteral("/com.vyx/vyx/") + name, R"({"vyx.minYear": 1990})");
        AppPaths::migrateWindowsPreferences(m_support);
        QCOMPARE(readFile(m_support + QLatin1Char('/') + name), QByteArray(R"({"vyx.minYear": 1990})"));

        // The source now says 2000 while the target still holds 1990 from the first call. An
        // existing target wins, so running the migration again cannot undo newer settings.
        writeFile(m_roaming + QStringLiteral("/com.vyx/vyx/") + name, R"({"vyx.minYear": 2000})");
        AppPaths::migrateWindowsPreferences(m_support);
        QCOMPARE(readFile(m_support + QLatin1Char('/') + name), QByteArray(R"({"vyx.minYear": 1990})"));
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "test_app_paths.moc"
