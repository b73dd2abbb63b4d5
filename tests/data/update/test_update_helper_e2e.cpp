// The whole update on Linux: the application installs a package and exits,
// the helper swaps the runtime folder and starts the new program.
#include "data/update/update_platform.h"
#include "data/update/vyx_package_builder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders and replaces an existing file. A failed open marks the test as failed
// and returns from this helper alone. Permissions are set explicitly, so a file written without
// executable cannot be started, which failedStartRollsBack() relies on.
void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
}

// A file that cannot be opened reads as empty, so polling checks can call this before the file
// exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// A program that records which version of it was started, and where, and
/// confirms its start as the client does once its window is shown; a
/// restored one also records that it was told so.
QByteArray program(const QByteArray &version)
{
    // The script writes its version and working directory, for example "new" followed by the
    // runtime path, so the marker also proves that the program was started inside the runtime
    // folder. The variables arrive through the inherited environment; where one is unset, its line
    // does nothing.
    return "#!/bin/sh\necho \"" + version
        + " $(pwd)\" > \"$VYX_E2E_MARKER\"\n"
          "[ -n \"$VYX_UPDATE_RESTORED\" ] && echo restored > \"$VYX_E2E_MARKER.restored\"\n"
          "[ -n \"$VYX_UPDATE_START_MARKER\" ] && echo $$ > \"$VYX_UPDATE_START_MARKER\"\n"
          "exit 0\n";
}

/// New versions that never get as far as their window.
QByteArray failingProgram(const QByteArray &how)
{
    // exec turns the shell into sleep under the same process id, so the recorded id is that of the
    // process that hangs. Neither script writes the marker itself, so a marker that appears must
    // come from the old program.
    return how == "hangs" ? QByteArray("#!/bin/sh\necho $$ > \"$VYX_E2E_MARKER.pid\"\nexec sleep 60\n")
                          : QByteArray("#!/bin/sh\nexit 3\n");
}

} // namespace

