// The whole update on Linux in a temporary install folder: a client checks
// the demo service, downloads and verifies the Linux package, installs it and
// ends; the real update helper replaces the runtime folder and starts the new
// build.
#include "demo_service_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the missing parent folders first, so the first call also lays out the whole install
// folder. A failed open marks the test as failed and returns from this helper only.
void writeFile(const QString &path, const QByteArray &data, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// A file that can't be opened reads as empty, which lets the polling checks below call this before
// the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUpdateE2e : public QObject {
    Q_OBJECT
private slots:
    void aboutCheckDownloadInstallAndRestart()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        DemoServiceProcess demo;
        QString error;
        QVERIFY2(demo.start(QStringLiteral("newer"), &error), qPrintable(error));

        const QString local = tmp.filePath(QStringLiteral("local"));
        const QString base = local + QStringLiteral("/VYX");
        const QString runtime = base + QStringLiteral("/runtime");
        // The old build is a script that would write "old" to the same started.txt, so the text
        // found there later tells which build ran. The extra file beside it shows whether the
        // folder was replaced or merely written over.
        writeFile(runtime + QStringLiteral("/vyx"), "#!/bin/sh\necho old > \"$(dirname \"$0\")/started.txt\"\n", true);
        writeFile(runtime + QStringLiteral("/only-in-old.txt"), "old", false);
        QDir().mkpath(tmp.filePath(QStringLiteral("sys-tmp")));

        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folders the client derives from its environment are pointed into tmp, so settings,
        // downloads and the install stay out of the real user's folders.
        env.insert(QStringLiteral("LOCALAPPDATA"), local);
        env.insert(QStringLiteral("TMPDIR"), tmp.filePath(QStringLiteral("sys-tmp")));
        env.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("share")));
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QStringLiteral(VYX_E2E_CLIENT), {demo.configFile()});
        // The client exits with 1 on a reported failure and 2 without a config argument. Its error
        // output is forwarded, so the reason appears in the test's own output.
        QVERIFY(client.waitForFinished(120000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);

        // The new build was started from the replaced runtime folder.
        const QString started = runtime + QStringLiteral("/started.txt");
        // The new build starts on its own after the client has ended, so there is no process to
        // wait for and its file is polled instead.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(started).startsWith("VYX 2.6.0 (20600) started in "), 60000);
        // The canonical path resolves symbolic links in the temporary folder's path, matching the
        // folder as the started build reports it.
        QCOMPARE(readFile(started).trimmed(), "VYX 2.6.0 (20600) started in " + QFileInfo(runtime).canonicalFilePath().toUtf8());
        QCOMPARE(readFile(runtime + QStringLiteral("/data/version.txt")), QByteArray("2.6.0\n"));
        QVERIFY(!QFile::exists(runtime + QStringLiteral("/only-in-old.txt")));
        QVERIFY(readFile(runtime + QStringLiteral("/.vyx_pkg_stamp")).contains("20600"));
        // The closing entry is awaited before the log is read as a whole, so the order check sees
        // the finished text.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(base + QStringLiteral("/update.log")).contains("VYXApplyUpdate: done"), 10000);
        const QByteArray log = readFile(base + QStringLiteral("/update.log"));
        // The runtime folder may only be swapped once the client has ended.
        QVERIFY(log.indexOf("application ended") < log.indexOf("runtime replaced"));
        QVERIFY(!QFile::exists(base + QStringLiteral("/runtime_staging")));
    }
};

// No window is opened in this process, so a core application is enough.
QTEST_GUILESS_MAIN(TestUpdateE2e)
#include "test_update_e2e.moc"
