// Installer download over a loopback HTTPS server, and the file checks.
#include "core/app_config.h"
#include "core/cancel_token.h"
#include "core/state_error.h"
#include "data/update/update_http_error.h"
#include "data/update/update_platform.h"
#include "data/update/update_signature.h"
#include "data/update/windows_update.h"
#include "scripted_http_server.h"
#include "test_certificates.h"
#include "test_signing_key.h"
#include "await_task.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <algorithm>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <QTimer>

namespace {

// The messages are spelled out here instead of being taken from the downloader, so a changed
// wording makes the tests fail.
const QString kBadHash = QStringLiteral("Сервер не передал SHA-256 установщика. Обновите ответ pcversion.");
const QString kOld = QStringLiteral("Обновление должно быть новее установленной версии");
const QString kHttps = QStringLiteral("Обновления должны загружаться по HTTPS");
const QString kNoLocation = QStringLiteral("Некорректное перенаправление обновления");
const QString kTooMany = QStringLiteral("Слишком много перенаправлений обновления");
const QString kDigest = QStringLiteral("Контрольная сумма обновления не совпадает. Повторите загрузку.");
// The installer of this platform: "MZ" on Windows, an ELF executable elsewhere.
const QByteArray kMagic = UpdatePlatform::installerMagic();
// Taken from the platform code, like the magic bytes, because the wording depends on the installer
// format.
const QString kNotMz = UpdatePlatform::installerFormatError();
const QString kUnsigned = QStringLiteral("Подпись обновления не подтверждена. Обновление отменено.");

// Gives 64 lower-case hex digits. Rows that need upper case convert the result themselves.
QString sha(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

// All tests talk to one HTTPS server that runs in this process and picks its answer by the start
// of the path. init() empties the download folder and the request list before every row, so files
// left and requests made can be counted exactly.
class TestWindowsUpdate : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    TestCertificates m_certs;
    ScriptedHttpServer m_server;
    // The body served as the installer. It is filled in initTestCase(), which runs before the data
    // functions that take its digest.
    QByteArray m_installer;
    // A member, since signatureChecks_data() signs with it and signatureChecks() takes the public
    // key from it. Separate objects would hold different keys.
    TestSigningKey m_signer;

    // Worked out at each call, because initTestCase() changes the temporary folder through TMPDIR.
    QString updatesDir() const { return QDir::tempPath() + QStringLiteral("/VYX-updates"); }

    /// Installer files left anywhere under VYX-updates.
    QStringList leftFiles() const
    {
        QStringList out;
        // Only files are listed. An empty release folder does not count as something left behind.
        QDirIterator it(updatesDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(it.next());
        return out;
    }

    void wipeUpdates() { QDir(updatesDir()).removeRecursively(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Downloads go below the system temporary folder: keep it throw-away.
        QDir().mkpath(m_tmp.filePath(QStringLiteral("sys-tmp")));
        // Has to be set before the first download; the folder itself is created just above.
        qputenv("TMPDIR", m_tmp.filePath(QStringLiteral("sys-tmp")).toUtf8());
        m_server.useTls(m_certs);
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        const QString caFile = m_tmp.filePath(QStringLiteral("ca.pem"));
        // The client accepts the server's own certificate only because this file is configured as
        // its CA below.
        QVERIFY(m_certs.writeCaFile(caFile));
        AppConfig config;
        config.caCertificateFile = caFile;
        AppConfig::set(config);

        // At 300 KiB and more the body is large enough to be worth splitting, and it starts with
        // the magic bytes that the format check wants.
        m_installer = kMagic + QByteArray(300 * 1024, 'i');
        // Every answer closes its connection.
        const auto reply = [](int status, const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers = {}) {
            ScriptedResponse r = ScriptedResponse::text(body, "application/octet-stream", status);
            r.headers << headers;
            r.closeAfter = true;
            return r;
        };
        // The handler is called long after this function has returned, so the local helper is
        // captured by value. Paths are compared by their beginning, and an unknown one gets a 404.
        m_server.setHandler([this, reply](const RecordedRequest &request) {
            const QByteArray path = request.target;
            if (path.startsWith("/file"))
                return reply(200, m_installer);
            if (path.startsWith("/nolength")) {
                // No length, and the body in two parts 200 ms apart.
                ScriptedResponse r = reply(200, m_installer);
                r.sendLength = false;
                r.chunkDelayMs = 200;
                // Half the size rounded up, so an odd length still gives two parts and not a third
                // one of a single byte.
                r.chunkSize = (m_installer.size() + 1) / 2;
                return r;
            }
            // Served with status 200 and the matching digest in the test, so that only the check
            // of the first bytes can refuse it.
            if (path.startsWith("/notmz"))
                return reply(200, "PK-not-an-exe");
            if (path.startsWith("/404"))
                return reply(404, "missing");
            if (path.startsWith("/hang"))
                return ScriptedResponse::stall();
            if (path.startsWith("/noloc"))
                return reply(302, "moved");
            // Two different targets, both of which would deliver the installer. A client that
            // picks either one would succeed, so success here means the check is missing.
            if (path.startsWith("/twoloc"))
                return reply(302, "moved", {{"Location", "/file"}, {"Location", "/r/0/302"}});
            if (path.startsWith("/tohttp"))
                return reply(302, "moved",
                             {{"Location", QStringLiteral("http://127.0.0.1:%1/file").arg(m_server.port()).toUtf8()}});
            // /r/<n>/<status>: n redirects (relative locations), then the installer.
            if (path.startsWith("/r/")) {
                // "/r/5/302" splits into an empty part, "r", "5" and "302", so the count is at
                // index 2 and the status at index 3.
                const QList<QByteArray> parts = path.split('/');
                const int n = parts.value(2).toInt();
                if (n == 0)
                    return reply(200, m_installer);
                // Points to the same route with the count lowered by one. "/r/2/302" leads to
                // "/r/1/302", then to "/r/0/302", which returns the installer.
                return reply(parts.value(3).toInt(), "moved",
                             {{"Location", "/r/" + QByteArray::number(n - 1) + '/' + parts.value(3)}});
            }
            return reply(404, "no route");
        });
    }

    // Qt Test calls this before every data row, not just once for each test function.
    void init()
    {
        wipeUpdates();
        m_server.clearRequests();
    }

    void downloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("upperCaseDigest");
        QTest::addColumn<int>("requests");
        QTest::addRow("direct") << "/file" << false << 1;
        QTest::addRow("upper-case digest") << "/file" << true << 1;
        // Each redirect is read twice: once by Qt, once for its Location headers.
        QTest::addRow("5 redirects (302) then 200") << "/r/5/302" << false << 11;
        // One redirect read twice plus the installer itself makes three requests; by the same
        // count five redirects make eleven.
        QTest::addRow("redirect 301") << "/r/1/301" << false << 3;
        QTest::addRow("redirect 303") << "/r/1/303" << false << 3;
        QTest::addRow("redirect 307") << "/r/1/307" << false << 3;
        QTest::addRow("redirect 308") << "/r/1/308" << false << 3;
    }

    void downloads()
    {
        QFETCH(QString, path);
        QFETCH(bool, upperCaseDigest);
        QFETCH(int, requests);
        QList<double> progress;
        const QString digest = upperCaseDigest ? sha(m_installer).toUpper() : sha(m_installer);
        // The server runs in the same thread, so it can answer only while awaitTask() keeps the
        // event loop going. The progress lambda refers to a local list that outlives the wait.
        const QString file = awaitTask(WindowsUpdate::download(
            std::make_shared<CancelToken>(), digest, [&](double p) { progress.append(p); }, m_server.url(path), 20504));
        // The file name is fixed and does not follow the URL. Downloads are kept apart by their
        // release folder.
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("DAVEZ-Setup.exe"));
        QVERIFY(QFileInfo(file).absolutePath().startsWith(updatesDir() + QStringLiteral("/release-")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), m_installer);
        QCOMPARE(int(m_server.requests().size()), requests);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
    }

    void withoutTotalProgressStaysZeroUntilTheEnd()
    {
        QList<double> progress;
        awaitTask(WindowsUpdate::download(
            {}, sha(m_installer), [&](double p) { progress.append(p); }, m_server.url(QStringLiteral("/nolength")), 20504));
        // Qt learns the total only when the body has ended.
        QVERIFY(progress.size() >= 2);
        // Until the total is known each report is 0.0. The size check above makes sure that at
        // least one such report exists, and the last one is left out because it comes when the
        // body has ended.
        for (double p : progress.first(progress.size() - 1))
            QCOMPARE(p, 0.0);
    }

    // The request count shows when a refusal happens. Zero means the arguments were rejected
    // before any connection was made; a higher number means the server's answer led to it.
    void refusals_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");
        const QString good = sha(m_installer);
        QTest::addRow("63 digits") << "/file" << good.left(63) << 20504 << kBadHash << 0;
        // A null string stands for no digest at all; refusals() turns it into an empty optional.
        QTest::addRow("no digest") << "/file" << QString() << 20504 << kBadHash << 0;
        QTest::addRow("not hex") << "/file" << QString(good).replace(0, 1, QLatin1Char('g')) << 20504 << kBadHash << 0;
        // 20503 is refused while the other rows use 20504, so the limit lies exactly between the
        // two.
        QTest::addRow("build 20503") << "/file" << good << 20503 << kOld << 0;
        QTest::addRow("no version") << "/file" << good << -1 << kOld << 0;
        // The refusal must come from looking at the URL alone. The count of zero cannot show a
        // contact here, as the address is not that of the test server, but the message does.
        QTest::addRow("http") << "http://127.0.0.1:1/file" << good << 20504 << kHttps << 0;
        QTest::addRow("user info") << "https://user:pw@127.0.0.1:1/file" << good << 20504 << kHttps << 0;
        QTest::addRow("no host") << "https:///file" << good << 20504 << kHttps << 0;
        // The redirect is read twice and then refused because of its target, so no request for the
        // file follows.
        QTest::addRow("https to http") << "/tohttp" << good << 20504 << kHttps << 2;
        // The six redirects from /r/6 down to /r/1 are read twice each, which makes 12. The sixth
        // is already one too many, so /r/0 is not requested.
        QTest::addRow("6 redirects") << "/r/6/302" << good << 20504 << kTooMany << 12;
        // One request only: without a target there is no second reading.
        QTest::addRow("redirect without location") << "/noloc" << good << 20504 << kNoLocation << 1;
        // The body is fetched completely and then fails on its digest, so this row also shows that
        // the file is deleted again.
        QTest::addRow("other digest") << "/file" << sha("other") << 20504 << kDigest << 1;
        QTest::addRow("right digest, not MZ") << "/notmz" << sha("PK-not-an-exe") << 20504 << kNotMz << 1;
    }

