/*
 * Checks that a response's status line and headers are read with repeated headers kept apart,
 * which a redirect with two Location lines depends on. Two scripted loopback servers, one plain
 * and one with TLS, are given their routes once in initTestCase() and are shared by the network
 * cases. Those cases compare the returned head, the request the server recorded, or the kind of
 * HttpError raised. The parse() cases need no server and feed raw bytes straight to
 * ResponseHead::parse().
 */
#include "core/http_error.h"
#include "core/response_head_reader.h"
#include "core/tls_config.h"

#include "../support/await_task.h"
#include "../support/scripted_http_server.h"
#include "../support/test_certificates.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

using Headers = QList<QPair<QByteArray, QByteArray>>;
// The alias is needed because the comma inside QPair would otherwise split the macro's argument in
// two.
Q_DECLARE_METATYPE(Headers)

class TestResponseHeadReader : public QObject {
    Q_OBJECT

    ScriptedHttpServer m_http;
    ScriptedHttpServer m_https;
    TestCertificates m_certs;
    QTemporaryDir m_dir;
    // Holds the authority that signs for m_https. Passing it to TlsConfig is what makes the https
    // row succeed.
    QString m_caFile;

private slots:
    void initTestCase()
    {
        QVERIFY(m_http.listen(QHostAddress::LocalHost));
        // The certificates are handed over before listen(), so the first connection already meets
        // TLS.
        m_https.useTls(m_certs);
        QVERIFY(m_https.listen(QHostAddress::LocalHost));
        m_caFile = m_dir.filePath(QStringLiteral("ca.pem"));
        QVERIFY(m_certs.writeCaFile(m_caFile));

        ScriptedResponse two = ScriptedResponse::redirect("/a");
        // A second header with the same name in other letter case. A reader that merged, replaced
        // or compared names exactly would lose one of the two.
        two.headers << qMakePair(QByteArrayLiteral("location"), QByteArrayLiteral("/b"));
        // Puts far more data behind the head than the head itself holds, so the read is tried with
        // a body still arriving.
        two.body = QByteArray(100'000, 'x');
        m_http.route(QStringLiteral("/two"), two);
        m_https.route(QStringLiteral("/two"), two);
        m_http.route(QStringLiteral("/stall"), ScriptedResponse::stall());
        m_http.route(QStringLiteral("/hangup"), ScriptedResponse::hangUp());
        ScriptedResponse huge = ScriptedResponse::empty(200);
        // Names and values alone come to about 105,000 bytes: 2000 values of 40 bytes plus 24,890
        // bytes of names. The "head too long" row relies on this exceeding the reader's limit.
        for (int i = 0; i < 2000; ++i)
            huge.headers << qMakePair("X-Filler-" + QByteArray::number(i), QByteArray(40, 'f'));
        m_http.route(QStringLiteral("/huge"), huge);
    }

    // Both Location lines reach the caller, over plain HTTP and over TLS,
    // and the request carries the caller's headers but no injected lines.
    void seesEveryLocation_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addRow("http") << false;
        QTest::addRow("https") << true;
    }
    void seesEveryLocation()
    {
        QFETCH(bool, tls);
        ScriptedHttpServer &server = tls ? m_https : m_http;
        // Both rows ask for the same path. Clearing first ensures that lastRequest() returns what
        // this read sent.
        server.clearRequests();
        // The last value contains a line break that would start a header of its own if sent as it
        // is. The checks below want the whole X-Evil header left out, not just cut at the break.
        const Headers headers{{"Referer", "https://example.test/"}, {"Range", "bytes=10-"}, {"X-Evil", "a\r\nInjected: yes"}};
        const ResponseHead head = awaitTask(ResponseHeadReader::read(QUrl(server.url(QStringLiteral("/two?k=v%20w"))), headers,
                                                                     TlsConfig::configuration(m_caFile), 5000));
        QCOMPARE(head.status, 302);
        QCOMPARE(head.values("Location"), (QList<QByteArray>{"/a", "/b"}));
        const auto request = server.lastRequest(QStringLiteral("/two"));
        QVERIFY(request);
        // The query must arrive still percent-encoded. Decoding %20 on the way would change the
        // address the caller asked for.
        QCOMPARE(request->rawQuery, QByteArray("k=v%20w"));
        QCOMPARE(request->header("referer"), QByteArray("https://example.test/"));
        QCOMPARE(request->header("range"), QByteArray("bytes=10-"));
        QVERIFY(!request->hasHeader("x-evil"));
        QVERIFY(!request->hasHeader("injected"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<int>("kind");
        // The kind travels as int so that the column needs no metatype for the enum. This row
        // alone withholds the CA file, so the handshake fails before a head arrives.
        QTest::addRow("untrusted certificate") << m_https.url(QStringLiteral("/two")) << false << int(HttpError::Kind::Tls);
        QTest::addRow("no answer") << m_http.url(QStringLiteral("/stall")) << true << int(HttpError::Kind::ConnectTimeout);
        QTest::addRow("hang-up") << m_http.url(QStringLiteral("/hangup")) << true << int(HttpError::Kind::Connection);
        QTest::addRow("head too long") << m_http.url(QStringLiteral("/huge")) << true << int(HttpError::Kind::Connection);
        // Counts on nothing listening on port 1 of the loopback address.
        QTest::addRow("refused") << QStringLiteral("http://127.0.0.1:1/") << true << int(HttpError::Kind::Connection);
    }
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(bool, trustCa);
        QFETCH(int, kind);
        try {
            awaitTask(ResponseHeadReader::read(QUrl(url), {}, TlsConfig::configuration(trustCa ? m_caFile : QString()), 300));
            QFAIL("read succeeded");
        } catch (const HttpError &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY(!e.url().hasQuery());
        }
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status");
        QTest::addColumn<Headers>("headers");
        // The space after the colon is optional and trailing space is trimmed, so "location:/b "
        // gives "/b". Names keep the letter case they were sent in.
        QTest::addRow("crlf") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /a\r\nlocation:/b \r\n\r\n") << 302
                              << Headers{{"Location", "/a"}, {"location", "/b"}};
        QTest::addRow("bare lf, no reason") << QByteArray("HTTP/1.0 200\nX: 1\n\n") << 200 << Headers{{"X", "1"}};
        QTest::addRow("empty value") << QByteArray("HTTP/1.1 204 No Content\r\nX:\r\n\r\n") << 204 << Headers{{"X", ""}};
        const Headers none;
        // From here on -1 stands for a head that must be rejected as a whole. In this row the line
        // starting with a space would continue the previous header, and a partial result "/a" is
        // not acceptable.
        QTest::addRow("folded line") << QByteArray("HTTP/1.1 302 x\r\nLocation: /a\r\n /b\r\n\r\n") << -1 << none;
        QTest::addRow("no colon") << QByteArray("HTTP/1.1 302 x\r\nLocation /a\r\n\r\n") << -1 << none;
        QTest::addRow("space in name") << QByteArray("HTTP/1.1 302 x\r\nLoc ation: /a\r\n\r\n") << -1 << none;
        QTest::addRow("http/2 line") << QByteArray("HTTP/2 302\r\n\r\n") << -1 << none;
        QTest::addRow("status letters") << QByteArray("HTTP/1.1 3x2 x\r\n\r\n") << -1 << none;
        QTest::addRow("status four digits") << QByteArray("HTTP/1.1 3020 x\r\n\r\n") << -1 << none;
        // A plain integer conversion would read "+30" as 30. The three characters after the
        // version must all be digits.
        QTest::addRow("signed status") << QByteArray("HTTP/1.1 +30 x\r\n\r\n") << -1 << none;
        QTest::addRow("empty") << QByteArray() << -1 << none;
    }
    void parse()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        QFETCH(Headers, headers);
        const auto parsed = ResponseHead::parse(head);
        // Compared before the content, so a rejected head expected to parse, or the reverse, fails
        // here and the optional is read only when it is set.
        QCOMPARE(parsed.has_value(), status >= 0);
        if (parsed) {
            QCOMPARE(parsed->status, status);
            QCOMPARE(parsed->headers, headers);
        }
    }
};

QTEST_GUILESS_MAIN(TestResponseHeadReader)
#include "test_response_head_reader.moc"
