/*
 * Checks HttpClient against a scripted TLS server on loopback addresses: certificate trust,
 * accepted statuses, time-outs, redirects and what an error may reveal. init() builds a new
 * environment for every case and data row, so routes and recorded requests never carry over. A
 * case scripts its route first, then creates a client with short time-outs and sends one request.
 * It looks at the response, at the HttpError caught by failureOf(), or at the requests the server
 * recorded.
 */
#include "api_test_env.h"
#include "core/http_error.h"
#include "data/api/http_client.h"

#include <QNetworkRequest>
#include <QTest>

using namespace std::chrono_literals;

class TestHttpClient : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnv> m_env;

    // The base address ends in a slash, so a relative "x" resolves to /api-vyx/x. Without the
    // slash the last path segment would be replaced. Both time-outs are 400 ms, which keeps the
    // stalling cases short and is the figure their delays are chosen against.
    HttpClient::Options fast(HttpClient::Interceptor interceptor = {}) const
    {
        return HttpClient::Options{QUrl(m_env->origin("127.0.0.1") + QStringLiteral("/api-vyx/")), 400ms, 400ms,
                                   std::move(interceptor)};
    }

    /// Runs a request; the error it raised, or none on success.
    static std::optional<HttpError> failureOf(HttpClient &client, HttpRequest request)
    {
        // Only HttpError is turned into a result. Any other exception passes through and fails the
        // test.
        try {
            awaitTask(client.send(std::move(request)));
        } catch (const HttpError &e) {
            return e;
        }
        return std::nullopt;
    }

    // The address may be relative, in which case the client completes it from its base address.
    static HttpRequest get(const QString &url)
    {
        HttpRequest r;
        r.url = QUrl(url);
        return r;
    }