    void refusals()
    {
        QFETCH(QString, url);
        QFETCH(QString, digest);
        QFETCH(int, version);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        // Paths are completed with the server's address, while full URLs are used as they stand.
        const QString full = url.startsWith(QLatin1Char('/')) ? m_server.url(url) : url;
        try {
            // The token and the progress callback are left empty, so a download has to work
            // without either. A null digest and a negative version become empty optionals.
            awaitTask(WindowsUpdate::download({}, digest.isNull() ? std::nullopt : std::optional(digest), {}, full,
                                              version < 0 ? std::nullopt : std::optional(version)));
            QFAIL("download succeeded");
        } catch (const StateError &e) {
            QCOMPARE(e.message(), expected);
            // what() puts "Bad state: " before the text that message() returns bare.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Bad state: ") + expected);
        }
        QCOMPARE(int(m_server.requests().size()), requests);
        QCOMPARE(leftFiles(), QStringList());
    }

    void httpFailuresPassThrough()
    {
        // A bad HTTP status is not a StateError: it keeps its own type, so the caller can still
        // read the status code.
        try {
            awaitTask(WindowsUpdate::download({}, sha(m_installer), {}, m_server.url(QStringLiteral("/404")), 20504));
            QFAIL("download succeeded");
        } catch (const UpdateHttpError &e) {
            QCOMPARE(e.kind(), UpdateHttpError::Kind::BadResponse);
            QCOMPARE(e.status(), 404);
        }
        QCOMPARE(leftFiles(), QStringList());
    }

