// The command-line companion's common contract: help, unknown commands, exit codes, paths.
#include "scripted_http_server.h"
#include "test_certificates.h"
#include "test_signing_key.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {
// What one run of the command left behind. A code of -1 comes from the helpers themselves, with
// the reason in err; the tests expect 0 or 1, so it fails them.
struct Result {
    int code;
    QString out;
    QString err;
};

// Blocks in waitForFinished without turning this thread's event loop, so a ScriptedHttpServer in
// the test cannot answer meanwhile. Use runCliServing() for commands that need a reply.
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
Result runCliServing(const QStringList &args, const QProcessEnvironment &env, const std::function<void()> &inChild = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    // The modifier runs in the forked child just before the program is executed, so what it
    // changes, such as resource limits, applies to the command and not to the test process.
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.start(QStringLiteral(VYX_BINARY_DIR "/tools/cli/vyx-cli"), args);
    if (!p.waitForStarted(10000))
        return {-1, {}, QStringLiteral("did not start")};
    QDeadlineTimer deadline(60000);
    // Each qWait() turns the event loop for about 20 ms. That serves the loopback sockets and also
    // lets QProcess collect output and notice the exit, which is what ends the loop.
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        // Kill and reap the child before returning, so that it no longer runs while the caller
        // removes its server and temporary directory.
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

/// The shipped configuration with caCertificateFile replaced; returns its path.
QString writeConfigTrusting(const QTemporaryDir &dir, const QString &caFile)
{
    // Start from the real configuration and change one key, so the other settings are those the
    // program ships with. Any failure gives an empty path, which the caller has to check.
    QFile source(QStringLiteral(VYX_SOURCE_DIR "/config/vyx.json"));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QJsonObject config = QJsonDocument::fromJson(source.readAll()).object();
    config[QStringLiteral("caCertificateFile")] = caFile;
    const QString path = dir.filePath(QStringLiteral("vyx.json"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(config).toJson()) < 0)
        return {};
    // The destructor of out flushes and closes the file on return, so it is complete before the
    // caller starts the command.
    return path;
}
} // namespace

