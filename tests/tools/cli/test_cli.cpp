// The command-line companion's common contract: help, unknown commands, exit codes, paths.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Result {
    int code;
    QString out;
    QString err;
};

Result runCli(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), args);
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("timed out")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void helpListsSubcommands()
    {
        const auto r = runCli({QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("paths")));
    }

    void unknownCommandFails()
    {
        const auto r = runCli({QStringLiteral("no-such-command")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("no-such-command")));
        QVERIFY(r.out.isEmpty());
    }

    void pathsFollowLocalAppData()
    {
        QTemporaryDir dir;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        const auto r = runCli({QStringLiteral("paths")}, env);
        QCOMPARE(r.code, 0);
        const QString data = dir.filePath(QStringLiteral("local/VYX"));
        const QStringList expected{
            QStringLiteral("data: ") + data,
            QStringLiteral("database: ") + data + QStringLiteral("/storage105_6"),
            QStringLiteral("webview: ") + data + QStringLiteral("/webview"),
            QStringLiteral("settings: ") + dir.filePath(QStringLiteral("share/vyx/vyx-desktop/vyx_settings.json")),
        };
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')), expected);
    }

    void pathsFailWhenDataDirectoryCannotBeCreated()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), blocker.fileName());
        const auto r = runCli({QStringLiteral("paths")}, env);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("cannot create directory")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