private slots:
    void init() { m_env = std::make_unique<ApiTestEnv>(); }

    void cleanup() { m_env.reset(); }

    void verifiesTheServerAgainstTheConfiguredCa_data()
    {
        QTest::addColumn<QString>("trust");
        QTest::addColumn<bool>("succeeds");
        QTest::addRow("configured CA") << QStringLiteral("configured") << true;
        QTest::addRow("no extra CA") << QStringLiteral("none") << false;
        // A well-formed CA file that did not sign the server's certificate. It shows that the
        // chain itself is checked, not merely that some file was given.
        QTest::addRow("another CA") << QStringLiteral("other") << false;
        QTest::addRow("CA file missing") << QStringLiteral("missing") << false;
    }

    void verifiesTheServerAgainstTheConfiguredCa()
    {
        QFETCH(QString, trust);
        QFETCH(bool, succeeds);
        QString ca = m_env->caFile;
        if (trust == QLatin1String("none"))
            ca.clear();
        // The path is set but no file exists there. The connection must then fail and not go on
        // without verification.
        if (trust == QLatin1String("missing"))
            ca = m_env->dir.filePath(QStringLiteral("absent.pem"));
        if (trust == QLatin1String("other")) {
            ca = m_env->dir.filePath(QStringLiteral("other.pem"));
            QVERIFY(TestCertificates::untrusted().writeCaFile(ca));
        }
        // Replaces the configuration before the client is created, so that the client works with
        // the chosen CA.
        AppConfig::set(m_env->config(ca));
        m_env->server.route(QStringLiteral("/api-vyx/x"), ScriptedResponse::json("{}"));

        HttpClient client(fast());
        const auto error = failureOf(client, get(QStringLiteral("x")));
        if (succeeds) {
            // error is empty exactly when this check passes, so what() may be called only behind
            // the test for a value.
            QVERIFY2(!error, error ? error->what() : "");
        } else {
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpError::Kind::Tls);
            // The handshake fails before any HTTP is exchanged, so there is no status to report.
            QVERIFY(!error->status());
        }
    }

    void statusesOutsideTheAcceptedRangeRaiseWithStatusAndBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("belowFiveHundredAccepted");
        QTest::addColumn<bool>("raises");
        QTest::addRow("200") << 200 << false << false;
        QTest::addRow("204") << 204 << false << false;
        QTest::addRow("401") << 401 << false << true;
        QTest::addRow("404") << 404 << false << true;
        QTest::addRow("500") << 500 << false << true;
        // The same 404 raises or passes depending only on the request's own acceptStatus, which
        // takes the place of the default rule.
        QTest::addRow("404 accepted") << 404 << true << false;
        QTest::addRow("401 accepted") << 401 << true << false;
        QTest::addRow("500 not accepted") << 500 << true << true;
        QTest::addRow("503 not accepted") << 503 << true << true;
    }

    void statusesOutsideTheAcceptedRangeRaiseWithStatusAndBody()
    {
        QFETCH(int, status);
        QFETCH(bool, belowFiveHundredAccepted);
        QFETCH(bool, raises);
        // A 204 answer has no content, so its body is left empty. The body check in the catch
        // block is not reached for that row.
        m_env->server.route(QStringLiteral("/api-vyx/s"),
                            ScriptedResponse::json(status == 204 ? QByteArray() : "{\"detail\":\"x\"}", status));
        HttpClient client(fast());
        HttpRequest request = get(QStringLiteral("s"));
        if (belowFiveHundredAccepted)
            request.acceptStatus = [](int s) { return s < 500; };
        try {
            const HttpResponse response = awaitTask(client.send(request));
            // A status that should have raised arrives here as a normal response and fails on this
            // line. The catch block holds the opposite check.
            QVERIFY(!raises);
            QCOMPARE(response.status, status);
        } catch (const HttpError &e) {
            QVERIFY2(raises, e.what());
            QCOMPARE(e.kind(), HttpError::Kind::Status);
            QCOMPARE(e.status(), std::optional<int>(status));
            QCOMPARE(e.body(), QByteArray("{\"detail\":\"x\"}"));
        }
    }

    void misbehavingPeersGiveTheMatchingError_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("kind");
        using A = ScriptedResponse::Action;
        using K = HttpError::Kind;
        QTest::addRow("no answer") << int(A::Stall) << 0 << int(K::ConnectTimeout);
        // 1500 ms is well past the 400 ms limit. The connection itself is made, so this shows that
        // the connect time-out also covers the wait for the answer to begin.
        QTest::addRow("answer later than the connect time-out") << int(A::Respond) << 1500 << int(K::ConnectTimeout);
        // Here the answer has begun and then stops, so the receive time-out applies and not the
        // connect one.
        QTest::addRow("body stalls") << int(A::StallBody) << 0 << int(K::ReceiveTimeout);
        QTest::addRow("hang-up") << int(A::HangUp) << 0 << int(K::Connection);
    }

    void misbehavingPeersGiveTheMatchingError()
    {
        QFETCH(int, action);
        QFETCH(int, delayMs);
        QFETCH(int, kind);
        // Gives a body of 4002 bytes, so that StallBody has something to break off in the middle.
        ScriptedResponse response = ScriptedResponse::json(QByteArray(4000, ' ') + "{}");
        response.action = ScriptedResponse::Action(action);
        response.delayMs = delayMs;
        m_env->server.route(QStringLiteral("/api-vyx/slow"), response);
        HttpClient client(fast());
        const auto error = failureOf(client, get(QStringLiteral("slow")));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        // Holds for the stalled body as well: a status that was received before the time-out is
        // not passed on as if the request had been answered.
        QVERIFY(!error->status());
    }

    void slowButSteadyAnswerWithinTheTimeOutsSucceeds()
    {
        ScriptedResponse response = ScriptedResponse::json("[1]");
        // 150 ms is below the 400 ms limits, the counterpart to the 1500 ms row above.
        response.delayMs = 150;
        m_env->server.route(QStringLiteral("/api-vyx/steady"), response);
        HttpClient client(fast());
        QCOMPARE(awaitTask(client.send(get(QStringLiteral("steady")))).body, QByteArray("[1]"));
    }

    void redirectsRerunTheInterceptorAndKeepOwnHeadersOnlyOnTheSameOrigin()
    {
        // Same server, other loopback address. The host differs, and that alone makes it another
        // origin.
        const QByteArray elsewhere = (m_env->origin("127.0.0.4") + QStringLiteral("/final")).toUtf8();
        m_env->server.route(QStringLiteral("/api-vyx/start"), ScriptedResponse::redirect("/api-vyx/same", 302));
        // The chain is start, 302 to same, 307 to /final on the other host. One request thus
        // passes a redirect inside its origin and one that leaves it.
        m_env->server.route(QStringLiteral("/api-vyx/same"), ScriptedResponse::redirect(elsewhere, 307));
        m_env->server.route(QStringLiteral("/final"), ScriptedResponse::json("{\"ok\":1}"));
        // Marks the request only on the first address, like the catalogue interceptor.
        HttpClient client(fast([](QNetworkRequest &r) {
            // Decides by the address of the request it is given, so the header shows for which hop
            // the interceptor ran.
            if (r.url().host() == QLatin1String("127.0.0.1"))
                r.setRawHeader("X-Marked", "1");
        }));
        HttpRequest request = get(QStringLiteral("start"));
        // Set by the caller and not by the interceptor, so that the two kinds of header can be
        // followed separately.
        request.headers << qMakePair(QByteArrayLiteral("Category"), QByteArrayLiteral("all"));
        const HttpResponse response = awaitTask(client.send(request));
        QCOMPARE(response.body, QByteArray("{\"ok\":1}"));
        QCOMPARE(response.url.host(), QStringLiteral("127.0.0.4"));

        const auto same = m_env->server.lastRequest(QStringLiteral("/api-vyx/same"));
        QVERIFY(same);
        QCOMPARE(same->header("category"), QByteArray("all"));
        // The mark is present after the first redirect, so the second request was marked too.
        QCOMPARE(same->header("x-marked"), QByteArray("1"));
        const auto final = m_env->server.lastRequest(QStringLiteral("/final"));
        QVERIFY(final);
        // The caller's header must stop at the border between origins, or it would be disclosed to
        // a host it was not meant for.
        QVERIFY(!final->hasHeader("category"));
        // The interceptor adds nothing for this host, so a mark here could only have been carried
        // over from the previous request.
        QVERIFY(!final->hasHeader("x-marked"));
    }

    void redirectToPlainHttpIsRefused()
    {
        // Host and port stay the same and only the scheme drops to http, so the refusal can be due
        // to nothing but the lost encryption.
        m_env->server.route(
            QStringLiteral("/api-vyx/down"),
            ScriptedResponse::redirect(QStringLiteral("http://127.0.0.1:%1/x").arg(m_env->server.port()).toUtf8()));
        HttpClient client(fast());
        const auto error = failureOf(client, get(QStringLiteral("down")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpError::Kind::Redirect);
    }

    void errorsDoNotCarryTheQuery()
    {
        m_env->server.route(QStringLiteral("/api-vyx/q"), ScriptedResponse::empty(500));
        HttpClient client(fast());
        // The server answers 500 for this path, which yields an error that knows the full address.
        // Neither its text nor its url() may repeat the query, since errors tend to end up in
        // logs.
        const auto error = failureOf(client, get(QStringLiteral("q?token=secret123")));
        QVERIFY(error);
        QVERIFY(!QString::fromUtf8(error->what()).contains(QLatin1String("secret123")));
        QVERIFY(!error->url().toString().contains(QLatin1String("secret123")));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
