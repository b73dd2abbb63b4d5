/*
 * Exercises, through Qt Test, the blocking of addresses by rules, HLS detection, the building of
 * watch page addresses and the lookup of episodes. The table-driven checks come in pairs: a slot
 * ending in _data fills named rows, and the slot without that ending fetches the columns by name
 * and runs once per row. A setup slot first installs a shared AppConfig, whose catalogue host
 * shows up inside the expected watch addresses. Expected addresses are written out in full, so
 * parameter order and escaping are part of what is checked.
 */
#include "core/app_config.h"
#include "core/request_rules.h"
#include "core/state_error.h"
#include "player/episode_links.h"
#include "player/hls_utils.h"
#include "player/watch_url.h"

#include <QTest>
#include <QUrlQuery>

using OptStr = std::optional<QString>;
// Test data columns and QFETCH carry values through the meta type system, so the optional has to
// be registered. Keeping it optional lets a row tell an absent value from a present but empty one,
// as the "empty voice" row does.
Q_DECLARE_METATYPE(OptStr)

class TestRequestRules : public QObject {
    Q_OBJECT

private:
    // Cuts off everything up to the conclusion value and decodes the rest. This relies on
    // conclusion being the first and last parameter of a built watch page; a fragment of the inner
    // address is encoded inside the value. The prefix must be present, since the position is not
    // checked.
    static QString conclusionOf(const QString &watchUrl)
    {
        const QString prefix = QStringLiteral("?conclusion=");
        const qsizetype at = watchUrl.indexOf(prefix);
        return formDecodeComponent(watchUrl.mid(at + prefix.size()));
    }

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase once before the other slots. The host set here is the one
        // expected later as host%3Dcat.example, so changing it means changing those strings too.
        AppConfig config;
        config.catalogueHost = QStringLiteral("cat.example");
        AppConfig::set(config);
    }

    void blocks_data()
    {
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("blocked");

        // A star rule covers the bare host and its subdomains, but only at a dot: badads.example
        // ends in "ads.example" and still must pass.
        const QStringList star{QStringLiteral("*.ads.example")};
        QTest::addRow("star rule, bare host") << star << QStringList() << "https://ads.example/x" << true;
        QTest::addRow("star rule, subdomain") << star << QStringList() << "http://a.b.ads.example/" << true;
        QTest::addRow("star rule, suffix without dot") << star << QStringList() << "https://badads.example/" << false;
        QTest::addRow("host case ignored") << QStringList{" ADS.Example "} << QStringList() << "https://x.ADS.example" << true;
        QTest::addRow("scheme and port of rule ignored")
            << QStringList{"ftp://ads.example:99"} << QStringList() << "https://ads.example:8443/v" << true;

        // The path part is a plain text prefix, not a whole segment, so /ads covers /adserver as
        // well.
        const QStringList ads{QStringLiteral("site.example/ads")};
        QTest::addRow("path prefix /ads/1.js") << ads << QStringList() << "https://site.example/ads/1.js" << true;
        QTest::addRow("path prefix /adserver") << ads << QStringList() << "https://site.example/adserver" << true;
        QTest::addRow("other path") << ads << QStringList() << "https://site.example/video" << false;
        QTest::addRow("slash rule, empty path")
            << QStringList{"site.example/"} << QStringList() << "https://site.example" << false;
        QTest::addRow("slash rule, root path")
            << QStringList{"site.example/"} << QStringList() << "https://site.example/" << true;
        // Rule and address paths meet in decoded form. Here %D0%B0%20b becomes the Cyrillic
        // letter, a space and b, which is a prefix of the address path; the next row has the
        // escape on the address side instead.
        QTest::addRow("percent rule matches decoded path")
            << QStringList{"site.example/%D0%B0%20b"} << QStringList() << "https://site.example/а b/c" << true;
        QTest::addRow("decoded address path matches plain rule")
            << QStringList{"site.example/a b"} << QStringList() << "https://site.example/a%20b" << true;
        // A lone E0 byte is not complete UTF-8, so the rule has to match by its raw text: /%E0 is
        // a prefix of /%E0x.
        QTest::addRow("broken escape compared raw")
            << QStringList{"site.example/%E0"} << QStringList() << "https://site.example/%E0x" << true;

        // Exact entries are trimmed and compared without the fragment, but the query must agree in
        // full: an added b=2 is enough to let the address through.
        const QStringList exact{QStringLiteral("  https://t.example/p?a=1  ")};
        QTest::addRow("exact with fragment") << QStringList() << exact << "https://t.example/p?a=1#frag" << true;
        QTest::addRow("exact with query added") << QStringList() << exact << "https://t.example/p?a=1&b=2" << false;
        // Exact matching must not depend on the address parsing as a URL.
        QTest::addRow("exact entry, unparsable address") << QStringList() << QStringList{"::bad"} << "::bad" << true;

        // None of these entries leaves a host once trimmed and stripped. They have to be dropped,
        // because an empty host treated as a rule could match any address.
        const QStringList junk{QString(), QStringLiteral("  "), QStringLiteral("*."), QStringLiteral("https://")};
        QTest::addRow("unusable rules ignored") << junk << QStringList() << "https://any.example/" << false;
        // With three slashes the host is empty and ads.example is merely the path, so a host rule
        // has nothing to compare with.
        QTest::addRow("no host in address") << QStringList{"ads.example"} << QStringList() << "file:///ads.example" << false;
    }

    void blocks()
    {
        QFETCH(QStringList, domains);
        QFETCH(QStringList, urls);
        QFETCH(QString, address);
        QFETCH(bool, blocked);
        QCOMPARE(RequestRules(domains, urls).blocks(address), blocked);
    }

    void nativeDomains()
    {
        const RequestRules rules({QStringLiteral("*.Ads.Example"), QString(), QStringLiteral("*."), QStringLiteral("https://"),
                                  QStringLiteral("http://Site.example:81/a%20b"), QStringLiteral("site.example/")},
                                 {});
        // The exported form is lower-case host plus decoded path, without star, scheme or port, in
        // input order and with unusable entries left out. The trailing slash of "site.example/"
        // survives, because it makes the rule narrower than the bare host.
        QCOMPARE(rules.nativeDomains(), QStringList({"ads.example", "site.example/a b", "site.example/"}));
    }

    void hls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("hls");
        QTest::addRow("capital extension") << "https://h/live/INDEX.M3U8" << true;
        // The path is only /play here; the m3u8 name inside a query value is enough to count as
        // HLS.
        QTest::addRow("only in query") << "https://h/play?src=a.m3u8&x=1" << true;
        QTest::addRow("mp4") << "https://h/a.mp4" << false;
    }

    void hls()
    {
        QFETCH(QString, url);
        QFETCH(bool, hls);
        QCOMPARE(isHlsUrl(url), hls);
    }

    void watchUrl_data()
    {
        QTest::addColumn<OptStr>("mainDomain");
        QTest::addColumn<QString>("player");
        QTest::addColumn<OptStr>("voice");
        QTest::addColumn<OptStr>("watchLink");
        QTest::addColumn<QString>("expected");

        const OptStr none;
        // Keys are matched without regard to case: host=x and Autoplay=0 are removed, k=v stays,
        // and the four fixed parameters are appended after it. The watch link's host wins over the
        // main domain.
        QTest::addRow("parameters replaced, watch link host")
            << OptStr("main.example") << "https://p.example/embed/1?host=x&Autoplay=0&k=v" << none << OptStr("https://w.example")
            << "https://w.example/video.watch.php?conclusion="
               "https%3A%2F%2Fp.example%2Fembed%2F1%3Fk%3Dv%26host%3Dcat.example%26autoplay%3D1%26episodesOpen%3Dfalse%26sharing%"
               "3Dfalse";
        QTest::addRow("watch link without scheme, path replaced")
            << none << "https://p.example/e" << none << OptStr(" w.example/some/page?q=1 ")
            << "https://w.example/video.watch.php?conclusion="
               "https%3A%2F%2Fp.example%2Fe%3Fhost%3Dcat.example%26autoplay%3D1%26episodesOpen%3Dfalse%26sharing%3Dfalse";
        // A path already ending in video.watch.php is kept, along with scheme and port 81, whereas
        // the previous row's /some/page is replaced. The old query and fragment go in both cases.
        QTest::addRow("watch link already a watch page keeps path, loses query")
            << none << "https://p.example/e" << none << OptStr("http://w.example:81/x/video.watch.php?z=1#f")
            << "http://w.example:81/x/video.watch.php?conclusion="
               "https%3A%2F%2Fp.example%2Fe%3Fhost%3Dcat.example%26autoplay%3D1%26episodesOpen%3Dfalse%26sharing%3Dfalse";
        QTest::addRow("blank watch link falls back to main domain")
            << OptStr("main.example") << "https://p.example/e" << none << OptStr("   ")
            << "https://main.example/video.watch.php?conclusion="
               "https%3A%2F%2Fp.example%2Fe%3Fhost%3Dcat.example%26autoplay%3D1%26episodesOpen%3Dfalse%26sharing%3Dfalse";
        // The inner address is encoded twice. b%20c is decoded, written as b+c, and the plus then
        // becomes %2B; the Cyrillic bytes likewise turn from %D0 into %25D0.
        QTest::addRow("voice replaces onesound, goes last, spaces as plus")
            << OptStr("m.example") << "https://p.example/e?OneSound=old&a=b%20c" << OptStr("Дубляж 2") << none
            << "https://m.example/video.watch.php?conclusion="
               "https%3A%2F%2Fp.example%2Fe%3Fa%3Db%2Bc%26host%3Dcat.example%26autoplay%3D1%26episodesOpen%3Dfalse%26sharing%"
               "3Dfalse"
               "%26oneSound%3D%25D0%2594%25D1%2583%25D0%25B1%25D0%25BB%25D1%258F%25D0%25B6%2B2";
        // An empty voice counts as no voice, so the existing oneSound stays where it was. The flag
        // parameter is written back without an equals sign, and the fragment ends up inside the
        // conclusion as %23t.
        QTest::addRow("empty voice keeps onesound in place, empty value keyless, fragment kept")
            << OptStr("m.example") << "https://p.example/e?oneSound=x&flag#t" << OptStr("") << none
            << "https://m.example/video.watch.php?conclusion="
               "https%3A%2F%2Fp.example%2Fe%3FoneSound%3Dx%26flag%26host%3Dcat.example%26autoplay%3D1%26episodesOpen%3Dfalse"
               "%26sharing%3Dfalse%23t";
        QTest::addRow("repeated keys keep all values") << OptStr("m.example") << "https://p.example/e?a=1&a=2" << none << none
                                                       << "https://m.example/video.watch.php?conclusion="
                                                          "https%3A%2F%2Fp.example%2Fe%3Fa%3D1%26a%3D2%26host%3Dcat.example%"
                                                          "26autoplay%3D1%26episodesOpen%3Dfalse%26sharing%3Dfalse";
        // When the player address is itself a watch page, its conclusion is unpacked and rebuilt,
        // and no main domain is needed. The unescaped tail=1 after the conclusion is taken as part
        // of the inner address, as is #frag, while x=1 before it is dropped.
        QTest::addRow("watch page rebuilt")
            << none
            << "https://w.example/video.watch.php?x=1&conclusion=https%3A%2F%2Fp.example%2Fe%3Fsharing%3Dtrue%26k%3Dv&tail=1#frag"
            << none << none
            << "https://w.example/video.watch.php?conclusion="
               "https%3A%2F%2Fp.example%2Fe%3Fk%3Dv%26tail%3D1%26host%3Dcat.example%26autoplay%3D1%26episodesOpen%3Dfalse"
               "%26sharing%3Dfalse%23frag";
    }

    void watchUrl()
    {
        QFETCH(OptStr, mainDomain);
        QFETCH(QString, player);
        QFETCH(OptStr, voice);
        QFETCH(OptStr, watchLink);
        QFETCH(QString, expected);
        QCOMPARE(createWatchUrl(mainDomain, player, voice, watchLink), expected);
    }

    void watchUrlRoundTrip()
    {
        // Building twice gives the same page: the watch page path is stable.
        const QString once = createWatchUrl(QStringLiteral("m.example"), QStringLiteral("https://p.example/e?k=v"),
                                            QStringLiteral("v1"), std::nullopt);
        // The second call gets no main domain, so the site must come from the first result.
        // Equality also proves that the appended parameters are replaced, not added a second time.
        QCOMPARE(createWatchUrl(std::nullopt, once, QStringLiteral("v1"), std::nullopt), once);
        const QUrlQuery inner(QUrl(conclusionOf(once)));
        QCOMPARE(inner.queryItemValue(QStringLiteral("oneSound")), QStringLiteral("v1"));
    }

    void watchUrlRefused_data()
    {
        QTest::addColumn<OptStr>("mainDomain");
        QTest::addColumn<QString>("player");
        QTest::addColumn<OptStr>("watchLink");
        QTest::addColumn<QString>("message");

        // The same message is expected whether the bad address is the player, the watch link or
        // the unpacked conclusion.
        const QString bad = QStringLiteral("Некорректная ссылка на плеер");
        QTest::addRow("ftp") << OptStr("m") << "ftp://p.example/e" << OptStr() << bad;
        QTest::addRow("empty host") << OptStr("m") << "https:///e" << OptStr() << bad;
        QTest::addRow("user info") << OptStr("m") << "https://u:pw@p.example/e" << OptStr() << bad;
        QTest::addRow("watch link not http") << OptStr() << "https://p.example/e" << OptStr("ftp://w.example") << bad;
        QTest::addRow("conclusion not http")
            << OptStr() << "https://w.example/video.watch.php?conclusion=ftp%3A%2F%2Fx" << OptStr() << bad;
        // A given main domain does not rescue a watch page that lacks its conclusion.
        QTest::addRow("no conclusion") << OptStr("m") << "https://w.example/video.watch.php?x=1" << OptStr()
                                       << QStringLiteral("В ссылке просмотра отсутствует conclusion");
        // A string of spaces counts as absent, for the watch link here and for the main domain in
        // the next row.
        QTest::addRow("no site") << OptStr() << "https://p.example/e" << OptStr(" ")
                                 << QStringLiteral("Сервер не передал адрес страницы просмотра");
        QTest::addRow("blank main domain") << OptStr("  ") << "https://p.example/e" << OptStr()
                                           << QStringLiteral("Сервер не передал адрес страницы просмотра");
    }

    void watchUrlRefused()
    {
        QFETCH(OptStr, mainDomain);
        QFETCH(QString, player);
        QFETCH(OptStr, watchLink);
        QFETCH(QString, message);
        try {
            createWatchUrl(mainDomain, player, std::nullopt, watchLink);
            QFAIL("no error");
        } catch (const StateError &e) {
            // message() is the bare text, while what() carries the same text as UTF-8 behind a
            // "Bad state: " prefix.
            QCOMPARE(e.message(), message);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Bad state: ") + message);
        }
    }

    void brokenEscapeIsParserError()
    {
        // %ZZ is not a hex escape. The failure surfaces as std::invalid_argument, not as the
        // StateError expected for refused addresses, so calling code has two kinds of error to
        // handle.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 createWatchUrl(std::nullopt,
                                                QStringLiteral("https://w.example/video.watch.php?conclusion=https%3A%2F%2Fp%ZZ"),
                                                std::nullopt, std::nullopt));
    }

    // The episode after one, of the same voice; none after the last.
    void nextEpisode_data()
    {
        QTest::addColumn<QString>("season");
        QTest::addColumn<QString>("episode");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("next"); // "season/episode/voice", "" for none
        QTest::addRow("same season") << "1"
                                     << "1"
                                     << "A"
                                     << "1/2/A";
        // Numbers are compared by value, so "01" finds episode "1"; the result carries the stored
        // spelling, 1/2/A.
        QTest::addRow("written 01") << "01"
                                    << "01"
                                    << "A"
                                    << "1/2/A";
        QTest::addRow("next season's first") << "1"
                                             << "2"
                                             << "A"
                                             << "2/1/A";
        // Episode 2 of season 1 has voice A alone, so a search for B passes over it and crosses
        // into season 2.
        QTest::addRow("skips one without the voice") << "1"
                                                     << "1"
                                                     << "B"
                                                     << "2/1/B";
        QTest::addRow("last of the last season") << "2"
                                                 << "1"
                                                 << "A"
                                                 << "";
        QTest::addRow("no voice: any") << "1"
                                       << "1"
                                       << ""
                                       << "1/2/A";
    }
    void nextEpisode()
    {
        QFETCH(QString, season);
        QFETCH(QString, episode);
        QFETCH(QString, voice);
        QFETCH(QString, next);
        // Builds an episode whose address derives from its number. The rows rest on this layout:
        // season 1 has episode 1 with A and B and episode 2 with A; season 2 has episode 1 with
        // both.
        auto ep = [](const char *n, QStringList voices) {
            PlayerEpisode e;
            e.episode = QString::fromLatin1(n);
            e.iframeUrl = QStringLiteral("https://p.example/e%1").arg(e.episode);
            e.voices = voices;
            return e;
        };
        PlayerSeason s1;
        s1.season = QStringLiteral("1");
        s1.episodes = {ep("1", {"A", "B"}), ep("2", {"A"})};
        PlayerSeason s2;
        s2.season = QStringLiteral("2");
        s2.episodes = {ep("1", {"A", "B"})};
        const MoviePlayerUrls urls{std::nullopt, {}, {}, {s1, s2}};
        // The table's empty string stands for no voice wanted. The link then takes the first voice
        // the episode lists, hence A in the last row.
        const std::optional<QString> wanted = voice.isEmpty() ? std::nullopt : std::optional<QString>(voice);
        const std::optional<EpisodeLinks::Link> link = EpisodeLinks::next(urls, season, episode, wanted);
        // A found link always contains slashes, even without a voice, so it cannot be confused
        // with the empty string that means none.
        QCOMPARE(link ? link->season + QLatin1Char('/') + link->episode + QLatin1Char('/') + link->voice.value_or(QString())
                      : QString(),
                 next);
    }

    // An episode's address with the remembered voice, or the first one when it is gone.
    void findsTheEpisodeAndVoice()
    {
        PlayerEpisode e;
        e.episode = QStringLiteral("3");
        e.iframeUrl = QStringLiteral(" https://p.example/e3 ");
        e.voices = {QStringLiteral("A"), QStringLiteral("B")};
        PlayerSeason s;
        s.season = QStringLiteral("1");
        s.episodes = {e};
        // The fixture holds both a film address and a season, so the lookups below show which one
        // is chosen from the season and episode arguments.
        const MoviePlayerUrls urls{QStringLiteral("https://p.example/film"), {QStringLiteral("X")}, {}, {s}};
        QCOMPARE(EpisodeLinks::find(urls, QStringLiteral("1"), QStringLiteral("03"), QStringLiteral("B"))->voice,
                 std::optional<QString>(QStringLiteral("B")));
        // An unknown voice falls back to the first listed, A, instead of failing; next, by
        // contrast, skips episodes lacking the wanted voice. The address comes back without its
        // surrounding spaces.
        const auto gone = EpisodeLinks::find(urls, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Z"));
        QCOMPARE(gone->playerUrl, QStringLiteral("https://p.example/e3"));
        QCOMPARE(gone->voice, std::optional<QString>(QStringLiteral("A")));
        // A missing episode gives no link, even though a film address is available to fall back
        // on.
        QVERIFY(!EpisodeLinks::find(urls, QStringLiteral("1"), QStringLiteral("4"), std::nullopt));
        // A film without episodes: its own address.
        QCOMPARE(EpisodeLinks::find(urls, QString(), QString(), std::nullopt)->playerUrl,
                 QStringLiteral("https://p.example/film"));
        // With empty season and episode there is no position to advance from, so next returns
        // nothing although the data has an episode.
        QVERIFY(!EpisodeLinks::next(urls, QString(), QString(), std::nullopt));
    }
};

// Runs on a core application without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRequestRules)
#include "test_request_rules.moc"
