#include "data/update/update_signature.h"
#include "demo_service_process.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <QUrlQuery>
#include <QtEndian>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Sent as the Authorization header by api(), with "Bearer " in front. The service takes it without
// that word too.
const QByteArray kToken = "vyxdemo4k7q2m9x3p8r1t6w5z";
// User key of an account in group 1. Playlist addresses carry it as well, as a part of the path.
const QByteArray kPremium = "vyxprem7demo2user4key9a1";
const QByteArray kFree = "vyxfree3demo8user5key6b2";

// A copy of everything the tests need from a reply, so the reply itself can be released. The
// status is 0 if no HTTP answer arrived.
struct Answer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // finish() stores the names in lower case, so any spelling finds them. An absent header gives
    // an empty value.
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // One value per name: if a header is repeated, the last one stays.
    QHash<QByteArray, QByteArray> headers;
    // Exceptions are turned off, so a body that is no JSON gives a discarded value, for which
    // is_object(), is_array() and contains() are all false.
    json asJson() const { return json::parse(body.toStdString(), nullptr, false); }
};

} // namespace

// The slots share one service process and one network manager. initTestCase() has to succeed
// first, as it fills in the certificates that send() relies on.
class TestDemoService : public QObject {
    Q_OBJECT

private:
    DemoServiceProcess m_service;
    QNetworkAccessManager m_nam;
    // The service's own certificate authority, unknown to the system. It is empty until
    // initTestCase() has run.
    QList<QSslCertificate> m_ca;

    QString url(const QString &host, const QString &pathAndQuery) const { return m_service.url(host, pathAndQuery); }

    // Only starts the request and doesn't wait. The caller must hand the reply to finish(), which
    // also releases it.
    QNetworkReply *send(const QString &address, const QList<QPair<QByteArray, QByteArray>> &headers,
                        const QByteArray &method = "GET", const QByteArray &body = {})
    {
        QNetworkRequest request{QUrl(address)};
        // Works on a copy of the default configuration, so the service's authority is accepted for
        // these requests and not in the whole process.
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(m_ca);
        request.setSslConfiguration(conf);
        for (const auto &[k, v] : headers)
            request.setRawHeader(k, v);
        // A POST without a body, such as the one that adds a comment, goes out without a content
        // type.
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return m_nam.sendCustomRequest(request, method, body);
    }

    Answer finish(QNetworkReply *reply)
    {
        // The reply may be done already, as happens in burstOfRequestsAllSucceed() while an
        // earlier one is awaited. Its signal would not come again, and the spy would sit out the
        // full 30 s.
        if (!reply->isFinished()) {
            QSignalSpy spy(reply, &QNetworkReply::finished);
            spy.wait(30000);
        }
        Answer a;
        // Where a redirect was followed, this is the status of the final answer, not of the
        // redirect.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.body = reply->readAll();
        a.error = reply->error();
        // Header names are case-insensitive in HTTP, so they are stored in one form that header()
        // can look up.
        for (const auto &[k, v] : reply->rawHeaderPairs())
            a.headers.insert(k.toLower(), v);
        // Everything has been copied by now. The reply is freed later, from the event loop.
        reply->deleteLater();
        return a;
    }

    // Adds no credentials. Tests of wrong or missing ones use it directly.
    Answer fetch(const QString &address, const QList<QPair<QByteArray, QByteArray>> &headers = {},
                 const QByteArray &method = "GET", const QByteArray &body = {})
    {
        return finish(send(address, headers, method, body));
    }

    // The path is given without a leading slash, "user/" for example. Each call carries the valid
    // token, so cases without it can't be tested through here.
    Answer api(const QString &pathAndQuery, QList<QPair<QByteArray, QByteArray>> headers = {}, const QByteArray &method = "GET",
               const QByteArray &body = {})
    {
        // Put first because send() sets headers in order and a later one of the same name replaces
        // it. A caller's own Authorization header would therefore win.
        headers.prepend({"Authorization", "Bearer " + kToken});
        return fetch(url(QStringLiteral("127.0.0.1"), QStringLiteral("/api-vyx/") + pathAndQuery), headers, method, body);
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The mode "newer" is what updatePackageMatchesItsAnnouncement() counts on for its first
        // offer.
        QVERIFY2(m_service.start(QStringLiteral("newer"), &error), qPrintable(error));
        m_ca = m_service.caCertificates();
        QCOMPARE(m_ca.size(), 1);
    }