// Each test works in its own base folder, which child processes find through the environment set
// in init(). The helper and the programs it starts outlive the calls that launch them, so their
// effects are polled for with a time limit.
class TestUpdateHelperE2e : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_base;
    QString m_marker;

    QString runtime() const { return m_base + QStringLiteral("/runtime"); }
    QString staging() const { return m_base + QStringLiteral("/runtime_staging"); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        // Gives each test and row its own folder and marker, so a late process from an earlier one
        // cannot satisfy a later check. The row "never confirms its start" ends in
        // "-never_confirms_its_start"; a test without rows ends in a bare dash.
        const QString test = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
            + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString local = m_tmp.filePath(QStringLiteral("local-") + test);
        // Set for this process and so inherited by its children. The base folder is the VYX folder
        // below it.
        qputenv("LOCALAPPDATA", local.toUtf8());
        m_base = local + QStringLiteral("/VYX");
        m_marker = m_tmp.filePath(QStringLiteral("marker-") + test);
        qputenv("VYX_E2E_MARKER", m_marker.toUtf8());
        writeFile(runtime() + QStringLiteral("/vyx"), program("old"), true);
        // Tells the runtimes apart: present means the old folder is in place, absent means it was
        // replaced as a whole.
        writeFile(runtime() + QStringLiteral("/only-in-old.txt"), "old");
    }

    void installSwapsAndStartsTheNewProgram()
    {
        QTemporaryDir pkgDir;
        writeFile(pkgDir.filePath(QStringLiteral("vyx")), program("new"), true);
        writeFile(pkgDir.filePath(QStringLiteral("lib/data.txt")), "new data");
        // The package carries the helper along with the program.
        QVERIFY(QFile::copy(QStringLiteral(VYX_HELPER_PROGRAM), pkgDir.filePath(UpdatePlatform::helperFileName())));
        writeFile(m_tmp.filePath(QStringLiteral("stub.exe")), "MZ stub");
        const QString package = m_tmp.filePath(QStringLiteral("DAVEZ-Setup.exe"));
        VyxPackageBuilder::buildVyxPackage(m_tmp.filePath(QStringLiteral("stub.exe")), pkgDir.path(),
                                           QStringLiteral("2.5.4 (20504)"), package);

        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(VYX_E2E_APP), {package});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitCode(), 0);

        // The application has already exited here, and the swap goes on in the helper, so the
        // marker appears some time later.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 30000);
        // The shell creates the marker before echo fills it, so the content is polled as well. The
        // canonical path resolves links in the temporary folder's path.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), "new " + QFileInfo(runtime()).canonicalFilePath().toUtf8() + "\n", 5000);
        QCOMPARE(readFile(runtime() + QStringLiteral("/lib/data.txt")), QByteArray("new data"));
        QCOMPARE(readFile(runtime() + QStringLiteral("/.vyx_pkg_stamp")), QByteArray("2.5.4 (20504)"));
        // The folder is swapped, not merged: a file missing from the package does not survive.
        QVERIFY(!QFile::exists(runtime() + QStringLiteral("/only-in-old.txt")));
        // The helper logs this after starting the new program, so it may come later than the
        // marker.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(m_base + QStringLiteral("/update.log")).contains("VYXApplyUpdate: done"), 5000);
        QVERIFY(!QFile::exists(staging()));
        QVERIFY(!QFile::exists(m_base + QStringLiteral("/runtime_old")));
        QVERIFY(!QFile::exists(m_marker + QStringLiteral(".restored")));
        const QByteArray log = readFile(m_base + QStringLiteral("/update.log"));
        QVERIFY(log.contains("] VYXApplyUpdate: the new version started\n"));
        QVERIFY(log.contains("] installAndRelaunch begin\n"));
        QVERIFY(log.contains("] VYXApplyUpdate: application ended\n"));
        // The runtime may be replaced only once the application has ended. If "runtime replaced"
        // were missing, its index would be -1 and the check would fail too.
        QVERIFY(log.indexOf("application ended") < log.indexOf("runtime replaced"));
    }

    // The new program cannot start: the old runtime comes back and runs.
    void failedStartRollsBack()
    {
        // Written without the execute permission, so starting it fails at once.
        writeFile(staging() + QStringLiteral("/vyx"), program("new"), false);
        const QString helper = m_base + QLatin1Char('/') + UpdatePlatform::helperFileName();
        QVERIFY(QFile::copy(QStringLiteral(VYX_HELPER_PROGRAM), helper));
        // The staging folder comes first, then the runtime. Exit code 1 reports a rolled-back
        // update, while a refusal gives 2.
        QCOMPARE(QProcess::execute(helper, {staging(), runtime()}), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker).left(4), QByteArray("old "), 5000);
        QCOMPARE(readFile(runtime() + QStringLiteral("/only-in-old.txt")), QByteArray("old"));
        // The rejected version ends up in staging again rather than being lost.
        QVERIFY(readFile(staging() + QStringLiteral("/vyx")).startsWith("#!/bin/sh"));
        QVERIFY(readFile(m_base + QStringLiteral("/update.log")).contains("old runtime restored"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker + QStringLiteral(".restored")), 5000);
    }

    // The new version starts but ends, or hangs, before its window is shown:
    // the previous installation comes back and is started, told of the roll-back.
    void newVersionThatDoesNotComeUpIsRolledBack_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QByteArray>("logLine");
        QTest::addRow("exits with a failure") << QByteArray("exits") << QByteArray("ended before its window was shown");
        QTest::addRow("never confirms its start") << QByteArray("hangs") << QByteArray("did not confirm its start in time");
    }

    void newVersionThatDoesNotComeUpIsRolledBack()
    {
        QFETCH(QByteArray, how);
        QFETCH(QByteArray, logLine);
        // Shortens the helper's wait for the start confirmation, which the hanging row has to sit
        // through in full. The guard removes the variable again, since it would otherwise stay set
        // for the tests that follow.
        qputenv("VYX_UPDATE_START_TIMEOUT_MS", "1500");
        const auto restore = qScopeGuard([] { qunsetenv("VYX_UPDATE_START_TIMEOUT_MS"); });
        writeFile(staging() + QStringLiteral("/vyx"), failingProgram(how), true);
        // Would remain in the runtime folder if the roll-back merged the two versions instead of
        // swapping them.
        writeFile(staging() + QStringLiteral("/only-in-new.txt"), "new");
        const QString helper = m_base + QLatin1Char('/') + UpdatePlatform::helperFileName();
        QVERIFY(QFile::copy(QStringLiteral(VYX_HELPER_PROGRAM), helper));
        QCOMPARE(QProcess::execute(helper, {staging(), runtime()}), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), "old " + QFileInfo(runtime()).canonicalFilePath().toUtf8() + "\n", 5000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker + QStringLiteral(".restored")), QByteArray("restored\n"), 5000);
        QCOMPARE(readFile(runtime() + QStringLiteral("/only-in-old.txt")), QByteArray("old"));
        QVERIFY(!QFile::exists(runtime() + QStringLiteral("/only-in-new.txt")));
        QVERIFY(!QFile::exists(m_base + QStringLiteral("/runtime_old")));
        const QByteArray log = readFile(m_base + QStringLiteral("/update.log"));
        QVERIFY2(log.contains(logLine), log.constData());
        QVERIFY(log.contains("old runtime restored"));
        // "done" is reserved for a successful update.
        QVERIFY(!log.contains("VYXApplyUpdate: done"));
        // The hanging one was stopped, not left running beside the restored one.
        if (how == "hangs") {
            const QByteArray pid = readFile(m_marker + QStringLiteral(".pid")).trimmed();
            QVERIFY(!pid.isEmpty());
            // Ended: gone, or a zombie nobody has reaped yet.
            const auto ended = [&] {
                const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
                // The line reads "123 (sleep) Z ...". The name in parentheses may itself contain
                // spaces or brackets, so the last ")" is the reliable anchor: here it is at 10 and
                // the state letter at 12. An empty read means the process is gone.
                const qsizetype close = stat.lastIndexOf(')');
                return stat.isEmpty() || (close > 0 && stat.mid(close + 2, 1) == "Z");
            };
            QTRY_VERIFY_WITH_TIMEOUT(ended(), 5000);
        }
    }

    // Folders other than the base folder's own are never touched.
    void foldersOutsideTheBaseAreRefused_data()
    {
        // The paths are written as "base:" or "outside:" plus a name, because the rows are built
        // before init() sets m_base for them.
        QTest::addColumn<QString>("stagingArg");
        QTest::addColumn<QString>("runtimeArg");
        QTest::addRow("runtime elsewhere") << "base:runtime_staging"
                                           << "outside:runtime";
        QTest::addRow("staging elsewhere") << "outside:runtime_staging"
                                           << "base:runtime";
        // Lying inside the base folder is not enough; the folder's name has to match as well.
        QTest::addRow("other name in base") << "base:runtime_staging"
                                            << "base:other";
        // Starts with the base folder's path but leaves it through "..", so comparing prefixes
        // alone would accept it.
        QTest::addRow("dot-dot escape") << "base:runtime_staging"
                                        << "base:../outside/runtime";
    }

    void foldersOutsideTheBaseAreRefused()
    {
        QFETCH(QString, stagingArg);
        QFETCH(QString, runtimeArg);
        // Shared by the rows, unlike the base folder, and filled again for each.
        const QString outside = m_tmp.filePath(QStringLiteral("outside"));
        writeFile(outside + QStringLiteral("/runtime/keep.txt"), "keep");
        writeFile(outside + QStringLiteral("/runtime_staging/vyx"), program("x"), true);
        writeFile(m_base + QStringLiteral("/other/keep.txt"), "keep");
        writeFile(staging() + QStringLiteral("/vyx"), program("new"), true);
        // Turns "base:other" into the base folder plus "/other". The other prefix yields the
        // outside folder, rebuilt from its parent.
        auto resolve = [&](const QString &arg) {
            const QString rest = arg.section(QLatin1Char(':'), 1);
            return (arg.startsWith(QLatin1String("base:"))
                        ? m_base
                        : outside.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/outside"))
                + QLatin1Char('/') + rest;
        };
        const QString helper = m_base + QLatin1Char('/') + UpdatePlatform::helperFileName();
        // QFile::copy() does not overwrite, so a helper already there would make the next line
        // fail.
        QFile::remove(helper);
        QVERIFY(QFile::copy(QStringLiteral(VYX_HELPER_PROGRAM), helper));
        // Exit code 2 means refused before anything was moved; the checks below confirm that the
        // folders on both sides kept their files.
        QCOMPARE(QProcess::execute(helper, {resolve(stagingArg), resolve(runtimeArg)}), 2);
        QCOMPARE(readFile(outside + QStringLiteral("/runtime/keep.txt")), QByteArray("keep"));
        QCOMPARE(readFile(m_base + QStringLiteral("/other/keep.txt")), QByteArray("keep"));
        QVERIFY(QFile::exists(outside + QStringLiteral("/runtime_staging/vyx")));
        QCOMPARE(readFile(runtime() + QStringLiteral("/only-in-old.txt")), QByteArray("old"));
        QVERIFY(readFile(m_base + QStringLiteral("/update.log")).contains("refused"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateHelperE2e)
#include "test_update_helper_e2e.moc"
