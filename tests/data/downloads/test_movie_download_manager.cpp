/*
 * Runs MovieDownloadManager against scripted loopback servers and checks its entries, files,
 * requests and registry, along with the helpers it builds on. The servers and the test CA are set
 * up once; init clears the recorded requests before every test or data row. Fixture supplies a
 * private folder, a registry and a save dialog that answers by itself. Its start returns once the
 * entry exists, settle runs the event loop until the transfer has ended and returns a fresh copy,
 * and download does both. Tests that watch or cancel a running transfer call start themselves;
 * tests of loading use a bare manager on a registry file they wrote.
 */
#include "await_task.h"
#include "core/app_config.h"
#include "core/cancel_token.h"
#include "core/state_error.h"
#include "data/downloads/checked_download.h"
#include "data/downloads/download_http_client.h"
#include "data/downloads/movie_download_manager.h"
#include "scripted_http_server.h"
#include "test_certificates.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Byte values depend on position. The term i / 251 breaks the 256-byte period of i * 31, so lost,
// repeated or shifted pieces show up in a comparison. Byte 251, for example, is (7781 + 1) & 0xff
// = 102.
QByteArray payload(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 31 + i / 251) & 0xff);
    return b;
}

// Returns no bytes for a file that cannot be opened, so a missing file never equals expected
// content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates an existing file. It returns void because QVERIFY contains a bare return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A manager on a throw-away registry whose save dialog answers with `chosen`.
struct Fixture {
    // First member, so it is destroyed last and the folder outlives the manager that writes into
    // it.
    QTemporaryDir dir;
    // The manager gets these through a callback that reads them on each call, so a test may assign
    // new rules after the Fixture is built.
    RequestRules rules;
    // No value stands for a dialog the user dismissed.
    std::optional<QString> chosen;
    // Counts the dialogs shown, for tests that must prove a start went through without asking.
    int dialogs = 0;
    MovieDownloadManager manager{[this] { return rules; }};

    Fixture()
    {
        manager.setRegistryFile(dir.filePath(QStringLiteral("downloads.json")));
        manager.setSaveFileChooser([this](QString, QString confirm) -> QCoro::Task<std::optional<QString>> {
            ++dialogs;
            // The label of the confirm button is checked as well: with any other text the dialog
            // acts as dismissed, no entry appears and the test fails.
            if (confirm != QStringLiteral("Скачать"))
                co_return std::nullopt;
            co_return chosen;
        });
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Returns as soon as the entry exists, while the transfer may still be running. The voice is a
    // parameter because the same film and address with another voice make a separate entry.
    std::optional<DownloadEntry> start(const QString &url, const QString &target,
                                       const std::optional<QString> &cookie = std::nullopt,
                                       const QString &voice = QStringLiteral("v"))
    {
        chosen = target;
        MovieDownloadManager::StartRequest r;
        r.movieId = QStringLiteral("m");
        r.movieTitle = QStringLiteral("Title");
        r.url = url;
        r.voice = voice;
        // Has a port, a path and a query, so a test can see which parts survive in Referer and
        // which in Origin.
        r.referer = QStringLiteral("https://player.example:8443/page?x=1");
        r.cookie = cookie;
        return awaitTask(manager.startWithSaveDialog(r));
    }

    // Waits for the transfer of id to end and returns its entry.
    DownloadEntry settle(const QString &id)
    {
        // Must not be called for an entry that is deleted meanwhile, since the lookup at the end
        // is dereferenced without a check. A timeout only warns, and the caller's check of the
        // status then fails.
        if (!QTest::qWaitFor([&] { return !manager.isRunning(id); }, 20000))
            qWarning("transfer did not end");
        // Waits until the registry is on disk, so tests can read it right away. This is a write of
        // its own, which tests that count writes have to include.
        awaitTask(manager._persist());
        return *manager.findById(id);
    }

    DownloadEntry download(const QString &url, const QString &target, const std::optional<QString> &cookie = std::nullopt)
    {
        const auto started = start(url, target, cookie);
        // Without an entry there is no id to wait for and nothing to return, so the program stops.
        if (!started)
            qFatal("no entry");
        return settle(started->id);
    }

    // The raw text of the file, so tests can search for exact fragments, including ones that must
    // not be there.
    QByteArray registry() const { return readFile(dir.filePath(QStringLiteral("downloads.json"))); }
};

} // namespace

class TestMovieDownloadManager : public QObject {
    Q_OBJECT