    void cleanupTestCase() { m_service.stop(); }

    // The configuration written for clients names this port and CA.
    void configurationPointsAtTheService()
    {
        QFile file(m_service.configFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const json config = json::parse(file.readAll().toStdString(), nullptr, false);
        // Both sides are brought to int, since QCOMPARE wants matching types.
        QCOMPARE(config["servicePort"].get<int>(), int(m_service.port()));
        QCOMPARE(QString::fromStdString(config["caCertificateFile"].get<std::string>()), m_service.caFile());
        // The guide's base address must end right after the port, without a slash or path.
        QVERIFY(QString::fromStdString(config["epgBaseUrl"].get<std::string>())
                    .endsWith(QStringLiteral(":%1").arg(m_service.port())));
    }

    void everyRequestIsLogged()
    {
        // The answer is not looked at, only the trace the request leaves in the log.
        api(QStringLiteral("domain/"));
        // The log comes from another process and may lag behind the answer, so the check is
        // repeated until the line shows up or the time is over.
        QTRY_VERIFY(m_service.log().contains("127.0.0.1 GET /api-vyx/domain/ 200"));
    }

    // Two checks apply. The token is needed everywhere, with or without "Bearer ". A user key may
    // be left out on catalogue calls, but not on account calls.
    void headerRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("userKey");
        QTest::addColumn<int>("status");
        QTest::addRow("bearer token") << "domain/"
                                      << "Bearer " + kToken << QByteArray() << 200;
        QTest::addRow("bare token") << "domain/" << kToken << QByteArray() << 200;
        QTest::addRow("wrong token") << "domain/" << QByteArray("Bearer nottherighttoken0000000") << QByteArray() << 401;
        QTest::addRow("no token") << "content/" << QByteArray() << QByteArray() << 401;
        // A key that is optional still has to be right when it is sent: the same call without a
        // key gives 200 in the paging test.
        QTest::addRow("unknown key on a catalogue call") << "content/" << kToken << QByteArray("nosuchkey") << 401;
        // The valid token alone does not open an account call.
        QTest::addRow("account without key") << "user/" << kToken << QByteArray() << 401;
        QTest::addRow("account with unknown key") << "orders/" << kToken << QByteArray("nosuchkey") << 401;
        QTest::addRow("account with premium key") << "user/" << kToken << kPremium << 200;
        QTest::addRow("notifications with free key") << "notif/" << kToken << kFree << 200;
    }