    // Qt would follow the last of the two; neither is trusted.
    void twoLocationsAreRefused()
    {
        try {
            awaitTask(WindowsUpdate::download({}, sha(m_installer), {}, m_server.url(QStringLiteral("/twoloc")), 20504));
            QFAIL("download succeeded");
        } catch (const UpdateHttpError &e) {
            QCOMPARE(e.kind(), UpdateHttpError::Kind::BadResponse);
            // Only the beginning is compared; the number in it is the count of headers found.
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QLatin1String("redirect with 2 location headers")));
        }
        // Every request must have gone to the first path. One for /file or /r/0/302 would mean
        // that a target had been followed.
        for (const auto &r : m_server.requests())
            QVERIFY2(r.path == QLatin1String("/twoloc"), qPrintable(r.path));
        QCOMPARE(leftFiles(), QStringList());
    }

    void cancelStopsAndDeletes()
    {
        auto token = std::make_shared<CancelToken>();
        // The server does not answer this path, so only the cancel can end the download. The timer
        // fires while awaitTask() runs the event loop, and the lambda holds its own reference to
        // the token.
        QTimer::singleShot(200, token.get(), [token] { token->cancel(QStringLiteral("dispose")); });
        try {
            awaitTask(WindowsUpdate::download(token, sha(m_installer), {}, m_server.url(QStringLiteral("/hang")), 20504));
            QFAIL("download succeeded");
        } catch (const UpdateHttpError &e) {
            QVERIFY(e.isCancel());
        }
        QCOMPARE(leftFiles(), QStringList());
        // Cancelling deletes the file but leaves its folder. As init() has wiped everything
        // before, there is exactly one.
        QVERIFY(QDir(updatesDir()).entryList({QStringLiteral("release-*")}, QDir::Dirs).size() == 1);
    }

    void verifyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("expected");
        const QByteArray exe = kMagic + " rest of the installer";
        // A prefix of the magic bytes is not enough. In this and the next rows the digest is
        // right, so the format check alone decides.
        const QByteArray first = kMagic.left(1);
        QByteArray reversed = kMagic;
        std::reverse(reversed.begin(), reversed.end());
        QTest::addRow("match, upper case") << exe << sha(exe).toUpper() << QString();
        QTest::addRow("mismatch") << exe << sha("x") << kDigest;
        QTest::addRow("first byte only") << first << sha(first) << kNotMz;
        QTest::addRow("empty") << QByteArray() << sha({}) << kNotMz;
        QTest::addRow("reversed") << reversed << sha(reversed) << kNotMz;
        // A package built for the other platform.
        const QByteArray other = kMagic == "MZ" ? QByteArray("\x7f"
                                                             "ELF stub")
                                                : QByteArray("MZ stub");
        QTest::addRow("other platform") << other << sha(other) << kNotMz;
        // A digest that is not 64 hex digits is reported as malformed, not as a mismatch.
        QTest::addRow("bad digest") << exe << QStringLiteral("abc") << kBadHash;
        // White space around the digest is tolerated, as when it is copied from a text file.
        QTest::addRow("digest with white space") << exe << QStringLiteral(" ") + sha(exe) + QStringLiteral("\n") << QString();
    }

    // Only regular files are read: a FIFO or a device would never end.
    void verifyFileReadsOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("path");
        // Only the path is set here; the test creates the FIFO when it gets to this row.
        QTest::addRow("fifo") << m_tmp.filePath(QStringLiteral("fifo"));
        QTest::addRow("endless device") << QStringLiteral("/dev/zero");
        QTest::addRow("folder") << m_tmp.path();
    }
    void verifyFileReadsOnlyRegularFiles()
    {
        QFETCH(QString, path);
        // A FIFO without a writer would block a plain open for reading, so a missing check would
        // show as a hang and not as a wrong message.
        if (path.endsWith(QLatin1String("fifo")) && !QFileInfo::exists(path))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QString got;
        try {
            const QString digest = sha("x");
            // The digest is a named local so that it stays alive, like the path, until the task
            // has finished.
            auto verify = WindowsUpdate::verifyFile(path, digest);
            awaitTask(std::move(verify));
        } catch (const std::exception &e) {
            // Any exception type is accepted here; what counts is the reason in the text.
            got = QString::fromUtf8(e.what());
        }
        QVERIFY2(got.contains(QStringLiteral("not a regular file")), qPrintable(got));
    }

    // (file, signature, key) -> accepted or refused, for every way a signature fails.
    void signatureChecks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("signature"); // "" = none given
        QTest::addColumn<int>("keyCase"); // 0 none configured, 1 the signer's, 2 another key, 3 configured but unreadable
        QTest::addColumn<bool>("accepted");
        const TestSigningKey &signer = m_signer;
        const QByteArray file = kMagic + QByteArray(4096, 'p');
        QByteArray flipped = file;
        // Flips the lowest bit of one byte, turning a "p" into a "q". The length stays the same.
        flipped[100] = char(flipped[100] ^ 0x01);
        const QString good = signer.sign(file);
        QTest::addRow("valid") << file << good << 1 << true;
        QTest::addRow("one flipped bit in the file") << flipped << good << 1 << false;
        QTest::addRow("signature of another file") << file << signer.sign("another file") << 1 << false;
        QTest::addRow("wrong key") << file << good << 2 << false;
        QTest::addRow("malformed base64") << file << QStringLiteral("not*base64!") << 1 << false;
        // Decodes without error but to 63 bytes, so this row gets past the base64 check that stops
        // the one before it.
        QTest::addRow("base64 of the wrong length") << file << QString::fromLatin1(QByteArray(63, 's').toBase64()) << 1 << false;
        QTest::addRow("missing with a key") << file << QString() << 1 << false;
        QTest::addRow("missing without a key") << file << QString() << 0 << true;
        // Without a configured key the signature is not looked at, so even garbage passes.
        QTest::addRow("bad one without a key") << file << QStringLiteral("garbage") << 0 << true;
        // A key file that cannot be read counts as configured. Refusing everything then is the
        // rule: treating it as no key would switch the check off.
        QTest::addRow("valid but the key file is unreadable") << file << good << 3 << false;
        QTest::addRow("empty file, valid") << QByteArray() << signer.sign({}) << 1 << true;
    }

    void signatureChecks()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, signature);
        QFETCH(int, keyCase);
        QFETCH(bool, accepted);
        const TestSigningKey &signer = m_signer;
        const TestSigningKey other;
        const QString path = m_tmp.filePath(QStringLiteral("signed.exe"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        // A local configuration, passed on through keyFrom(); the settings and key used by the
        // other tests stay as they are.
        AppConfig config;
        if (keyCase == 1)
            config.updatePublicKey = signer.publicKeyBase64();
        else if (keyCase == 2)
            config.updatePublicKey = other.publicKeyBase64();
        else if (keyCase == 3)
            config.updatePublicKeyFile = m_tmp.filePath(QStringLiteral("no-such-key.pub"));
        const UpdateSignature::TrustedKey key = UpdateSignature::keyFrom(config);
        QCOMPARE(key.configured, keyCase != 0);
        QString got;
        try {
            // A null signature means none was given, while any other text is handed over to be
            // checked. Refusal comes as an exception, so a normal return means accepted.
            UpdateSignature::checkFile(path, signature.isNull() ? std::nullopt : std::optional(signature), key);
        } catch (const StateError &e) {
            got = e.message();
        }
        QCOMPARE(got, accepted ? QString() : kUnsigned);
    }

    // A refused signature leaves no installer behind; an accepted one is kept
    // with its signature beside it for the package installer.
    void signedDownloads_data()
    {
        QTest::addColumn<bool>("goodSignature");
        QTest::addRow("valid") << true;
        QTest::addRow("another file's") << false;
    }

    void signedDownloads()
    {
        QFETCH(bool, goodSignature);
        const TestSigningKey signer;
        // Copied from the active settings and then given the key. Only the key taken from it is
        // installed for the process.
        AppConfig config = AppConfig::instance();
        config.updatePublicKey = signer.publicKeyBase64();
        UpdateSignature::setTrustedKey(UpdateSignature::keyFrom(config));
        // Clears the process-wide key on every way out, so that downloads without a signature in
        // other tests are not refused.
        const auto restore = qScopeGuard([] { UpdateSignature::setTrustedKey({}); });
        // Both signatures are well formed and made with the trusted key; the bad one belongs to
        // different content.
        const QString signature = signer.sign(goodSignature ? m_installer : QByteArray("other"));
        QString refused;
        QString file;
        try {
            // Goes through a redirect, so the signature must still be applied to the file that is
            // finally received.
            file = awaitTask(
                WindowsUpdate::download({}, sha(m_installer), {}, m_server.url(QStringLiteral("/r/1/302")), 20504, signature));
        } catch (const StateError &e) {
            refused = e.message();
        }
        if (goodSignature) {
            QCOMPARE(refused, QString());
            // The installer and the signature file beside it. The next check reads the signature
            // back and compares it with the one passed in.
            QCOMPARE(leftFiles().size(), 2);
            QCOMPARE(UpdateSignature::readDetached(file), std::optional(signature));
        } else {
            QCOMPARE(refused, kUnsigned);
            QCOMPARE(leftFiles(), QStringList());
        }
    }

    void verifyFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QFETCH(QString, expected);
        const QString path = m_tmp.filePath(QStringLiteral("v.exe"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        QString got;
        try {
            // Only a StateError is caught. Any other exception would leave the test and fail it.
            awaitTask(WindowsUpdate::verifyFile(path, digest));
        } catch (const StateError &e) {
            got = e.message();
        }
        // The expected text is empty for the rows that must pass, where nothing is thrown.
        QCOMPARE(got, expected);
        QVERIFY(QFile::exists(path)); // verifying alone never deletes
    }
};

// The downloads need an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestWindowsUpdate)
#include "test_windows_update.moc"
