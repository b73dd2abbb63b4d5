// Hostile answers to a download and its continuation: none of them may end
// as a completed file made of the wrong bytes.
#include "data/downloads/download_answer.h"
#include "data/downloads/download_http_client.h"
#include "data/downloads/download_transfer.h"
#include "data/downloads/movie_download_manager.h"
// The shared server of tests/support, not the older copy beside this file.
#include <scripted_http_server.h>

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fills a buffer with a pattern that depends on position and seed. The term i / 251 breaks the
// 256-byte period of i * 31, so a piece put 256 or 1000 bytes off no longer matches. With seed 1,
// byte 0 is 1 and byte 251 is (7781 + 1 + 1) & 0xff = 103. Seeds 1 and 2 give buffers that differ
// in every byte.
QByteArray payload(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 31 + seed + i / 251) & 0xff);
    return b;
}

// A file that cannot be opened reads as empty, so a missing file fails a comparison with non-empty
// bytes instead of needing its own check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The folder must already exist, and the function has to return
// void because QVERIFY leaves it with a bare return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One download into a throw-away folder with a save dialog that answers at once.
struct Fixture {
    // Declared before the members that use it: target is built from it, and members are destroyed
    // in reverse order, so the manager is gone before the folder is removed.
    QTemporaryDir dir;
    MovieDownloadManager manager{[] { return RequestRules(); }};
    QString target = dir.filePath(QStringLiteral("film.mp4"));

    Fixture()
    {
        // The registry lives in the same folder, so every Fixture starts with an empty list and no
        // test sees entries of another.
        manager.setRegistryFile(dir.filePath(QStringLiteral("downloads.json")));
        // A copy: GCC 12 moves a member named in co_return out of the object.
        manager.setSaveFileChooser([this](QString, QString) -> QCoro::Task<std::optional<QString>> {
            const QString chosen = target;
            co_return chosen;
        });
    }

    // Runs one download from start to end and returns a copy of its last state. Called twice on
    // the same Fixture it uses the same path, so the second call meets whatever partial file the
    // first one left.
    DownloadEntry download(const QString &url)
    {
        MovieDownloadManager::StartRequest r;
        r.movieId = QStringLiteral("m");
        r.movieTitle = QStringLiteral("Film");
        r.url = url;
        r.voice = QStringLiteral("v");
        // The optional is empty when no entry was made. There is then nothing to return, so the
        // whole program is stopped.
        const auto started = QCoro::waitFor(manager.startWithSaveDialog(r));
        if (!started)
            qFatal("no entry");
        // The wait runs the event loop, which the transfer needs to advance. A timeout only warns;
        // the caller's check of the status then sees an entry that has not ended.
        if (!QTest::qWaitFor([&] { return !manager.isRunning(started->id); }, 20000))
            qWarning("transfer did not end");
        QCoro::waitFor(manager._persist());
        // Looked up again by id, because the value returned by the start is a copy from before the
        // transfer ran.
        return *manager.findById(started->id);
    }
};

} // namespace

// Each test scripts one server through a handler and judges the download by the entry, the files
// on disk and the recorded requests. Handlers capture locals of their test by reference, so every
// test installs its own before its first request.
class TestDownloadResume : public QObject {
    Q_OBJECT