    void headerRules()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, userKey);
        QFETCH(int, status);
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty value in the row means that the header is not sent at all, which is a different
        // case from sending it empty.
        if (!authorization.isEmpty())
            headers << qMakePair(QByteArray("Authorization"), authorization);
        if (!userKey.isEmpty())
            headers << qMakePair(QByteArray("userkey"), userKey) << qMakePair(QByteArray("Device-Id"), QByteArray("test-device"));
        // Not through api(), which would add the valid token to the rows that must fail.
        const Answer a = fetch(url(QStringLiteral("127.0.0.1"), QStringLiteral("/api-vyx/") + path), headers);
        QCOMPARE(a.status, status);
        // Refusals have to be JSON as well. Only the start is compared, so a charset may follow.
        QVERIFY(a.contentType.startsWith("application/json"));
        const json body = a.asJson();
        QVERIFY(body.is_object() || body.is_array());
        if (status == 401)
            QVERIFY(body.contains("status_message"));
    }

    void accountsAreTold()
    {
        // value() converts to the type of its default and throws when the stored value doesn't
        // fit. The two checks therefore also fix the type: a number for the premium account, text
        // for the free one.
        const json premium = api(QStringLiteral("user/"), {{"userkey", kPremium}}).asJson();
        QCOMPARE(premium.value("group", 0), 1);
        const json free = api(QStringLiteral("user/"), {{"userkey", kFree}}).asJson();
        QCOMPARE(free.value("group", std::string()), std::string("4")); // a number written as text
    }

    // Between them the rows are meant to cover both ways a list can end, which the loop treats
    // alike: next_page missing or null.
    void pagingWalksEveryFilmOnce_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::addRow("documentary") << QByteArray("documentary");
        QTest::addRow("series (last page has null)") << QByteArray("series");
    }

    // Follows next_page from answer to answer. It is a full address, so it goes to fetch() as it
    // stands, and token and category have to be sent again with each page.
    void pagingWalksEveryFilmOnce()
    {
        QFETCH(QByteArray, category);
        QString next = url(QStringLiteral("127.0.0.1"), QStringLiteral("/api-vyx/content/"));
        QSet<std::string> ids;
        int pages = 0;
        // The limit of 20 pages stops the walk if the links ever form a circle. The check for an
        // empty next address after the loop then fails.
        while (!next.isEmpty() && pages < 20) {
            const Answer a = fetch(next, {{"Authorization", "Bearer " + kToken}, {"Category", category}});
            QCOMPARE(a.status, 200);
            const json page = a.asJson();
            QVERIFY(page["items"].is_array());
            for (const auto &item : page["items"]) {
                // Ids come as numbers or as text. Turned into text, 1001 and "1001" count as the
                // same film.
                const std::string id =
                    item["id"].is_string() ? item["id"].get<std::string>() : std::to_string(item["id"].get<int>());
                QVERIFY2(!ids.contains(id), id.c_str());
                ids.insert(id);
            }
            ++pages;
            next = page.contains("next_page") && page["next_page"].is_string()
                ? QString::fromStdString(page["next_page"].get<std::string>())
                : QString();
        }
        // One page would prove nothing about the links, so at least one of them must have been
        // followed.
        QVERIFY(pages >= 2);
        QVERIFY(next.isEmpty());
    }

    // Rows expecting an empty list stand beside rows expecting a filled one, so a filter that does
    // nothing and one that drops everything both fail.
    void filtersNarrowTheList_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("ageRestricted");
        QTest::addColumn<bool>("expectEmpty");
        QTest::addRow("adult without age") << QByteArray("adult") << QString() << QByteArray("false") << false;
        // The age limit can be given as a query parameter or, in the next row, as a header. Either
        // one alone empties the adult category.
        QTest::addRow("adult with age") << QByteArray("adult") << QStringLiteral("age=true") << QByteArray("false") << true;
        QTest::addRow("adult with header") << QByteArray("adult") << QString() << QByteArray("true") << true;
        QTest::addRow("search") << QByteArray("all") << QStringLiteral("search=%D0%A2%D0%B8%D1%85%D0%B8%D0%B9")
                                << QByteArray("false") << false;
        QTest::addRow("search nothing") << QByteArray("all") << QStringLiteral("search=zzzzqqq") << QByteArray("false") << true;
        // Both ends belong to the range: 2000 and 2005 themselves are accepted below.
        QTest::addRow("years") << QByteArray("movies") << QStringLiteral("year=2000&toyear=2005") << QByteArray("false") << false;
        // With no film from 2030 in the data, the list must be empty and the status still 200.
        QTest::addRow("impossible years") << QByteArray("movies") << QStringLiteral("year=2030") << QByteArray("false") << true;
    }

    void filtersNarrowTheList()
    {
        QFETCH(QByteArray, category);
        QFETCH(QString, query);
        QFETCH(QByteArray, ageRestricted);
        QFETCH(bool, expectEmpty);
        const Answer a = api(QStringLiteral("content/?") + query, {{"Category", category}, {"age-restricted", ageRestricted}});
        QCOMPARE(a.status, 200);
        const json page = a.asJson();
        QCOMPARE(page["items"].empty(), expectEmpty);
        // Runs zero times for the rows that expect nothing. For the others, the start of the query
        // selects the check, so "search=zzzzqqq" and "year=2030" match neither.
        for (const auto &item : page["items"]) {
            if (query.startsWith(QLatin1String("search=%D0")))
                QVERIFY(QString::fromStdString(item["title"].get<std::string>()).contains(QStringLiteral("Тихий")));
            if (query.startsWith(QLatin1String("year=2000"))) {
                // The year, like the ids, may be a number or text.
                const int year = item["year"].is_string() ? std::stoi(item["year"].get<std::string>()) : item["year"].get<int>();
                QVERIFY(year >= 2000 && year <= 2005);
            }
        }
    }

    void commentTextsSurviveQueryEncoding()
    {
        const QList<QPair<QByteArray, QByteArray>> headers = {{"Authorization", kToken}, {"userkey", kPremium}};
        // In the query, %26, %23 and %2B stand for &, # and +. Unencoded, the & would end the
        // value and the # would cut off the rest of the address. The text must come back decoded
        // exactly once.
        const Answer added =
            fetch(url(QStringLiteral("127.0.0.1"), QStringLiteral("/api-vyx/comments/1001/?add=A%20%26%20B%20%23%20C%2B")),
                  headers, "POST");
        QCOMPARE(added.asJson().value("success", false), true);
        // Reading needs no user key. The newest comment is the last in the list, so comments from
        // before don't disturb the check.
        const json list = api(QStringLiteral("comments/1001/")).asJson();
        QVERIFY(list.is_array() && !list.empty());
        QCOMPARE(list.back()["text"].get<std::string>(), std::string("A & B # C+"));
        // Without a user key the comment is refused, but with status 200 and success false rather
        // than 401.
        const Answer anonymous = fetch(url(QStringLiteral("127.0.0.1"), QStringLiteral("/api-vyx/comments/1001/?add=x")),
                                       {{"Authorization", kToken}}, "POST");
        QCOMPARE(anonymous.status, 200);
        // The default is the opposite of what is expected, so a missing field fails the test too.
        // The check of the added comment above does the same with false.
        QCOMPARE(anonymous.asJson().value("success", true), false);
        QVERIFY(anonymous.asJson().contains("status_message"));
    }

    // One row for each shape a channel record can take. "online" is text with three values, true,
    // false and append, or is missing altogether.
    void channelRecordsVary_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("online"); // "-" when the key is absent
        QTest::addColumn<bool>("hasCurrent");
        QTest::addColumn<bool>("hasPast");
        QTest::addColumn<bool>("hasTvgId");
        QTest::addRow("full guide") << "channels/1/101"
                                    << "true" << true << true << true;
        QTest::addRow("no guide") << "channels/2/102"
                                  << "true" << false << false << false;
        QTest::addRow("append without current") << "channels/3/103"
                                                << "append" << false << true << false;
        QTest::addRow("offline") << "channels/4/104"
                                 << "false" << true << true << false;
        QTest::addRow("online absent") << "channels/1/105"
                                       << "-" << true << true << false;
        QTest::addRow("secondary guide only") << "channels/1/106"
                                              << "true" << false << false << true;
    }

    void channelRecordsVary()
    {
        QFETCH(QString, path);
        QFETCH(QString, online);
        QFETCH(bool, hasCurrent);
        QFETCH(bool, hasPast);
        QFETCH(bool, hasTvgId);
        const Answer a = api(path);
        QCOMPARE(a.status, 200);
        const json c = a.asJson();
        // A missing key has to stay missing: an empty or null value would not do.
        if (online == QLatin1String("-"))
            QVERIFY(!c.contains("online"));
        else
            QCOMPARE(QString::fromStdString(c["online"].get<std::string>()), online);
        // The three fields show absence in different ways: current is null, past is empty, and
        // tvg-id is not there at all.
        QCOMPARE(!c["current"].is_null(), hasCurrent);
        QCOMPARE(!c["past"].empty(), hasPast);
        QCOMPARE(c.contains("tvg-id"), hasTvgId);
        QVERIFY(c["future"].size() <= 5);
        // The address must still hold the literal placeholder {tv_token} instead of a real token.
        QVERIFY(QString::fromStdString(c["url"].get<std::string>()).contains(QStringLiteral("{tv_token}")));
    }

    // The vote count in the answer to the rating is compared with the one read afterwards. No
    // fixed number is expected, so earlier votes make no difference.
    void ratingUpdatesTheGlobalValue()
    {
        const json before = api(QStringLiteral("content/1010/")).asJson();
        QVERIFY(before.is_object());
        const Answer a = api(QStringLiteral("content/1010/rating"), {{"Category", "all"}}, "POST", R"({"rating": 10})");
        QCOMPARE(a.status, 200);
        const json answer = a.asJson();
        const std::string votes = answer["new_rating"]["vote_num"].get<std::string>();
        const json after = api(QStringLiteral("content/1010/")).asJson();
        // The answer gives the count as text, the film record as text or number. Both are brought
        // to text before they are compared.
        const std::string afterVotes = after["vyx_votes"].is_string() ? after["vyx_votes"].get<std::string>()
                                                                      : std::to_string(after["vyx_votes"].get<int>());
        QCOMPARE(afterVotes, votes);
        // A rating that is no number is refused as a bad request, not counted.
        QCOMPARE(api(QStringLiteral("content/1010/rating"), {}, "POST", R"({"rating": "x"})").status, 400);
    }

    // Each address is "host|path", split again in the test. mustContain is a piece of the body
    // that shows the right kind of answer came back.
    void outsideServicesAnswer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("mustContain");
        // The two literals stand next to each other, so the compiler joins them into one string
        // with the bar in the middle.
        QTest::addRow("franchise") << "127.0.0.2"
                                      "|/franchise/details?token=ccdn-demo-token-42&id=703030"
                                   << 200 << QByteArray("iframe_url");
        QTest::addRow("franchise bad token") << "127.0.0.2"
                                                "|/franchise/details?token=wrong&id=703030"
                                             << 403 << QByteArray("error");
        QTest::addRow("torrents") << "127.0.0.4"
                                     "|/t/data/1001.json"
                                  << 200 << QByteArray("magnet:");
        // The player address is a parameter here, so its own colons and slashes are encoded.
        QTest::addRow("watch page") << "127.0.0.3"
                                       "|/video.watch.php?conclusion=https%3A%2F%2F127.0.0.3%3A8443%2Fembed%2Fmovie%2F703030"
                                    << 200 << QByteArray("<iframe");
        // The error has to name the parameter that is missing.
        QTest::addRow("watch page without conclusion") << "127.0.0.3"
                                                          "|/video.watch.php"
                                                       << 400 << QByteArray("conclusion");
        QTest::addRow("player page") << "127.0.0.3"
                                        "|/embed/movie/703030?season=1&episode=1"
                                     << 200 << QByteArray("<video");
        QTest::addRow("player page offers a download") << "127.0.0.3"
                                                          "|/embed/movie/703030"
                                                       << 200 << QByteArray("/video.download.php?link=");
        // The player page has to refer to the advertising host, which answers on an address of its
        // own.
        QTest::addRow("player page loads advertising") << "127.0.0.3"
                                                          "|/embed/movie/703030"
                                                       << 200 << QByteArray("127.0.0.8");
        QTest::addRow("guide") << "127.0.0.7"
                                  "|/channels/api/data/channels/demo-first.json"
                               << 200 << QByteArray("programs");
        QTest::addRow("guide unknown") << "127.0.0.7"
                                          "|/channels/api/data/channels/nope.json"
                                       << 404 << QByteArray("unknown");
        QTest::addRow("advertising") << "127.0.0.8"
                                        "|/ads/banner.js"
                                     << 200 << QByteArray("vyx-ad");
        // These letters are part of the signature at the start of a PNG file, so an error page in
        // its place would fail.
        QTest::addRow("poster") << "127.0.0.1"
                                   "|/img/poster/1001.png"
                                << 200 << QByteArray("PNG");
        QTest::addRow("qr") << "127.0.0.1"
                               "|/img/qr/reg1x1.png"
                            << 200 << QByteArray("PNG");
    }

    void outsideServicesAnswer()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(QByteArray, mustContain);
        const QString host = address.section(QLatin1Char('|'), 0, 0);
        // Takes everything after the first bar, the query included.
        const QString path = address.section(QLatin1Char('|'), 1);
        const Answer a = fetch(url(host, path));
        QCOMPARE(a.status, status);
        // On failure the first 300 bytes of the body are shown, enough to recognise an error text.
        QVERIFY2(a.body.contains(mustContain), a.body.left(300).constData());
    }

    void liveAndCatchUpPlaylists()
    {
        const json user = api(QStringLiteral("user/"), {{"userkey", kPremium}}).asJson();
        const QByteArray tv = QByteArray::fromStdString(user["tvToken"].get<std::string>());
        // The path holds the channel, the account's TV token and the user key, in this order.
        // Segment names are relative to the same directory.
        const QString dir = QStringLiteral("/play/101/%1/%2/").arg(QString::fromLatin1(tv), QString::fromLatin1(kPremium));
        const Answer live = fetch(url(QStringLiteral("127.0.0.1"), dir + QStringLiteral("video.m3u8")));
        QCOMPARE(live.status, 200);
        QVERIFY(live.body.startsWith("#EXTM3U"));
        // The end tag would tell a player that the list is complete. A live list must not have it,
        // so that players keep reloading it.
        QVERIFY(!live.body.contains("#EXT-X-ENDLIST"));
        const QList<QByteArray> lines = live.body.split('\n');
        QByteArray segment;
        // Each match replaces the one before, so the last segment in the list is the one fetched.
        for (const QByteArray &line : lines)
            if (line.startsWith("seg/"))
                segment = line;
        QVERIFY(!segment.isEmpty());
        const Answer ts = fetch(url(QStringLiteral("127.0.0.1"), dir + QString::fromLatin1(segment)));
        QCOMPARE(ts.status, 200);
        QCOMPARE(ts.body.at(0), char(0x47)); // MPEG-TS sync byte

        // One hour back, which asks for catch-up instead of the live edge.
        const qint64 utc = QDateTime::currentSecsSinceEpoch() - 3600;
        const Answer catchUp = fetch(url(QStringLiteral("127.0.0.1"), dir + QStringLiteral("video.m3u8?utc=%1").arg(utc)));
        QCOMPARE(catchUp.status, 200);
        // The sequence number is the start time divided by 4 and rounded down: 1700000003 gives
        // 425000000. The newline keeps a longer number with the same beginning from matching.
        QVERIFY(catchUp.body.contains("#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(utc / 4) + '\n'));

        // The user key is right, but a wrong TV token is enough for a refusal.
        QCOMPARE(fetch(url(QStringLiteral("127.0.0.1"),
                           QStringLiteral("/play/101/wrong/%1/video.m3u8").arg(QString::fromLatin1(kPremium))))
                     .status,
                 403);
        // Channel 104 is the one channelRecordsVary() expects to be offline. Valid credentials get
        // 404 for it, not 403.
        QCOMPARE(
            fetch(url(QStringLiteral("127.0.0.1"),
                      QStringLiteral("/play/104/%1/%2/video.m3u8").arg(QString::fromLatin1(tv), QString::fromLatin1(kPremium))))
                .status,
            404);
    }

    // Follows an update as a client would: offer, download, hash, signature, then the package's
    // inner layout. After that it switches the offer to the other modes.
    void updatePackageMatchesItsAnnouncement()
    {
        const Answer check = api(QStringLiteral("pcversion/"));
        QCOMPARE(check.status, 200);
        const json offer = check.asJson();
        QCOMPARE(offer["version"].get<int>(), 20600);
        const Answer file = fetch(QString::fromStdString(offer["url"].get<std::string>())); // one redirect
        QCOMPARE(file.status, 200);
        // Windows executables begin with these two letters.
        QVERIFY(file.body.startsWith("MZ"));
        // toHex() writes lower-case digits, and the announced hash must be written in the same
        // way.
        QCOMPARE(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex().toStdString(),
                 offer["sha256"].get<std::string>());
        // Signed with the key the service made at its first start.
        QFile keyFile(m_service.dataDir() + QStringLiteral("/update-signing.pub"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const auto key = UpdateSignature::decodeKey(QString::fromLatin1(keyFile.readAll()));
        const auto signature = UpdateSignature::decodeSignature(QString::fromStdString(offer["signature"].get<std::string>()));
        QVERIFY(key && signature);
        QVERIFY(UpdateSignature::verify(*key, reinterpret_cast<const uchar *>(file.body.constData()), size_t(file.body.size()),
                                        *signature));
        // The same signature must fail when one byte is missing at the end, which shows that the
        // check depends on the data.
        QVERIFY(!UpdateSignature::verify(*key, reinterpret_cast<const uchar *>(file.body.constData()),
                                         size_t(file.body.size() - 1), *signature));
        // The file ends in a trailer of 20 bytes: a 4-byte stamp length, an 8-byte archive offset
        // and this 8-byte mark. In a file of 1000 bytes they begin at 980, 984 and 992.
        QVERIFY(file.body.endsWith("VYXPKG1\n"));
        const qsizetype size = file.body.size();
        const qint32 stampLen = qFromLittleEndian<qint32>(file.body.constData() + size - 20);
        const qint64 zipOffset = qFromLittleEndian<qint64>(file.body.constData() + size - 16);
        // Checked before the length is used to cut out the stamp below.
        QVERIFY(stampLen >= 1 && stampLen <= 512);
        // The offset counts from the start of the file and must point at the first header of a ZIP
        // archive.
        QCOMPARE(file.body.mid(zipOffset, 4), QByteArray("PK\x03\x04"));
        // The stamp lies directly before the trailer. Its 22 characters would take up bytes 958 to
        // 979 of a 1000-byte file.
        QCOMPARE(file.body.mid(size - 20 - stampLen, stampLen), QByteArray("VYX 2.6.0 (20600) demo"));

        // The mode is switched while the service runs, and the next pcversion/ call must already
        // follow it. No token is sent for the switch.
        QCOMPARE(fetch(url(QStringLiteral("127.0.0.1"), QStringLiteral("/demo/update-mode?set=same"))).status, 200);
        QCOMPARE(api(QStringLiteral("pcversion/")).asJson()["version"].get<int>(), 20503);
        QCOMPARE(fetch(url(QStringLiteral("127.0.0.1"), QStringLiteral("/demo/update-mode?set=none"))).status, 200);
        const Answer none = api(QStringLiteral("pcversion/"));
        // No update is reported as 404 with a JSON body that has no version.
        QCOMPARE(none.status, 404);
        QVERIFY(!none.asJson().contains("version"));
        // Puts back the mode that initTestCase() chose, since the service goes on running after
        // this test.
        fetch(url(QStringLiteral("127.0.0.1"), QStringLiteral("/demo/update-mode?set=newer")));
    }

    void downloadResumesWithRanges()
    {
        const Answer whole = fetch(url(QStringLiteral("127.0.0.5"), QStringLiteral("/download/703030/film.mp4")));
        QCOMPARE(whole.status, 200);
        QVERIFY(whole.header("content-disposition").contains("attachment"));
        // An open range: from byte 100, counted from 0, to the end. Together with the first 100
        // bytes it makes up the whole file.
        const Answer tail =
            fetch(url(QStringLiteral("127.0.0.5"), QStringLiteral("/download/703030/film.mp4")), {{"Range", "bytes=100-"}});
        QCOMPARE(tail.status, 206);
        QCOMPARE(tail.body, whole.body.mid(100));
        // A start equal to the size is one past the last byte: a file of 500 bytes ends at byte
        // 499. This is what a client sends when it resumes a finished download.
        const Answer past = fetch(url(QStringLiteral("127.0.0.5"), QStringLiteral("/download/703030/film.mp4")),
                                  {{"Range", "bytes=" + QByteArray::number(whole.body.size()) + "-"}});
        QCOMPARE(past.status, 416);
        // The link parameter is the encoded address of a player page. It names the same film
        // 703030, so the size must match the direct download.
        const Answer viaOffer =
            fetch(url(QStringLiteral("127.0.0.6"),
                      QStringLiteral("/video.download.php?link=https%3A%2F%2F127.0.0.3%3A8443%2Fembed%2Fmovie%2F703030")));
        QCOMPARE(viaOffer.status, 200); // after the redirect to the file host
        QCOMPARE(viaOffer.body.size(), whole.body.size());
    }

    // Even numbers ask for single films and odd ones for list pages 1 to 5. With i running from 0
    // to 399, the films are 1001, 1003 and so on up to 1399, and all of them must exist.
    void burstOfRequestsAllSucceed()
    {
        // Everything is sent before anything is awaited, so the requests pile up at the service.
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 400; ++i) {
            const QString path = i % 2 ? QStringLiteral("/api-vyx/content/?page=%1").arg(i % 5 + 1)
                                       : QStringLiteral("/api-vyx/content/%1/").arg(1001 + i % 400);
            replies << send(url(QStringLiteral("127.0.0.1"), path), {{"Authorization", "Bearer " + kToken}, {"Category", "all"}});
        }
        int ok = 0;
        // Awaited in the order of sending. Others finish in the meantime, and finish() returns for
        // those without waiting.
        for (QNetworkReply *r : replies)
            ok += finish(r).status == 200 ? 1 : 0;
        QCOMPARE(ok, replies.size());
    }
};

// Needs no display. The service process is started by initTestCase(), not here.
QTEST_GUILESS_MAIN(TestDemoService)
#include "test_demo_service.moc"
