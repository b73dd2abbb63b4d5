// The command-line companion's common contract: help, unknown commands, exit codes, paths.
#include "scripted_http_server.h"
#include "test_certificates.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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

/// Runs vyx-cli while this process keeps its event loop turning, so that a
/// loopback server living here can answer it.
Result runCliServing(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), args);
    if (!p.waitForStarted(10000))
        return {-1, {}, QStringLiteral("did not start")};
    QDeadlineTimer deadline(60000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

/// The shipped configuration with caCertificateFile replaced; returns its path.
QString writeConfigTrusting(const QTemporaryDir &dir, const QString &caFile)
{
    QFile source(QStringLiteral(VYX_SOURCE_DIR "/config/vyx.json"));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QJsonObject config = QJsonDocument::fromJson(source.readAll()).object();
    config[QStringLiteral("caCertificateFile")] = caFile;
    const QString path = dir.filePath(QStringLiteral("vyx.json"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(config).toJson()) < 0)
        return {};
    return path;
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

    // The download engine takes its TLS settings from the configuration
    // itself: a fresh vyx-cli process, with no browser to change any
    // process-wide default, trusts the configured CA and nothing else.
    void downloadTrustsOnlyTheConfiguredAuthority_data()
    {
        QTest::addColumn<bool>("serverSignedByConfiguredCa");
        QTest::addRow("server certificate from the configured CA") << true;
        QTest::addRow("server certificate from another CA") << false;
    }

    void downloadTrustsOnlyTheConfiguredAuthority()
    {
        QFETCH(bool, serverSignedByConfiguredCa);
        QTemporaryDir dir;
        const TestCertificates configured;
        const TestCertificates other = TestCertificates::untrusted();
        const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
        QVERIFY(configured.writeCaFile(caFile));
        const QString configFile = writeConfigTrusting(dir, caFile);
        QVERIFY(!configFile.isEmpty());

        const QByteArray body(256 * 1024, 'v');
        ScriptedHttpServer server;
        server.useTls(serverSignedByConfiguredCa ? configured : other);
        server.route(QStringLiteral("/film.mp4"), ScriptedResponse::text(body, "video/mp4"));
        QVERIFY2(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))), qPrintable(server.errorString()));

        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VYX_CONFIG"), configFile);
        env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        const QString target = dir.filePath(QStringLiteral("film.mp4"));
        const QString url = QStringLiteral("https://127.0.0.1:%1/film.mp4").arg(server.port());
        const auto r = runCliServing({QStringLiteral("download"), url, QStringLiteral("--to"), target}, env);

        if (serverSignedByConfiguredCa) {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), body);
        } else {
            QVERIFY2(r.code == 1, qPrintable(r.err));
            QVERIFY(!QFile::exists(target));
            QVERIFY(server.requests().isEmpty());
        }
    }

    // A file the disk cannot hold is refused once the answer names its size:
    // exit 1 with the shortage, and no file of any kind is left.
    void downloadRefusesWhatTheDiskCannotHold()
    {
        QTemporaryDir dir;
        ScriptedHttpServer server;
        ScriptedResponse huge;
        huge.headers = {{"Content-Length", "1125899906842624"}};  // 1 PiB
        huge.body = QByteArray(64 * 1024, 'h');
        server.route(QStringLiteral("/huge.mp4"), huge);
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        const QString target = dir.filePath(QStringLiteral("huge.mp4"));
        const auto r = runCliServing({QStringLiteral("download"), server.url(QStringLiteral("/huge.mp4")),
                                      QStringLiteral("--to"), target}, env);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Недостаточно места на диске: нужно 1048576.1 GB, свободно ")),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    // Several files, one at a time when asked; a bad limit is refused.
    void downloadSeveralWithALimit()
    {
        QTemporaryDir dir;
        ScriptedHttpServer server;
        QStringList args{QStringLiteral("download")};
        for (int i = 0; i < 3; ++i) {
            ScriptedResponse r = ScriptedResponse::text(QByteArray(100'000 + i, char('a' + i)), "video/mp4");
            r.chunkDelayMs = 20;
            r.chunkSize = 25'000;
            server.route(QStringLiteral("/f%1.mp4").arg(i), r);
            args << server.url(QStringLiteral("/f%1.mp4").arg(i)) << QStringLiteral("--to")
                 << dir.filePath(QStringLiteral("f%1.mp4").arg(i));
        }
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        for (int i = 0; i < 3; ++i)
            args[1 + 3 * i] = server.url(QStringLiteral("/f%1.mp4").arg(i));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        const auto r = runCliServing(args + QStringList{QStringLiteral("--max-parallel"), QStringLiteral("1")}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err.count(QStringLiteral("download: completed")), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("f%1.mp4").arg(i))).size(), 100'000 + i);
        QCOMPARE(server.requests().size(), 3);

        const auto bad = runCli(args + QStringList{QStringLiteral("--max-parallel"), QStringLiteral("9")}, env);
        QCOMPARE(bad.code, 1);
        QVERIFY2(bad.err.contains(QStringLiteral("--max-parallel wants a number from 1 to 5")), qPrintable(bad.err));
        const auto unpaired = runCli({QStringLiteral("download"), QStringLiteral("http://127.0.0.1:1/a"),
                                      QStringLiteral("http://127.0.0.1:1/b"), QStringLiteral("--to"), QStringLiteral("x")}, env);
        QCOMPARE(unpaired.code, 1);
        QVERIFY2(unpaired.err.contains(QStringLiteral("usage: vyx-cli download URL --to PATH")), qPrintable(unpaired.err));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