    ScriptedHttpServer m_http;
    // The two versions have the same length, so a size check alone cannot tell them apart; only
    // the content or the validator can.
    const QByteArray m_v1 = payload(200'000, 1);
    const QByteArray m_v2 = payload(200'000, 2);

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/film.bin").arg(m_http.port()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_http.listen(QHostAddress(QHostAddress::LocalHost))); }
    // Runs before every data row as well, so request counts start from zero each time.
    void init() { m_http.clearRequests(); }

    // A partial file of 100,000 bytes of the first version, with what was
    // kept beside it, meets a first answer to its range request. Requests
    // without a range get the server's current file whole.
    void continuationIsCheckedBeforeAppending_data()
    {
        // The rows differ in what the server says to the range request. One request means the
        // first answer settled the download; two mean it was rejected and the file was fetched
        // again from the start.
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<bool>("changed"); // the server now holds the second version
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<QByteArray>("etag");
        // Offset in the server's current file at which the body of a 206 begins, independent of
        // what Content-Range claims.
        QTest::addColumn<int>("bodyFrom");
        QTest::addColumn<int>("requests");
        const QByteArray half = payload(200'000, 1).left(100'000);
        // The validator is stored with its own quotation marks, as an ETag carries them, hence the
        // double escaping.
        const QByteArray kept = "{\"validator\":\"\\\"v1\\\"\",\"total\":200000}";
        // The only row whose answer is appended: 100,000 bytes on disk plus 100,000 from the
        // server make 200,000.
        QTest::addRow("same file continues")
            << half << kept << false << 206 << QByteArray("bytes 100000-199999/200000") << QByteArray("\"v1\"") << 100'000 << 1;
        // The validator no longer matches, so the server sends a 200 with everything. That body
        // replaces the partial file and no second request is needed.
        QTest::addRow("changed file comes whole")
            << half << kept << true << 200 << QByteArray() << QByteArray("\"v2\"") << 0 << 1;
        // A 206 that starts at 0 instead of 100,000. Appended, it would give a file of 300,000
        // bytes.
        QTest::addRow("range from zero") << half << kept << false << 206 << QByteArray("bytes 0-199999/200000")
                                         << QByteArray("\"v1\"") << 0 << 2;
        // Overlaps the partial file by 1000 bytes; appending it would give 201,000 bytes with the
        // second half shifted.
        QTest::addRow("range 1000 bytes early")
            << half << kept << false << 206 << QByteArray("bytes 99000-199999/200000") << QByteArray("\"v1\"") << 99'000 << 2;
        // There is no ETag here, so the total of 250,000 against the kept 200,000 is the only sign
        // that the file changed.
        QTest::addRow("total disagrees") << half << kept << true << 206 << QByteArray("bytes 100000-249999/250000")
                                         << QByteArray() << 100'000 << 2;
        // The body holds the right bytes, but nothing states where they belong, so they are
        // fetched again rather than assumed to fit.
        QTest::addRow("no content-range") << half << kept << false << 206 << QByteArray() << QByteArray() << 100'000 << 2;
        // Range and total fit exactly; only the ETag shows that these bytes belong to another
        // version.
        QTest::addRow("other validator on 206")
            << half << kept << true << 206 << QByteArray("bytes 100000-199999/200000") << QByteArray("\"v2\"") << 100'000 << 2;
        // The range starts at 200,000, the end of the file. The total in the 416 equals the size
        // on disk, so the partial file is accepted as complete without another request.
        QTest::addRow("416, partial file whole")
            << payload(200'000, 1) << kept << false << 416 << QByteArray("bytes */200000") << QByteArray() << 0 << 1;
        // 250,000 bytes on disk against a total of 200,000: the partial file cannot be a beginning
        // of this file and is dropped.
        QTest::addRow("416, partial file too long") << payload(200'000, 1) + QByteArray(50'000, 'j') << QByteArray() << false
                                                    << 416 << QByteArray("bytes */200000") << QByteArray() << 0 << 2;
        // The partial file is in fact whole, but the answer gives no total to confirm it, so it is
        // fetched again.
        QTest::addRow("416 without a total")
            << payload(200'000, 1) << kept << false << 416 << QByteArray() << QByteArray() << 0 << 2;
    }
    void continuationIsCheckedBeforeAppending()
    {
        QFETCH(QByteArray, part);
        QFETCH(QByteArray, meta);
        QFETCH(bool, changed);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(QByteArray, etag);
        QFETCH(int, bodyFrom);
        QFETCH(int, requests);
        const QByteArray current = changed ? m_v2 : m_v1;
        // Plays both roles of the server: a plain request gets the current file with its true
        // ETag, a range request gets the answer of the data row.
        m_http.setHandler([&](const RecordedRequest &request) {
            ScriptedResponse r;
            r.headers << qMakePair(QByteArrayLiteral("ETag"), changed ? QByteArray("\"v2\"") : QByteArray("\"v1\""));
            if (!request.hasHeader("range")) {
                r.body = current;
                return r;
            }
            r.status = status;
            // Drops the ETag set above, so that a range answer carries just the headers its row
            // names. An empty column leaves the header out altogether.
            r.headers.clear();
            if (!etag.isEmpty())
                r.headers << qMakePair(QByteArrayLiteral("ETag"), etag);
            if (!contentRange.isEmpty())
                r.headers << qMakePair(QByteArrayLiteral("Content-Range"), contentRange);
            // A 416 has no body. A 200 always carries the whole file, whatever bodyFrom says.
            if (status != 416)
                r.body = status == 200 ? current : current.mid(bodyFrom);
            return r;
        });
        Fixture f;
        // Both files must be in place before the download starts, since the requested offset and
        // the validator come from them.
        writeFile(f.target + QStringLiteral(".part"), part);
        if (!meta.isEmpty())
            writeFile(DownloadTransfer::metaPath(f.target), meta);

        const DownloadEntry e = f.download(url());
        QCOMPARE(e.status, DownloadStatus::completed);
        // The decisive check: whichever way the answer was handled, the result is the version the
        // server holds now, never a mix of the two.
        QCOMPARE(readFile(f.target), current);
        // Counts bytes of the finished file, so a rejected partial file must not be added to the
        // second fetch.
        QCOMPARE(e.bytesReceived, qint64(current.size()));
        QCOMPARE(m_http.requests().size(), requests);
        const RecordedRequest first = m_http.requests().first();
        // The offset is the size on disk: "bytes=100000-" for the half file, "bytes=250000-" for
        // the one that is too long.
        QCOMPARE(first.header("range"), QByteArray("bytes=") + QByteArray::number(part.size()) + "-");
        if (!meta.isEmpty())
            QCOMPARE(first.header("if-range"), QByteArray("\"v1\""));
        // The second request has to ask for the whole file; with a range it could get the same
        // unusable answer again.
        if (requests > 1)
            QVERIFY(!m_http.requests().last().hasHeader("range"));
        // Anything left here would be taken for the beginning of the next download to this path.
        QVERIFY(!QFile::exists(f.target + QStringLiteral(".part")));
        QVERIFY(!QFile::exists(DownloadTransfer::metaPath(f.target)));
    }

    // A server that answers every request with a range that does not fit
    // fails the download; it never completes.
    void misplacedRangeTwiceFails()
    {
        // The request is ignored on purpose: the second one, sent without a range, gets the same
        // 206.
        m_http.setHandler([&](const RecordedRequest &) {
            ScriptedResponse r;
            r.status = 206;
            r.headers << qMakePair(QByteArrayLiteral("Content-Range"), QByteArrayLiteral("bytes 10-199999/200000"));
            // Header and body agree with each other, 199,990 bytes from offset 10. The offset is
            // wrong for both requests, which need 100,000 and 0.
            r.body = m_v1.mid(10);
            return r;
        });
        Fixture f;
        writeFile(f.target + QStringLiteral(".part"), m_v1.left(100'000));
        // Has to be registered before the download. The test also fails if no such warning is
        // printed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MovieDownloadManager: ")));
        const DownloadEntry e = f.download(url());
        QCOMPARE(e.status, DownloadStatus::failed);
        QVERIFY(!QFile::exists(f.target));
        // One attempt with a range and one without, then the download gives up instead of asking
        // for ever.
        QCOMPARE(m_http.requests().size(), 2);
    }

    // The first answer's validator is kept for the continuation: a strong
    // ETag, else Last-Modified.
    void firstAnswerValidatorIsKept_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("ifRange");
        QTest::addRow("etag") << Headers{{"ETag", "\"abc\""}, {"Last-Modified", "Mon, 14 Dec 2026 10:00:00 GMT"}}
                              << QByteArray("\"abc\"");
        // The W/ prefix marks a weak ETag, which does not promise identical bytes and so cannot
        // guard a continuation; the date is used instead.
        QTest::addRow("weak etag") << Headers{{"ETag", "W/\"abc\""}, {"Last-Modified", "Mon, 14 Dec 2026 10:00:00 GMT"}}
                                   << QByteArray("Mon, 14 Dec 2026 10:00:00 GMT");
        // With nothing to send as If-Range the continuation still takes place, guarded by
        // Content-Range alone.
        QTest::addRow("none") << Headers{} << QByteArray();
    }
    // Works in two stages on one Fixture: a cut answer leaves a partial file and its validator,
    // then a second start must send that validator back.
    void firstAnswerValidatorIsKept()
    {
        QFETCH(Headers, headers);
        QFETCH(QByteArray, ifRange);
        Fixture f;
        ScriptedResponse cut;
        cut.action = ScriptedResponse::Action::RespondAndClose;
        cut.headers = headers;
        // Announces 200,000 bytes while the body below has 80,000 and the connection closes, which
        // makes the transfer fail half way.
        cut.headers << qMakePair(QByteArrayLiteral("Content-Length"), QByteArray::number(m_v1.size()));
        cut.body = m_v1.left(80'000);
        m_http.setHandler([&](const RecordedRequest &) { return cut; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MovieDownloadManager")));
        QCOMPARE(f.download(url()).status, DownloadStatus::failed);
        QCOMPARE(QFileInfo(f.target + QStringLiteral(".part")).size(), 80'000);

        // The rest of the file, with the same validators as before: 80,000 on disk plus 120,000
        // here make 200,000.
        m_http.setHandler([&](const RecordedRequest &) {
            ScriptedResponse r;
            r.status = 206;
            r.headers = headers;
            r.headers << qMakePair(QByteArrayLiteral("Content-Range"), QByteArrayLiteral("bytes 80000-199999/200000"));
            r.body = m_v1.mid(80'000);
            return r;
        });
        const DownloadEntry e = f.download(url());
        QCOMPARE(e.status, DownloadStatus::completed);
        QCOMPARE(readFile(f.target), m_v1);
        QCOMPARE(m_http.requests().last().header("if-range"), ifRange);
        // Comparing values cannot tell a missing header from an empty one, so its presence is
        // checked separately.
        QCOMPARE(m_http.requests().last().hasHeader("if-range"), !ifRange.isEmpty());
    }

    // Bodies that end before the length they announced fail; a length that
    // cannot be read counts as unknown.
    void shortBodies_data()
    {
        QTest::addColumn<QByteArray>("contentLength");
        QTest::addColumn<bool>("completes");
        // Too large for 64 bits, yet it is a number: it counts as longer than the 1000 bytes sent,
        // not as unknown.
        QTest::addRow("huge length") << QByteArray("99999999999999999999999") << false;
        QTest::addRow("longer length") << QByteArray("5000") << false;
        // Must not be read as 12. With no usable length, the closed connection marks the end of
        // the body.
        QTest::addRow("unreadable length") << QByteArray("12abc") << true;
        QTest::addRow("exact length") << QByteArray("1000") << true;
    }
    // Every row sends the same 1000 bytes and closes; just the announced length decides between
    // completed and failed.
    void shortBodies()
    {
        QFETCH(QByteArray, contentLength);
        QFETCH(bool, completes);
        ScriptedResponse r;
        r.action = ScriptedResponse::Action::RespondAndClose;
        r.headers << qMakePair(QByteArrayLiteral("Content-Length"), contentLength);
        r.body = m_v1.left(1000);
        m_http.setHandler([&](const RecordedRequest &) { return r; });
        Fixture f;
        if (!completes)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MovieDownloadManager")));
        const DownloadEntry e = f.download(url());
        QCOMPARE(e.status, completes ? DownloadStatus::completed : DownloadStatus::failed);
        // A failed transfer must leave nothing under the final name, where it would pass for a
        // finished film.
        QCOMPARE(QFile::exists(f.target), completes);
        if (completes)
            QCOMPARE(readFile(f.target), r.body);
    }

    // The user chose an existing file in the save dialog (which asked before
    // replacing it): the download goes into it.
    void existingTargetIsReplacedByTheDownload()
    {
        m_http.setHandler([&](const RecordedRequest &) {
            ScriptedResponse r;
            r.body = m_v1;
            return r;
        });
        Fixture f;
        writeFile(f.target, "old bytes");
        const DownloadEntry e = f.download(url());
        // One request shows that the old file was not taken for a finished download, which would
        // have needed none.
        QCOMPARE(m_http.requests().size(), 1);
        QCOMPARE(e.status, DownloadStatus::completed);
        QCOMPARE(e.bytesReceived, qint64(m_v1.size()));
        QCOMPARE(readFile(f.target), m_v1);
    }

    // A server that stops sending mid-body fails the download once no byte
    // came for the inactivity limit.
    void stalledBodyEndsAfterTheInactivityLimit()
    {
        // The setting is static and so shared by later tests. 300 ms stays far below the 20 s that
        // Fixture::download waits.
        DownloadHttpClient::setDefaultInactivityTimeoutMs(300);
        ScriptedResponse r;
        r.action = ScriptedResponse::Action::StallBody;
        r.body = m_v1;
        m_http.setHandler([&](const RecordedRequest &) { return r; });
        Fixture f;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MovieDownloadManager")));
        const DownloadEntry e = f.download(url());
        // Put back before the first check, because a failing QCOMPARE leaves the function and
        // would leave the short limit to the following tests.
        DownloadHttpClient::setDefaultInactivityTimeoutMs(30'000);
        QCOMPARE(e.status, DownloadStatus::failed);
        QVERIFY(!QFile::exists(f.target));
        // The server stalls after half the body; those 100,000 bytes stay on disk for a later
        // continuation.
        QCOMPARE(QFileInfo(f.target + QStringLiteral(".part")).size(), m_v1.size() / 2);
    }

    // An absent part is reported as -1. In the invalid rows the zeros are placeholders that are
    // never compared.
    void contentRange_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("valid");
        QTest::addRow("range") << QByteArray("bytes 100-499/500") << qint64(100) << qint64(499) << qint64(500) << true;
        QTest::addRow("unknown total") << QByteArray("bytes 0-9/*") << qint64(0) << qint64(9) << qint64(-1) << true;
        QTest::addRow("unsatisfied") << QByteArray("bytes */500") << qint64(-1) << qint64(-1) << qint64(500) << true;
        // Positions count from 0, so the last byte of a 500-byte file is 499 and 500 is already
        // outside.
        QTest::addRow("end past total") << QByteArray("bytes 0-500/500") << qint64(0) << qint64(0) << qint64(0) << false;
        QTest::addRow("reversed") << QByteArray("bytes 9-1/500") << qint64(0) << qint64(0) << qint64(0) << false;
        QTest::addRow("negative") << QByteArray("bytes -1-9/500") << qint64(0) << qint64(0) << qint64(0) << false;
        // A total beyond 64 bits makes the whole header invalid instead of being clipped or
        // wrapped.
        QTest::addRow("overflow") << QByteArray("bytes 0-9/99999999999999999999999") << qint64(0) << qint64(0) << qint64(0)
                                  << false;
        QTest::addRow("other unit") << QByteArray("items 0-9/10") << qint64(0) << qint64(0) << qint64(0) << false;
        QTest::addRow("two stars") << QByteArray("bytes */*") << qint64(0) << qint64(0) << qint64(0) << false;
    }
    void contentRange()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(qint64, total);
        QFETCH(bool, valid);
        const auto r = DownloadAnswer::parseContentRange(text);
        // Checked before the fields are read, since an invalid header yields an empty optional.
        QCOMPARE(r.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(r->first, first);
        QCOMPARE(r->last, last);
        QCOMPARE(r->total, total);
    }
};

// Gives the tests an event loop without a GUI. The .moc include has to follow the class, because a
// Q_OBJECT class declared in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestDownloadResume)
#include "test_download_resume.moc"