// Runs the built vyx-cli as a separate process and judges it by exit code, output and the files it
// leaves. Qt Test calls each private slot as a test, once per row where a slot of the same name
// with "_data" exists. The tests share no state: those that need files make their own temporary
// directory.
class TestCli : public QObject {
    Q_OBJECT

    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
    {
        // Returns the full path of the new file, or an empty string if it cannot be opened or
        // takes fewer bytes than text has. The file is closed on return, so a child process sees
        // all of it.
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return {};
        return f.fileName();
    }

private slots:
    // The home screen's first request from stored settings, a filter dialog's
    // values and a later change on the profile screen.
    void homeQuery_data()
    {
        // One expected line per state: the first for settings plus filter, a second only where
        // "then" supplies changed settings. Lines are compared as exact text, so key order and
        // spacing count.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("filter"); // empty: none
        QTest::addColumn<QByteArray>("then"); // empty: none
        QTest::addColumn<QStringList>("lines");
        // Stored settings shape the query but give no chips; chips show up only in the rows with a
        // dialog filter.
        QTest::addRow("saved filters") << QByteArray(
            "{\"vyx.hideTelesync\":true,\"vyx.minRating\":6.5,\"vyx.minYear\":1990,\"vyx.hideNSFW\":true}")
                                       << QByteArray() << QByteArray()
                                       << QStringList{"{\"chips\":[],\"query\":{\"age\":\"true\",\"exclude_quality\":\"TS\","
                                                      "\"exclude_rating\":\"6.5\",\"exclude_year\":\"1990\"}}"};
        QTest::addRow("nothing saved") << QByteArray("{}") << QByteArray() << QByteArray()
                                       << QStringList{"{\"chips\":[],\"query\":{}}"};
        // The dialog's false wins over the stored true, so exclude_quality is missing from the
        // query. The year pair 1990 and 2000 becomes year and toyear, and the two countries are
        // joined by a comma while their chip shows only the count.
        QTest::addRow("dialog apart from the settings")
            << QByteArray("{\"vyx.hideTelesync\":true}")
            << QByteArray("{\"years\":[1990,2000],\"genres\":[\"Драма\"],\"countries\":[\"США\",\"Франция\"],\"minRating\":\"7\","
                          "\"hideTelesync\":false,\"hideFunDubbing\":true}")
            << QByteArray()
            << QStringList{"{\"chips\":[\"по году (1990 – 2000)\",\"по странам (2 шт)\",\"по жанрам (1 шт)\",\"по рейтингу "
                           "(7)\",\"оригинальная "
                           "озвука\"],\"query\":{\"country\":\"США,Франция\",\"exclude_rating\":\"7\",\"genre\":\"Драма\","
                           "\"original_audio\":\"true\",\"toyear\":\"2000\",\"year\":\"1990\"}}"};
        // The dialog first turns the filter on against the stored false, which gives a chip. After
        // the settings change the chip is gone, yet exclude_quality stays because the new settings
        // ask for it themselves, and hideFunDubbing adds original_audio.
        QTest::addRow("profile changes the same setting")
            << QByteArray("{\"vyx.hideTelesync\":false}") << QByteArray("{\"hideTelesync\":true}")
            << QByteArray("{\"vyx.hideTelesync\":true,\"vyx.hideFunDubbing\":true}")
            << QStringList{"{\"chips\":[\"не отображать TS\"],\"query\":{\"exclude_quality\":\"TS\"}}",
                           "{\"chips\":[],\"query\":{\"exclude_quality\":\"TS\",\"original_audio\":\"true\"}}"};
        // Here "then" is "{}", which is not an empty array, so the option is passed. A key missing
        // from the new settings counts as switched off, and the query ends up empty.
        QTest::addRow("profile switches a saved filter off")
            << QByteArray("{\"vyx.hideTelesync\":true}") << QByteArray() << QByteArray("{}")
            << QStringList{"{\"chips\":[],\"query\":{\"exclude_quality\":\"TS\"}}", "{\"chips\":[],\"query\":{}}"};
    }
    void homeQuery()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, filter);
        QFETCH(QByteArray, then);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString settingsFile = writeFile(dir, QStringLiteral("settings.json"), settings);
        QStringList args{QStringLiteral("home-query"), QStringLiteral("--settings"), settingsFile};
        // An empty column means the option is left out altogether, which is a different case from
        // passing a file that holds "{}".
        if (!filter.isEmpty())
            args << QStringLiteral("--filter") << writeFile(dir, QStringLiteral("filter.json"), filter);
        if (!then.isEmpty())
            args << QStringLiteral("--then-settings") << writeFile(dir, QStringLiteral("then.json"), then);
        const Result r = runCli(args);
        QCOMPARE(r.code, 0);
        // Skipping empty parts drops the piece after the final newline, so the list holds just the
        // printed lines.
        QCOMPARE(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
        // The settings file is read, never rewritten.
        QFile f(settingsFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), settings);
    }

    void homeQueryRefusesBadFiles_data()
    {
        // "which" names the one file that is bad. For settings, an empty text stands for a file
        // that does not exist.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::addRow("settings missing") << "settings" << QByteArray() << "cannot read";
        QTest::addRow("settings not JSON") << "settings" << QByteArray("{nope") << "is not valid JSON";
        QTest::addRow("filter not an object") << "filter" << QByteArray("[1]") << "is not a JSON object";
        // This filter is well-formed JSON of the right shape, so the refusal has to come from
        // looking up the genre, and the message must quote the name.
        QTest::addRow("unknown genre") << "filter" << QByteArray("{\"genres\":[\"Мюзикл\"]}") << "unknown genre \"Мюзикл\"";
    }
    void homeQueryRefusesBadFiles()
    {
        QFETCH(QString, which);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Valid settings are the default, so in the filter rows the error can only come from the
        // filter file.
        QString settings = writeFile(dir, QStringLiteral("settings.json"), "{}");
        QStringList args{QStringLiteral("home-query")};
        if (which == QLatin1String("settings"))
            settings =
                text.isEmpty() ? dir.filePath(QStringLiteral("absent.json")) : writeFile(dir, QStringLiteral("bad.json"), text);
        args << QStringLiteral("--settings") << settings;
        if (which == QLatin1String("filter"))
            args << QStringLiteral("--filter") << writeFile(dir, QStringLiteral("filter.json"), text);
        const Result r = runCli(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        // Nothing may reach standard output on failure, so a script reading it never takes a
        // partial query for a result.
        QVERIFY(r.out.isEmpty());
    }

    // Help that was asked for is a success: it exits with 0 and goes to standard output, unlike
    // the error for an unknown command.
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
        // The message has to repeat the unknown word, and it belongs on standard error, with
        // standard output left empty.
        QVERIFY(r.err.contains(QStringLiteral("no-such-command")));
        QVERIFY(r.out.isEmpty());
    }

    void pathsFollowLocalAppData()
    {
        QTemporaryDir dir;
        auto env = QProcessEnvironment::systemEnvironment();
        // The two variables steer different paths: LOCALAPPDATA the data directory with the
        // database and webview, XDG_DATA_HOME the settings file. Setting both makes the expected
        // paths predictable and keeps them inside the temporary directory.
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
        // The whole list is compared, so an added, missing or reordered line fails the test too.
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')), expected);
    }

    void pathsFailWhenDataDirectoryCannotBeCreated()
    {
        QTemporaryDir dir;
        // A plain file takes the place of the parent directory. Nothing can be created beneath a
        // file, and this holds even for root, whom a read-only directory would not stop.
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
    // verify-update: the signature counts only with --public-key.
    void verifyUpdateChecksSignatures_data()
    {
        // With a key, only a signature that matches the file passes, and a missing one is an
        // error. Without a key, even a signature made for other bytes does not matter.
        QTest::addColumn<QString>("signatureCase");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<int>("code");
        QTest::addRow("valid, with key") << "valid" << true << 0;
        QTest::addRow("another file's, with key") << "other" << true << 1;
        QTest::addRow("missing, with key") << "missing" << true << 1;
        QTest::addRow("malformed, with key") << "malformed" << true << 1;
        QTest::addRow("missing, without key") << "missing" << false << 0;
        QTest::addRow("another file's, without key") << "other" << false << 0;
    }

    // The digest handed over is right in every row, so the signature alone decides the outcome.
    // The installer's first literal is split after "\x7f" because a hex escape takes as many hex
    // digits as follow, and the E of "ELF" would be one.
    void verifyUpdateChecksSignatures()
    {
        QFETCH(QString, signatureCase);
        QFETCH(bool, withKey);
        QFETCH(int, code);
        QTemporaryDir dir;
        const TestSigningKey key;
        // An installer of this platform: an ELF executable here.
        const QByteArray installer = QByteArray("\x7f"
                                                "ELF")
            + QByteArray(1000, 'e');
        const QString file = dir.filePath(QStringLiteral("DAVEZ-Setup.exe"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(installer);
        f.close();
        QStringList args{QStringLiteral("verify-update"), file, QStringLiteral("--sha256"),
                         QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex())};
        // "other" is a well-formed signature by the same key over different bytes, while "@@@"
        // uses characters outside the Base64 alphabet. For "missing" no branch applies and the
        // option is not passed.
        if (signatureCase == QLatin1String("valid"))
            args << QStringLiteral("--signature") << key.sign(installer);
        else if (signatureCase == QLatin1String("other"))
            args << QStringLiteral("--signature") << key.sign("other");
        else if (signatureCase == QLatin1String("malformed"))
            args << QStringLiteral("--signature") << QStringLiteral("@@@");
        if (withKey)
            args << QStringLiteral("--public-key") << key.publicKeyBase64();
        const auto r = runCli(args);
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        // The refusal text is the same for a wrong, a missing and a malformed signature, so one
        // check covers all the failing rows.
        if (code == 0)
            QCOMPARE(r.out.trimmed(), QStringLiteral("ok"));
        else
            QVERIFY2(r.err.contains(QStringLiteral("Подпись обновления не подтверждена. Обновление отменено.")),
                     qPrintable(r.err));
    }

    void verifyUpdateRefusesAMalformedKey()
    {
        // The file does not exist, yet the error must name --public-key, so the key has to be
        // judged before a missing file is reported. The digest has the 64 hex digits of a SHA-256
        // value and gives no other cause for refusal.
        const auto r = runCli({QStringLiteral("verify-update"), QStringLiteral("/nonexistent"), QStringLiteral("--sha256"),
                               QString(64, QLatin1Char('a')), QStringLiteral("--public-key"), QStringLiteral("c2hvcnQ=")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--public-key")), qPrintable(r.err));
    }

    void downloadTrustsOnlyTheConfiguredAuthority_data()
    {
        QTest::addColumn<bool>("serverSignedByConfiguredCa");
        QTest::addRow("server certificate from the configured CA") << true;
        QTest::addRow("server certificate from another CA") << false;
    }

    // Both rows configure the same CA and change only the certificate the server presents, so a
    // different outcome can come only from the trust check.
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
        // TLS has to be set up before listen(), which follows below.
        server.useTls(serverSignedByConfiguredCa ? configured : other);
        server.route(QStringLiteral("/film.mp4"), ScriptedResponse::text(body, "video/mp4"));
        QVERIFY2(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))), qPrintable(server.errorString()));

        auto env = QProcessEnvironment::systemEnvironment();
        // VYX_CONFIG points the command at the edited configuration. The other two variables keep
        // its data and settings inside the temporary directory.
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
            // Comparing all 256 KiB also catches a download that was cut short or reordered.
            QCOMPARE(file.readAll(), body);
        } else {
            QVERIFY2(r.code == 1, qPrintable(r.err));
            QVERIFY(!QFile::exists(target));
            // The client has to give up during the TLS handshake, before it sends any HTTP, so the
            // server has recorded no request.
            QVERIFY(server.requests().isEmpty());
        }
    }

    // The cookie of a download stays off the console and out of the registry.
    void downloadKeepsTheCookieOffTheConsole()
    {
        QTemporaryDir dir;
        const QString cookie = QStringLiteral("session=cookie-secret-0815");
        ScriptedHttpServer server;
        server.route(QStringLiteral("/film.mp4"), ScriptedResponse::text(QByteArray(4096, 'v'), "video/mp4"));
        // The second address answers 404, so the failing path, with its error message, is checked
        // for the cookie as well as the successful one.
        server.route(QStringLiteral("/gone.mp4"), ScriptedResponse::empty(404));
        QVERIFY2(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))), qPrintable(server.errorString()));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        // Switches on every vyx logging category, down to debug messages, so the cookie must be
        // absent from verbose output too.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vyx.*=true"));
        // Both downloads write to the same registry, so one look at the end covers the entries of
        // both.
        const QString registry = dir.filePath(QStringLiteral("downloads.json"));
        for (const char *name : {"film.mp4", "gone.mp4"}) {
            const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.port()) + QLatin1String(name);
            const auto r =
                runCliServing({QStringLiteral("download"), url, QStringLiteral("--to"), dir.filePath(QLatin1String(name)),
                               QStringLiteral("--cookie"), cookie, QStringLiteral("--registry"), registry},
                              env);
            QVERIFY2(!r.err.contains(QStringLiteral("cookie-secret")), qPrintable(r.err));
            QVERIFY(!r.out.contains(QStringLiteral("cookie-secret")));
        }
        QFile f(registry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("cookie-secret"));
        // Shows that the cookie was really sent. Without this, a command that ignored --cookie
        // would pass the checks above.
        QVERIFY(server.requests().first().header("cookie").contains("cookie-secret"));
    }

    // A registry on a full disk: the old file keeps its bytes and the command
    // says it could not write it instead of "completed".
    void downloadReportsARegistryItCannotWrite_data()
    {
        // With a limit of 0 not one byte can be added to a file. With 200 a write gets part of the
        // way and then fails; the old registry alone is longer than that, while the 16-byte film
        // fits.
        QTest::addColumn<rlim_t>("limit");
        QTest::addRow("no space at all") << rlim_t(0);
        QTest::addRow("space for half") << rlim_t(200);
    }

    void downloadReportsARegistryItCannotWrite()
    {
        QFETCH(rlim_t, limit);
        QTemporaryDir dir;
        const QString registry = dir.filePath(QStringLiteral("downloads.json"));
        // A registry with one finished entry from earlier. Its exact bytes are compared at the
        // end.
        const QByteArray old =
            R"([{"id":"old||","movieId":"old","movieTitle":"Старый","poster":null,"voice":"v",)"
            R"("season":null,"episode":null,"url":"https://a.example/f.mp4","savePath":"/tmp/f.mp4",)"
            R"("referer":null,"cookie":null,"status":"completed","bytesReceived":1,"totalBytes":1,)"
            R"("speedBps":0.0,"error":null,"updatedAt":"2026-01-01T10:00:00.000","createdAt":"2026-01-01T10:00:00.000"}])";
        {
            // The inner scope closes the file, so the old bytes are on disk before the command
            // starts.
            QFile f(registry);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }
        ScriptedHttpServer server;
        server.route(QStringLiteral("/film.mp4"), ScriptedResponse::text(QByteArray(16, 'v'), "video/mp4"));
        QVERIFY2(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))), qPrintable(server.errorString()));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        const QString url = QStringLiteral("http://127.0.0.1:%1/film.mp4").arg(server.port());
        const auto r = runCliServing({QStringLiteral("download"), url, QStringLiteral("--to"),
                                      dir.filePath(QStringLiteral("f.mp4")), QStringLiteral("--registry"), registry},
                                     env, [limit] {
                                         // A file size limit stands in for a full disk: writes past it fail with EFBIG.
                                         std::signal(SIGXFSZ, SIG_IGN);
                                         // The limit and the ignored signal both survive the exec.
                                         // By default SIGXFSZ would end the process before it
                                         // could report anything. The limit concerns regular
                                         // files, so messages still get through the pipe to the
                                         // test.
                                         const rlimit l{limit, limit};
                                         setrlimit(RLIMIT_FSIZE, &l);
                                     });
        QVERIFY2(r.code == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("на диске нет места")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("completed")), qPrintable(r.err));
        QFile f(registry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Identical bytes mean the old registry was neither truncated nor partly overwritten by
        // the failed attempt.
        QCOMPARE(f.readAll(), old);
    }

    // A file the disk cannot hold is refused once the answer names its size:
    // exit 1 with the shortage, and no file of any kind is left.
    void downloadRefusesWhatTheDiskCannotHold()
    {
        QTemporaryDir dir;
        ScriptedHttpServer server;
        ScriptedResponse huge;
        // A Content-Length given here replaces the one the server would add, so a 64 KiB body can
        // be announced as a huge file.
        huge.headers = {{"Content-Length", "1125899906842624"}}; // 1 PiB
        huge.body = QByteArray(64 * 1024, 'h');
        server.route(QStringLiteral("/huge.mp4"), huge);
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        const QString target = dir.filePath(QStringLiteral("huge.mp4"));
        const auto r = runCliServing(
            {QStringLiteral("download"), server.url(QStringLiteral("/huge.mp4")), QStringLiteral("--to"), target}, env);
        QCOMPARE(r.code, 1);
        // 1125899906842624 / 1024^3 is exactly 1048576.0, and the expected text says 1048576.1, so
        // the space asked for is slightly more than the file itself. The text stops before the
        // free amount, which differs between machines.
        QVERIFY2(r.err.contains(QStringLiteral("Недостаточно места на диске: нужно 1048576.1 GB, свободно ")), qPrintable(r.err));
        QVERIFY(!QFile::exists(target));
        // The name with ".part" is checked too, so an unfinished file left beside the target also
        // fails the test.
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    }

    // Several files, one at a time when asked; a bad limit is refused.
    void downloadSeveralWithALimit()
    {
        QTemporaryDir dir;
        ScriptedHttpServer server;
        QStringList args{QStringLiteral("download")};
        for (int i = 0; i < 3; ++i) {
            // Each file has its own letter and length: 100000, 100001 and 100002 bytes. The
            // lengths let the size check below notice files saved under each other's names.
            ScriptedResponse r = ScriptedResponse::text(QByteArray(100'000 + i, char('a' + i)), "video/mp4");
            r.chunkDelayMs = 20;
            // Pieces of 25000 bytes make four for the first file and five for the others, the last
            // holding 1 or 2 bytes, with 20 ms between pieces.
            r.chunkSize = 25'000;
            server.route(QStringLiteral("/f%1.mp4").arg(i), r);
            // Each file adds three arguments: URL, --to and path. The URL is only a placeholder at
            // this point, since the port is not known until listen().
            args << server.url(QStringLiteral("/f%1.mp4").arg(i)) << QStringLiteral("--to")
                 << dir.filePath(QStringLiteral("f%1.mp4").arg(i));
        }
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        // With "download" at index 0 and three arguments per file, the URLs sit at 1, 4 and 7.
        // They are rebuilt here with the port that listen() chose.
        for (int i = 0; i < 3; ++i)
            args[1 + 3 * i] = server.url(QStringLiteral("/f%1.mp4").arg(i));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        const auto r = runCliServing(args + QStringList{QStringLiteral("--max-parallel"), QStringLiteral("1")}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err.count(QStringLiteral("download: completed")), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("f%1.mp4").arg(i))).size(), 100'000 + i);
        // Exactly one request per file, so there was no probing request beforehand and no retry.
        QCOMPARE(server.requests().size(), 3);

        // 9 lies outside the accepted range of 1 to 5. The blocking runCli() is enough because the
        // refusal needs no answer from the server.
        const auto bad = runCli(args + QStringList{QStringLiteral("--max-parallel"), QStringLiteral("9")}, env);
        QCOMPARE(bad.code, 1);
        QVERIFY2(bad.err.contains(QStringLiteral("--max-parallel wants a number from 1 to 5")), qPrintable(bad.err));
        // Two URLs share a single --to. Each URL needs its own target, so the command must answer
        // with its usage text.
        const auto unpaired = runCli({QStringLiteral("download"), QStringLiteral("http://127.0.0.1:1/a"),
                                      QStringLiteral("http://127.0.0.1:1/b"), QStringLiteral("--to"), QStringLiteral("x")},
                                     env);
        QCOMPARE(unpaired.code, 1);
        QVERIFY2(unpaired.err.contains(QStringLiteral("usage: vyx-cli download URL --to PATH")), qPrintable(unpaired.err));
    }
};

// The guiless main creates a QCoreApplication, which supplies the event loop that runCliServing()
// and the loopback server depend on, and needs no display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