    ScriptedHttpServer m_http;
    // The host is the same and only the port differs, which is enough to make it another origin.
    ScriptedHttpServer m_other; // a second origin
    ScriptedHttpServer m_https;
    TestCertificates m_certs;
    QTemporaryDir m_caDir;
    QByteArray m_body = payload(500'000);

private Q_SLOTS:
    void initTestCase()
    {
        const QHostAddress loopback(QStringLiteral("127.0.0.1"));
        QVERIFY(m_http.listen(loopback));
        QVERIFY(m_other.listen(loopback));
        // The server gets its certificate before it starts to listen, so its first connection is
        // already encrypted.
        m_https.useTls(m_certs);
        QVERIFY(m_https.listen(loopback));
        // The engine trusts the CA the configuration names, as every HTTPS client does.
        QVERIFY(m_caDir.isValid());
        const QString caFile = m_caDir.filePath(QStringLiteral("ca.pem"));
        QFile pem(caFile);
        QVERIFY(pem.open(QIODevice::WriteOnly));
        QVERIFY(pem.write(m_certs.caPem()) > 0);
        pem.close();
        // Changes a copy and sets it as a whole, which leaves the other settings as they were. It
        // must happen before the first HTTPS download, or the test certificate would be refused.
        AppConfig config = AppConfig::instance();
        config.caCertificateFile = caFile;
        AppConfig::set(config);

        ScriptedResponse file;
        file.body = m_body;
        // Requests with a Range get a 206 with the rest of the file, the others the whole body.
        // Tests that need a different behaviour add routes of their own.
        file.honourRange = true;
        m_http.route(QStringLiteral("/file.bin"), file);
        m_other.route(QStringLiteral("/file.bin"), file);
        m_https.route(QStringLiteral("/file.bin"), file);
    }

    void init()
    {
        m_http.clearRequests();
        m_other.clearRequests();
        m_https.clearRequests();
    }

    void downloadsWithTheDefaultHeaders()
    {
        Fixture f;
        // The folders sub/dir do not exist yet; the manager has to create them.
        const QString target = f.path(QStringLiteral("sub/dir/film.mp4"));
        const DownloadEntry e = f.download(m_http.url(QStringLiteral("/file.bin")), target, QStringLiteral("sid=1"));
        QCOMPARE(e.status, DownloadStatus::completed);
        QCOMPARE(e.bytesReceived, qint64(m_body.size()));
        QCOMPARE(e.totalBytes, qint64(m_body.size()));
        // Speed describes a running transfer, so it must be back at zero once the download has
        // ended.
        QCOMPARE(e.speedBps, 0.0);
        QVERIFY(!e.error);
        QCOMPARE(readFile(target), m_body);
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        const RecordedRequest h = m_http.requests().last();
        // Just the beginning is compared, which leaves the rest of the string free to change.
        QVERIFY(h.header("user-agent").startsWith("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
        QCOMPARE(h.header("accept"), QByteArray("*/*"));
        QCOMPARE(h.header("accept-language"), QByteArray("ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7"));
        QCOMPARE(h.header("referer"), QByteArray("https://player.example:8443/page?x=1"));
        // Derived from the referer: scheme, host and port, without the path and query.
        QCOMPARE(h.header("origin"), QByteArray("https://player.example:8443"));
        QCOMPARE(h.header("cookie"), QByteArray("sid=1"));
        // There was no partial file, so the whole file is requested.
        QVERIFY(!h.hasHeader("range"));
        // The cookie never reaches the file.
        QVERIFY(!f.registry().contains("sid=1"));
        // Also shows that the registry really was written, so the missing cookie above is not due
        // to an empty file.
        QVERIFY(f.registry().contains("\"status\":\"completed\""));
    }

    // A partial file continues only when the server answers 206.
    void resumeFromPartialFile_data()
    {
        QTest::addColumn<bool>("serverHonoursRange");
        QTest::addRow("206 appends") << true;
        QTest::addRow("200 starts over") << false;
    }
    void resumeFromPartialFile()
    {
        QFETCH(bool, serverHonoursRange);
        ScriptedResponse r;
        r.body = m_body;
        // When false, the server ignores the Range header and sends a 200 with the whole body.
        r.honourRange = serverHonoursRange;
        m_http.route(QStringLiteral("/resume.bin"), r);
        Fixture f;
        const QString target = f.path(QStringLiteral("film.mp4"));
        // Right bytes for a 206, junk that must vanish for a 200.
        writeFile(target + QStringLiteral(".part"), serverHonoursRange ? m_body.left(100) : QByteArray(100, 'x'));

        const auto started = f.start(m_http.url(QStringLiteral("/resume.bin")), target);
        QVERIFY(started);
        QSignalSpy changes(&f.manager, &MovieDownloadManager::entriesChanged);
        const DownloadEntry e = f.settle(started->id);
        // The header is the same in both rows, because the manager cannot know in advance how the
        // server will answer.
        QCOMPARE(m_http.requests().last().header("range"), QByteArray("bytes=100-"));
        QCOMPARE(e.status, DownloadStatus::completed);
        // For the 206 this is 100 bytes on disk plus 499,900 received. For the 200 the 100 junk
        // bytes must not be counted.
        QCOMPARE(e.bytesReceived, qint64(m_body.size()));
        QCOMPARE(readFile(target), m_body);
        Q_UNUSED(changes);
    }

    // Bodies that take several fills of the read buffer arrive byte for byte,
    // whether they come at once, in odd pieces or continue a partial file.
    void largeBodiesArriveWhole_data()
    {
        // 0 means that the body is sent in one go.
        QTest::addColumn<qint64>("pieceSize");
        QTest::addColumn<int>("partialBytes");
        QTest::addRow("at once") << qint64(0) << 0;
        QTest::addRow("odd pieces") << qint64(777'777) << 0;
        // An odd number, so the continuation does not start on an even block boundary.
        QTest::addRow("continued") << qint64(0) << 1'500'001;
    }
    void largeBodiesArriveWhole()
    {
        QFETCH(qint64, pieceSize);
        QFETCH(int, partialBytes);
        // Three full buffers and a remainder of 12,345 bytes, so both a full and a partly filled
        // last read occur.
        const QByteArray body = payload(3 * DownloadHttpClient::readBufferSize + 12'345);
        ScriptedResponse r;
        r.body = body;
        r.honourRange = true;
        if (pieceSize > 0) {
            r.chunkSize = pieceSize;
            r.chunkDelayMs = 1;
        }
        m_http.route(QStringLiteral("/large.bin"), r);
        Fixture f;
        const QString target = f.path(QStringLiteral("film.mp4"));
        if (partialBytes > 0)
            writeFile(target + QStringLiteral(".part"), body.left(partialBytes));

        const DownloadEntry e = f.download(m_http.url(QStringLiteral("/large.bin")), target);
        QCOMPARE(e.status, DownloadStatus::completed);
        QCOMPARE(e.bytesReceived, qint64(body.size()));
        if (partialBytes > 0)
            QCOMPARE(m_http.requests().last().header("range"), "bytes=" + QByteArray::number(partialBytes) + "-");
        const QByteArray got = readFile(target);
        // Lengths first, since a failure then shows both numbers; the comparison of the contents
        // reports no more than true or false.
        QCOMPARE(got.size(), body.size());
        QVERIFY(got == body);
    }

    // Progress reaches the list at most every 250 ms and never the registry
    // file: a stored running entry keeps the count it started with.
    void progressIsThrottledAndStaysOutOfTheRegistry()
    {
        // 500,000 bytes in pieces of 5,000 are 100 pieces, 10 ms apart: long enough for several
        // progress updates, with far more pieces than updates allowed.
        ScriptedResponse steady;
        steady.body = m_body;
        steady.chunkSize = 5'000;
        steady.chunkDelayMs = 10;
        m_http.route(QStringLiteral("/steady.bin"), steady);
        Fixture f;
        // Both spies and the clock start before the download, so the signal for the added entry is
        // counted and the measured time covers every update.
        QSignalSpy changes(&f.manager, &MovieDownloadManager::entriesChanged);
        QSignalSpy writes(&f.manager, &MovieDownloadManager::registryWritten);
        QElapsedTimer clock;
        clock.start();
        const auto started = f.start(m_http.url(QStringLiteral("/steady.bin")), f.path(QStringLiteral("film.mp4")));
        QVERIFY(started);
        const QString id = started->id;
        QTRY_VERIFY_WITH_TIMEOUT(f.manager.findById(id)->bytesReceived >= m_body.size() / 4, 20000);
        QVERIFY(f.manager.isRunning(id));
        const QByteArray stored = f.registry();
        // At least 125,000 bytes have arrived by now, yet the stored count is still 0: progress
        // lives in memory until the state changes.
        QVERIFY(stored.contains("\"status\":\"downloading\",\"bytesReceived\":0,"));

        const DownloadEntry e = f.settle(id);
        // Read after the transfer has ended, so the bound covers all its updates. If 1,200 ms have
        // passed, 1200 / 250 = 4 updates are allowed, 7 changes in all.
        const qint64 elapsedMs = clock.elapsed();
        QCOMPARE(e.status, DownloadStatus::completed);
        // Added, started and completed, plus one progress update per 250 ms
        // at most; the registry is written for those three states only (and
        // once more by settle), not for any of the hundred pieces.
        QVERIFY2(changes.size() <= 3 + elapsedMs / 250,
                 qPrintable(QStringLiteral("%1 changes in %2 ms").arg(changes.size()).arg(elapsedMs)));
        // An upper bound, not an exact count, because writes requested close together may be
        // merged into one.
        QVERIFY2(writes.size() <= 4, qPrintable(QString::number(writes.size())));
    }

    void totalBytes_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("contentRange");
        QTest::addColumn<std::optional<QByteArray>>("contentLength");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("total");
        using B = std::optional<QByteArray>;
        // A total stated in Content-Range wins over anything worked out from the length.
        QTest::addRow("content-range total") << B("bytes 100-499/500") << B("400") << 206 << qint64(500);
        // The length of a 206 covers the rest only, so the 100 bytes already on disk are added:
        // 400 + 100 = 500.
        QTest::addRow("206 length plus offset") << B() << B("400") << 206 << qint64(500);
        // A star means that the server does not know the total; the length plus the offset is used
        // instead.
        QTest::addRow("unknown range total") << B("bytes 100-499/*") << B("400") << 206 << qint64(500);
        // A 200 sends the file from its beginning, so the offset is not added although the caller
        // passes 100.
        QTest::addRow("200 length") << B() << B("400") << 200 << qint64(400);
        QTest::addRow("no length") << B() << B() << 200 << qint64(-1);
        // An unreadable length gives -1, not the bare offset of 100.
        QTest::addRow("junk length") << B() << B("abc") << 206 << qint64(-1);
    }
    void totalBytes()
    {
        QFETCH(std::optional<QByteArray>, contentRange);
        QFETCH(std::optional<QByteArray>, contentLength);
        QFETCH(int, status);
        QFETCH(qint64, total);
        QCOMPARE(MovieDownloadManager::_parseTotalBytes(contentRange, contentLength, 100, status), total);
    }

    void redirectChains_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        // Each redirect is read twice: once by Qt, once for its Location headers.
        QTest::addRow("9 redirects then 200") << 9 << QString() << 19;
        // Ten redirects read twice make 20 requests; the download stops there and the file is
        // never asked for. With nine it is 9 * 2 + 1 = 19, as the final answer is read once.
        QTest::addRow("10 redirects") << 10 << QStringLiteral("Bad state: Слишком много перенаправлений загрузки") << 20;
    }
    void redirectChains()
    {
        QFETCH(int, hops);
        QFETCH(QString, error);
        QFETCH(int, requests);
        // The number of hops is part of the path, so the routes of one row, such as /chain9-0, do
        // not overlap with those of the other.
        const QByteArray prefix = "/chain" + QByteArray::number(hops) + "-";
        m_http.setRedirectChain(QString::fromLatin1(prefix), hops, QStringLiteral("/file.bin"));
        Fixture f;
        const QString target = f.path(QStringLiteral("film.mp4"));
        const DownloadEntry e = f.download(m_http.url(QString::fromLatin1(prefix + '0')), target);
        QCOMPARE(m_http.requests().size(), requests);
        if (error.isEmpty()) {
            QCOMPARE(e.status, DownloadStatus::completed);
            QCOMPARE(readFile(target), m_body);
        } else {
            QCOMPARE(e.status, DownloadStatus::failed);
            QCOMPARE(e.error, std::optional<QString>(error));
            // The refused chain must not leave an empty or partial file under the final name.
            QVERIFY(!QFile::exists(target));
        }
    }

    void refusedRedirects_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addRow("https to http") << QStringLiteral("Bad state: Сервер перенаправил загрузку на незащищённый адрес");
        QTest::addRow("missing location") << QStringLiteral("Bad state: Некорректное перенаправление загрузки");
        QTest::addRow("two locations") << QStringLiteral("Bad state: Некорректное перенаправление загрузки");
        QTest::addRow("blocked hop") << QStringLiteral("Bad state: Ссылка заблокирована настройками приложения");
    }
    void refusedRedirects()
    {
        QFETCH(QString, expected);
        Fixture f;
        f.rules = RequestRules({QStringLiteral("*.blocked.test"), QStringLiteral("127.0.0.2")}, {});
        ScriptedResponse r;
        r.status = 302;
        // The row's name selects the headers. The row "missing location" matches no branch and so
        // sends a 302 without any Location.
        const QByteArray tag = QTest::currentDataTag();
        if (tag == "https to http")
            r.headers << qMakePair(QByteArrayLiteral("Location"), m_http.url(QStringLiteral("/file.bin")).toUtf8());
        else if (tag == "two locations")
            r.headers << qMakePair(QByteArrayLiteral("Location"), m_http.url(QStringLiteral("/file.bin")).toUtf8())
                      << qMakePair(QByteArrayLiteral("Location"), m_http.url(QStringLiteral("/file.bin?2")).toUtf8());
        else if (tag == "blocked hop")
            r.headers << qMakePair(QByteArrayLiteral("Location"), QByteArrayLiteral("http://127.0.0.2:1/file.bin"));
        // The downgrade needs an https start; the others start on plain http.
        ScriptedHttpServer &server = tag == "https to http" ? m_https : m_other;
        // The route is replaced for every row, since three of the rows share the same server and
        // path.
        server.route(QStringLiteral("/refused"), r);
        const DownloadEntry e = f.download(server.url(QStringLiteral("/refused")), f.path(QStringLiteral("x.mp4")));
        QCOMPARE(e.status, DownloadStatus::failed);
        QCOMPARE(e.error, std::optional<QString>(expected));
        // Two of the rows point at m_http and none starts there, so an empty list proves that a
        // refused redirect is turned down before it is followed.
        QVERIFY(m_http.requests().isEmpty());
    }

    // Cookie and Authorization go once the origin changes, for every later
    // hop too; Referer and Range stay.
    void crossOriginDropsCredentials()
    {
        // The chain goes from m_http /hop1 to /hop2, over to m_other /back and home again to
        // m_http /file.bin. It covers a relative Location, a change of origin and a return to the
        // first one.
        ScriptedResponse same;
        same.status = 301;
        same.headers << qMakePair(QByteArrayLiteral("Location"), QByteArrayLiteral("/hop2"));
        m_http.route(QStringLiteral("/hop1"), same);
        ScriptedResponse away;
        away.status = 307;
        away.headers << qMakePair(QByteArrayLiteral("Location"), m_other.url(QStringLiteral("/back")).toUtf8());
        m_http.route(QStringLiteral("/hop2"), away);
        ScriptedResponse back;
        back.status = 308;
        // The return is the interesting part: the first origin must not get the cookie back, as
        // the way there was chosen by another server.
        back.headers << qMakePair(QByteArrayLiteral("Location"), m_http.url(QStringLiteral("/file.bin")).toUtf8());
        m_other.route(QStringLiteral("/back"), back);

        DownloadHttpClient client;
        client.setHeader("Referer", "https://ref.example/");
        client.setHeader("Cookie", "sid=1");
        // Written in lower case because header names are compared without regard to case; the
        // credentials must be dropped however they are spelled.
        client.setHeader("authorization", "Bearer t");
        client.setHeader("Range", "bytes=10-");
        CancelToken token;
        QNetworkReply *reply = awaitTask(checkedDownload(client, m_http.url(QStringLiteral("/hop1")), RequestRules(), &token));
        // A 206 shows that the Range header reached the last server and was used.
        QCOMPARE(DownloadHttpClient::statusOf(reply), 206);
        // Only the status and the requests matter here, so the reply is given up without reading
        // its body.
        DownloadHttpClient::discard(reply);

        // Redirects are read twice (Qt, then their Location headers), with the same headers.
        const auto paths = [](const ScriptedHttpServer &s) {
            QStringList out;
            for (const auto &r : s.requests())
                out << r.path;
            return out;
        };
        // The last path appears once because its answer is no redirect.
        QCOMPARE(paths(m_http), (QStringList{"/hop1", "/hop1", "/hop2", "/hop2", "/file.bin"}));
        QCOMPARE(paths(m_other), (QStringList{"/back", "/back"}));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(m_http.requests().at(i).header("cookie"), QByteArray("sid=1")); // same origin
        // The two requests to the second origin and the final one back at the first, which is
        // number 4 after the four same-origin requests.
        for (const auto &r : {m_other.requests().at(0), m_other.requests().at(1), m_http.requests().at(4)}) {
            QVERIFY(!r.hasHeader("cookie"));
            QVERIFY(!r.hasHeader("authorization"));
            QCOMPARE(r.header("referer"), QByteArray("https://ref.example/"));
            QCOMPARE(r.header("range"), QByteArray("bytes=10-"));
        }
    }

    void unacceptedStatusFails()
    {
        Fixture f;
        // No route exists for this path, so the server answers 404.
        const DownloadEntry e = f.download(m_http.url(QStringLiteral("/missing")), f.path(QStringLiteral("x.mp4")));
        QCOMPARE(e.status, DownloadStatus::failed);
        // The status has to appear in the stored message, where it is the only hint at the cause.
        QVERIFY(e.error && e.error->contains(QStringLiteral("404")));
    }

    // A connection dropped mid-body must fail, not pass for a complete file;
    // starting again resumes from what arrived.
    void droppedConnectionFailsThenResumes()
    {
        // Works in two stages on one path: the first answer breaks off after 200,000 of 500,000
        // bytes, then the route is replaced by one that serves ranges.
        ScriptedResponse drop;
        drop.body = m_body;
        drop.dropAfter = 200'000;
        m_http.route(QStringLiteral("/drop.bin"), drop);
        Fixture f;
        const QString target = f.path(QStringLiteral("film.mp4"));
        DownloadEntry e = f.download(m_http.url(QStringLiteral("/drop.bin")), target);
        QCOMPARE(e.status, DownloadStatus::failed);
        QVERIFY(e.error && !e.error->isEmpty());
        QVERIFY(!QFile::exists(target));
        // Every byte that arrived before the break is on disk, so the next request can start
        // exactly there.
        QCOMPARE(readFile(target + QStringLiteral(".part")), m_body.left(200'000));

        ScriptedResponse rest;
        rest.body = m_body;
        rest.honourRange = true;
        m_http.route(QStringLiteral("/drop.bin"), rest);
        // The same Fixture and target as before, so the second start picks up the partial file.
        e = f.download(m_http.url(QStringLiteral("/drop.bin")), target);
        QCOMPARE(m_http.requests().last().header("range"), QByteArray("bytes=200000-"));
        QCOMPARE(e.status, DownloadStatus::completed);
        QCOMPARE(readFile(target), m_body);
    }

    // Without a size from the server the running entry has no total (a moving
    // bar, not 100% of what came so far); the finished file has its length.
    void unsizedTransferHasNoTotalWhileRunning()
    {
        // 50 pieces of 10,000 bytes, 20 ms apart, take about a second, which leaves time to look
        // at the entry while it is running.
        ScriptedResponse unsized;
        unsized.body = m_body;
        unsized.sendLength = false;
        unsized.chunkSize = 10'000;
        unsized.chunkDelayMs = 20;
        m_http.route(QStringLiteral("/unsized.bin"), unsized);
        Fixture f;
        const auto started = f.start(m_http.url(QStringLiteral("/unsized.bin")), f.path(QStringLiteral("film.mp4")));
        QVERIFY(started);
        QTRY_VERIFY_WITH_TIMEOUT(f.manager.findById(started->id)->bytesReceived > 0, 10000);
        // A copy, so the three checks below see one and the same moment even if the transfer goes
        // on.
        const DownloadEntry running = *f.manager.findById(started->id);
        QCOMPARE(running.status, DownloadStatus::downloading);
        // An entry stores 0 for an unknown total, while _parseTotalBytes reports it as -1. Its
        // progress has no value then.
        QCOMPARE(running.totalBytes, qint64(0));
        QVERIFY(!running.progress());

        const DownloadEntry e = f.settle(started->id);
        QCOMPARE(e.status, DownloadStatus::completed);
        // Filled in at the end from what was received, since the server never named a size.
        QCOMPARE(e.totalBytes, qint64(m_body.size()));
    }

    void cancelSlowTransfer()
    {
        // 50 pieces with 20 ms between them keep the transfer alive long enough to start it again
        // and then cancel it.
        ScriptedResponse slow;
        slow.body = m_body;
        slow.chunkSize = 10'000;
        slow.chunkDelayMs = 20;
        m_http.route(QStringLiteral("/slow.bin"), slow);
        Fixture f;
        const QString target = f.path(QStringLiteral("film.mp4"));
        const auto started = f.start(m_http.url(QStringLiteral("/slow.bin")), target);
        QVERIFY(started);
        // Progress reaches the list while running, at most every 250 ms.
        QTRY_VERIFY_WITH_TIMEOUT(f.manager.findById(started->id)->bytesReceived > 0, 10000);
        QCOMPARE(f.manager.findById(started->id)->totalBytes, qint64(m_body.size()));

        // Starting the running download again returns it without a dialog.
        const int dialogs = f.dialogs;
        const auto again = f.start(m_http.url(QStringLiteral("/slow.bin")), target);
        QCOMPARE(again->status, DownloadStatus::downloading);
        // An unchanged count shows that the second start found the running entry before it came to
        // the save dialog.
        QCOMPARE(f.dialogs, dialogs);

        awaitTask(f.manager.cancel(started->id));
        // Checked before settle, because the cancellation must be in the registry as soon as the
        // awaited call returns.
        QVERIFY(f.registry().contains("\"error\":\"Отменено\""));
        const DownloadEntry e = f.settle(started->id);
        QCOMPARE(e.status, DownloadStatus::canceled);
        QCOMPARE(e.error, std::optional<QString>(QStringLiteral("Отменено")));
        QCOMPARE(e.speedBps, 0.0);
        // Canceling keeps the partial file, so that the download can be continued later.
        const qint64 kept = QFileInfo(target + QStringLiteral(".part")).size();
        QVERIFY(kept > 0 && kept < m_body.size());
        // The final count matches the bytes on disk, not the last progress update, which may lag
        // by up to 250 ms.
        QCOMPARE(e.bytesReceived, kept);
        QVERIFY(!QFile::exists(target));
    }

    void completedWithDeletedFileAsksAgainInPlace()
    {
        Fixture f;
        const QString first = f.path(QStringLiteral("a.mp4"));
        // Starts the entry the whole test is about, with the default voice "v".
        const DownloadEntry a = f.download(m_http.url(QStringLiteral("/file.bin")), first, std::nullopt);
        // The same film, address and voice again while the file exists: this gives back the first
        // entry, so the list ends up with two entries, not three.
        f.download(m_http.url(QStringLiteral("/file.bin")), f.path(QStringLiteral("b.mp4")));
        f.chosen = f.path(QStringLiteral("b.mp4"));
        // "b" has another voice: it is the newest, "a" second.
        MovieDownloadManager::StartRequest other;
        other.movieId = QStringLiteral("m");
        other.movieTitle = QStringLiteral("T");
        other.url = m_http.url(QStringLiteral("/file.bin"));
        other.voice = QStringLiteral("w");
        f.chosen = f.path(QStringLiteral("c.mp4"));
        const auto c = awaitTask(f.manager.startWithSaveDialog(other));
        f.settle(c->id);
        // New entries go to the front, which moves "a" to index 1. The last check relies on this
        // position.
        QCOMPARE(f.manager.entries().at(1).id, a.id);

        int dialogs = f.dialogs;
        // Completed and still on disk, so there is nothing to do and no dialog appears.
        QVERIFY(f.start(m_http.url(QStringLiteral("/file.bin")), first)); // file still there
        QCOMPARE(f.dialogs, dialogs);
        QVERIFY(QFile::remove(first));
        const auto again = f.start(m_http.url(QStringLiteral("/file.bin")), f.path(QStringLiteral("a2.mp4")));
        // With the file gone the finished entry no longer counts as done, and the user has to
        // choose a place again.
        QCOMPARE(f.dialogs, dialogs + 1);
        // The old entry is used again rather than a new one added.
        QCOMPARE(again->id, a.id);
        f.settle(a.id);
        QCOMPARE(f.manager.entries().size(), 2);
        // The entry keeps its place in the list although its path is new and it was just
        // downloaded again.
        QCOMPARE(f.manager.entries().at(1).savePath, f.path(QStringLiteral("a2.mp4")));
    }

    void blockedAddressRefusedBeforeDialog()
    {
        Fixture f;
        f.rules = RequestRules({QStringLiteral("*.ads.test")}, {});
        MovieDownloadManager::StartRequest r;
        r.movieId = QStringLiteral("m");
        r.url = QStringLiteral("https:/cdn.ads.test/f.mp4");
        r.voice = QStringLiteral("v");
        // The refusal as the task sees it.
        auto refusal = [](MovieDownloadManager &m, MovieDownloadManager::StartRequest req) -> QCoro::Task<QString> {
            // The exception is caught inside the coroutine and returned as text, which lets the
            // test compare it like any other result. An empty string means that nothing was
            // refused.
            try {
                auto started = co_await m.startWithSaveDialog(req);
                Q_UNUSED(started);
            } catch (const StateError &e) {
                co_return e.message();
            }
            co_return QString();
        };
        // The bare message of the StateError. Failed transfers store the same text in their entry
        // with "Bad state: " in front.
        QCOMPARE(awaitTask(refusal(f.manager, r)), QStringLiteral("Ссылка заблокирована настройками приложения"));
        // The rules are applied first, so the user is never asked where to save something that
        // will not be fetched.
        QCOMPARE(f.dialogs, 0);
        QVERIFY(f.manager.entries().isEmpty());
    }

    void dismissedDialogMakesNoEntry()
    {
        Fixture f;
        // An empty answer from the dialog stands for the user closing it.
        f.chosen.reset();
        MovieDownloadManager::StartRequest r;
        r.movieId = QStringLiteral("m");
        r.url = m_http.url(QStringLiteral("/file.bin"));
        QVERIFY(!awaitTask(f.manager.startWithSaveDialog(r)));
        // Dismissing is no failure: the start returns no entry and the list stays as it was.
        QVERIFY(f.manager.entries().isEmpty());
    }

    void externalOfferHasStableVoice()
    {
        // Pinned to a fixed value because the voice below is made from this hash. If it changed,
        // an address already in the registry would get another voice and look like a new download.
        QCOMPARE(MovieDownloadManager::stableHash(QStringLiteral("abc")), 0x1A47E90Bu);
        Fixture f;
        f.chosen = f.path(QStringLiteral("x.mp4"));
        const QString url = m_http.url(QStringLiteral("/file.bin"));
        const auto e =
            awaitTask(f.manager.startExternalUrlWithSaveDialog(url, QStringLiteral("external"), QStringLiteral("Загрузка"),
                                                               std::nullopt, std::nullopt, QStringLiteral(""), std::nullopt));
        // An address offered from outside has no voice of its own, so one is derived from the
        // address and comes out the same each time.
        QCOMPARE(e->voice, QStringLiteral("player-") + QString::number(MovieDownloadManager::stableHash(url)));
        QVERIFY(!e->cookie);
        // Lets the transfer end before the Fixture and its folder are destroyed.
        f.settle(e->id);
    }

    void deleteRemovesFilesAndEntry()
    {
        Fixture f;
        const QString target = f.path(QStringLiteral("film.mp4"));
        const DownloadEntry e = f.download(m_http.url(QStringLiteral("/file.bin")), target);
        // A finished download has no partial file any more, so one is placed here to show that
        // deleting removes both.
        writeFile(target + QStringLiteral(".part"), "left");
        awaitTask(f.manager.deleteEntry(e.id));
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        QVERIFY(f.manager.entries().isEmpty());
        // The registry stays as an empty list; the file itself is not removed.
        QCOMPARE(f.registry(), QByteArray("[]"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<std::optional<QString>>("season");
        QTest::addColumn<std::optional<QString>>("episode");
        QTest::addColumn<QString>("name");
        using O = std::optional<QString>;
        // The colon and the slash each become an underscore while spaces stay. Title, season,
        // episode and voice are then joined with underscores.
        QTest::addRow("episode") << "Сериал: пилот"
                                 << "Дубляж / HD" << O("1") << O("2") << "Сериал_ пилот_S1_E2_Дубляж _ HD.mp4";
        // A title of blanks counts as empty, and an empty voice adds no trailing underscore.
        QTest::addRow("blank title") << "   "
                                     << "" << O("1") << O("2") << "_S1_E2.mp4";
        // An episode without a season is left out, so just the extension remains.
        QTest::addRow("nothing") << "    "
                                 << "" << O() << O("2") << ".mp4";
        // The tab, the control character and the question mark become underscores, and the two
        // spaces shrink to one. The space after \x01 is needed in the literal, as a following "c"
        // would be read as a hex digit.
        QTest::addRow("controls and blanks") << "a\tb\x01  c?"
                                             << "v" << O() << O() << "a_b_ c__v.mp4";
    }
    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, voice);
        QFETCH(std::optional<QString>, season);
        QFETCH(std::optional<QString>, episode);
        QFETCH(QString, name);
        QCOMPARE(MovieDownloadManager::_suggestedFileName(title, voice, season, episode), name);
    }

    void decodeJsUrl()
    {
        // A raw string, so the backslashes reach the decoder as written. It covers escaped
        // slashes, hex digits in both cases and an escaped ampersand.
        QCOMPARE(MovieDownloadManager::_decodeJsUrl(QStringLiteral(R"(https:\/\/h\u002Fa\u002fb?x=1\u0026y=2)")),
                 QStringLiteral("https://h/a/b?x=1&y=2"));
    }

    void speedWindow()
    {
        // The number is the start of the measuring window in milliseconds.
        MovieDownloadManager::SpeedSample s(1000);
        s.add(100'000, 1200);
        s.add(100'000, 1499);
        // Only 499 ms have passed since 1000, so no speed is given yet and the bytes are just
        // collected.
        QCOMPARE(s.bytesPerSecond, 0.0);
        s.add(50'000, 1500);
        // At 1500 the window reaches 500 ms: 250,000 bytes in half a second give 500,000 per
        // second.
        QCOMPARE(s.bytesPerSecond, 500'000.0);
        // The window is emptied once it has been used, so the next value covers new bytes only.
        QCOMPARE(s.windowBytes, 0);
    }

    // Running downloads found at start: finished, interrupted with a partial
    // file, interrupted without one; other states stay.
    void repairAtStart()
    {
        // Five hand-written entries, one for each way an entry can be found at start. They leave
        // out most fields, which shows that missing ones are accepted.
        QTemporaryDir dir;
        const QString done = dir.filePath(QStringLiteral("done.mp4"));
        const QString half = dir.filePath(QStringLiteral("half.mp4"));
        // Entry "a" has its final file, so the transfer had ended even though the registry still
        // says downloading.
        writeFile(done, QByteArray(300, 'd'));
        // Entry "b" has just a partial file of 70 bytes, and "c" has neither file.
        writeFile(half + QStringLiteral(".part"), QByteArray(70, 'h'));
        const QByteArray file =
            QStringLiteral(
                R"([{"id":"a","savePath":"%1","status":"downloading","bytesReceived":5,"totalBytes":9,"error":"x"},
                {"id":"b","savePath":"%2","status":"downloading","bytesReceived":5,"totalBytes":900,"speedBps":3.5},
                {"id":"c","savePath":"%3","status":"downloading","bytesReceived":5,"totalBytes":900},
                {"id":"d","status":"zzz","createdAt":"2020-01-01T00:00:00.000"},
                {"id":"e","status":"completed","updatedAt":"2020-01-01T00:00:00.000"}])")
                .arg(done, half, dir.filePath(QStringLiteral("gone.mp4")))
                .toUtf8();
        const QString registry = dir.filePath(QStringLiteral("downloads.json"));
        writeFile(registry, file);
        MovieDownloadManager m([] { return RequestRules(); });
        m.setRegistryFile(registry);
        QSignalSpy changed(&m, &MovieDownloadManager::entriesChanged);
        // One millisecond of slack, so the comparison with createdAt does not hang on rounding.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        awaitTask(m.ensureLoaded());
        // Listeners hear of the loaded list once, not once for each repaired entry.
        QCOMPARE(changed.size(), 1);
        const auto list = m.entries();
        QCOMPARE(list.size(), 5);
        QCOMPARE(list[0].status, DownloadStatus::completed);
        // The size on disk replaces both stored numbers, 5 and 9.
        QCOMPARE(list[0].bytesReceived, 300);
        QCOMPARE(list[0].totalBytes, 300);
        QVERIFY(!list[0].error);
        QCOMPARE(list[1].status, DownloadStatus::canceled);
        // The partial file on disk overrides the stored 5, while the total of 900 is kept because
        // the file cannot tell it.
        QCOMPARE(list[1].bytesReceived, 70);
        QCOMPARE(list[1].totalBytes, 900);
        QCOMPARE(list[1].speedBps, 0.0);
        QCOMPARE(list[1].error, std::optional<QString>(QStringLiteral("Прервано")));
        QCOMPARE(list[2].status, DownloadStatus::canceled);
        // Without a partial file there is nothing to measure, so the stored count stays.
        QCOMPARE(list[2].bytesReceived, 5);
        // The unknown status "zzz" is read as failed instead of making the whole registry
        // unreadable.
        QCOMPARE(list[3].status, DownloadStatus::failed);
        QCOMPARE(list[4].status, DownloadStatus::completed);
        // "e" had no createdAt: the time of loading, stored by the next write.
        QVERIFY(list[4].createdAt >= before);
        // Read back from disk to show that loading also saved its repairs; otherwise they would
        // have to be made again at every start.
        const auto stored = DownloadEntry::decodeList(readFile(registry));
        // Compared as text with milliseconds, the form in which the time survives being written
        // and read.
        QCOMPARE(stored.at(4).createdAt.toString(Qt::ISODateWithMs), list[4].createdAt.toString(Qt::ISODateWithMs));
        QCOMPARE(stored.at(1).status, DownloadStatus::canceled);

        // Loading runs once.
        writeFile(registry, "[]");
        // The file was emptied just before, so five remaining entries prove that it was not read a
        // second time.
        awaitTask(m.ensureLoaded());
        QCOMPARE(m.entries().size(), 5);
    }

    void missingRegistryStaysEmptyAndUnwritten()
    {
        QTemporaryDir dir;
        MovieDownloadManager m([] { return RequestRules(); });
        m.setRegistryFile(dir.filePath(QStringLiteral("downloads.json")));
        awaitTask(m.ensureLoaded());
        QVERIFY(m.entries().isEmpty());
        // Loading by itself must not create a registry; the file appears with the first real
        // change.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("downloads.json"))));
    }

    // An unreadable registry starts empty and is replaced, but its text is
    // kept aside rather than lost; a second damage keeps its own copy beside
    // the first, and each copy is told once.
    void unreadableRegistryIsKeptAside()
    {
        QTemporaryDir dir;
        const QString registry = dir.filePath(QStringLiteral("downloads.json"));
        // Two kinds of damage: valid JSON with text where a number belongs, and JSON that breaks
        // off in the middle.
        const QList<QByteArray> damages{R"([{"id":"a","bytesReceived":"12"}])", QByteArray("[{\"id\":\"b\",")};
        QStringList copies;
        for (const QByteArray &bad : damages) {
            writeFile(registry, bad);
            // A new manager for each round, because one manager loads its registry only once.
            MovieDownloadManager m([] { return RequestRules(); });
            m.setRegistryFile(registry);
            // Registered before loading; the test fails if the manager stays silent about the
            // damage.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MovieDownloadManager load: ")));
            awaitTask(m.ensureLoaded());
            QVERIFY(m.entries().isEmpty());
            QCOMPARE(readFile(registry), QByteArray("[]"));
            const QString copy = m.takeDamagedCopy();
            QVERIFY(copy.startsWith(registry + QStringLiteral(".damaged-")));
            // Asking takes the path away, so the user is told about a copy once.
            QCOMPARE(m.takeDamagedCopy(), QString());
            copies.append(copy);
        }
        // Both copies come from the same registry name within a short time and still must not
        // overwrite each other.
        QVERIFY(copies.at(0) != copies.at(1));
        QCOMPARE(readFile(copies.at(0)), damages.at(0));
        QCOMPARE(readFile(copies.at(1)), damages.at(1));
    }

    // A write requested while another runs must still reach the file, and
    // the file is replaced whole (a new file renamed over the old one).
    void persistKeepsTheLastStateAndReplacesWhole()
    {
        Fixture f;
        writeFile(f.path(QStringLiteral("downloads.json")), "[]");
        // The word struct is needed because a function of the same name hides the type.
        struct stat before { };
        QCOMPARE(::stat(QFile::encodeName(f.path(QStringLiteral("downloads.json"))).constData(), &before), 0);
        // The registry is loaded before the start, so later writes come from the changes below and
        // not from loading.
        awaitTask(f.manager.ensureLoaded());
        ScriptedResponse slow;
        slow.body = m_body;
        slow.chunkDelayMs = 50;
        m_http.route(QStringLiteral("/slow2.bin"), slow);
        const auto e = f.start(m_http.url(QStringLiteral("/slow2.bin")), f.path(QStringLiteral("x.mp4")));
        // The start's write is still under way: these changes come during it.
        auto t1 = f.manager.cancel(e->id);
        // Both tasks are begun before either is awaited, so that their writes overlap with each
        // other and with the one from the start.
        auto t2 = f.manager.deleteEntry(e->id);
        awaitTask(std::move(t1));
        awaitTask(std::move(t2));
        // Fixture::settle cannot be used here, since it looks up the entry that was just deleted.
        QVERIFY(QTest::qWaitFor([&] { return !f.manager.isRunning(e->id); }, 10000));
        awaitTask(f.manager._persist());
        // The last requested state wins: neither the running nor the canceled entry may come back
        // through an earlier write that finishes late.
        QCOMPARE(f.registry(), QByteArray("[]"));
        struct stat after { };
        QCOMPARE(::stat(QFile::encodeName(f.path(QStringLiteral("downloads.json"))).constData(), &after), 0);
        // Writing into the old file would keep its inode; a different number shows that a new file
        // took its place, so a reader never meets half a registry.
        QVERIFY(before.st_ino != after.st_ino);
    }
};

QTEST_GUILESS_MAIN(TestMovieDownloadManager)
#include "test_movie_download_manager.moc"
