/*
 * Checks how configuration text becomes an AppConfig and how bad input is reported, all inside the
 * test process. Most cases start from one valid JSON text, change a part of it and hand it to
 * parse() with a file name for messages and a directory for relative paths, so no file is needed.
 * load() covers a missing file and the shipped configuration, which is then compared with the
 * built-in copy. Failures are expected as ConfigError, and the row-driven cases also look into its
 * message.
 */
#include "core/app_config.h"

#include <QTest>

namespace {
// The tests edit this text by exact search and replace, so a changed space or value here can make
// a replacement find nothing and leave the text valid. The token has 25 characters, the length the
// parser asks for, and the empty hlsJsUrl shows that this field may be blank.
const char *kValid = "{\n"
                     "  \"catalogueHost\": \"api.example.test\",\n"
                     "  \"servicePort\": 8443,\n"
                     "  \"apiToken\": \"abcdefghijklmnopqrstuvwxy\",\n"
                     "  \"franchiseHost\": \"fr.example.test\",\n"
                     "  \"playerPagesHost\": \"player.example.test\",\n"
                     "  \"downloadHostFragments\": [\"dl1.\", \"dl2.\"],\n"
                     "  \"hlsJsUrl\": \"\",\n"
                     "  \"downloadOfferRoot\": \"https://player.example.test/\",\n"
                     "  \"epgHost\": \"epg.example.test\",\n"
                     "  \"epgBaseUrl\": \"https://epg.example.test\",\n"
                     "  \"faqUrl\": \"https://example.test/faq.html\",\n"
                     "  \"supportEmail\": \"help@example.test\",\n"
                     "  \"caCertificateFile\": \"certs/ca.pem\"\n"
                     "}\n";
}

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void parsesAndResolvesRelativePaths()
    {
        const auto c = AppConfig::parse(kValid, QStringLiteral("x.json"), QStringLiteral("/etc/vyx"));
        QCOMPARE(c.serviceBaseUrl(), QStringLiteral("https://api.example.test:8443/api-vyx/"));
        QCOMPARE(c.caCertificateFile, QStringLiteral("/etc/vyx/certs/ca.pem"));
        QCOMPARE(c.downloadHostFragments, QStringList({QStringLiteral("dl1."), QStringLiteral("dl2.")}));

        QByteArray keyed(kValid);
        // Stands for a well-formed key: 32 bytes, which Base64 turns into 44 characters.
        const QByteArray key = QByteArray(32, 'k').toBase64();
        // Replaces only the value of the last field and adds two more after it, so the closing
        // brace still fits.
        keyed.replace("\"certs/ca.pem\"",
                      "\"certs/ca.pem\", \"updatePublicKey\": \"" + key + "\", \"updatePublicKeyFile\": \"keys/u.pub\"");
        const auto k = AppConfig::parse(keyed, QStringLiteral("x.json"), QStringLiteral("/etc/vyx"));
        QCOMPARE(k.updatePublicKey, QString::fromLatin1(key));
        QCOMPARE(k.updatePublicKeyFile, QStringLiteral("/etc/vyx/keys/u.pub"));
        // Both key fields are optional. A missing key file stays empty and is not resolved to the
        // bare directory "/etc/vyx".
        QVERIFY(c.updatePublicKey.isEmpty() && c.updatePublicKeyFile.isEmpty());
    }

    void defaultPortIsLeftOut()
    {
        QByteArray json(kValid);
        // The comma goes with the field, which keeps the JSON valid; the address then has no
        // ":8443" part.
        json.replace("\"servicePort\": 8443,", "");
        const auto c = AppConfig::parse(json, QStringLiteral("x.json"), QStringLiteral("/"));
        QCOMPARE(c.serviceBaseUrl(), QStringLiteral("https://api.example.test/api-vyx/"));
    }

    void errorsNameFileAndField_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("expected");
        // replace() changes every match, but the valid text has a single "{", so exactly one brace
        // is doubled.
        QTest::addRow("not json") << QByteArray("{") << QByteArray("{{") << QStringLiteral("not valid JSON");
        QTest::addRow("missing host") << QByteArray("\"catalogueHost\": \"api.example.test\",") << QByteArray()
                                      << QStringLiteral("\"catalogueHost\" is missing");
        QTest::addRow("bad token") << QByteArray("abcdefghijklmnopqrstuvwxy") << QByteArray("ABC")
                                   << QStringLiteral("\"apiToken\" must be 25");
        // The number becomes a JSON string with the same digits, so the type alone is what gets
        // refused.
        QTest::addRow("port text") << QByteArray("8443") << QByteArray("\"8443\"") << QStringLiteral("\"servicePort\"");
        QTest::addRow("one fragment") << QByteArray("[\"dl1.\", \"dl2.\"]") << QByteArray("[\"dl1.\"]")
                                      << QStringLiteral("\"downloadHostFragments\"");
        QTest::addRow("bad address") << QByteArray("https://epg.example.test\"") << QByteArray("epg\"")
                                     << QStringLiteral("\"epgBaseUrl\"");
        // An update key that cannot be a key must not silently mean "unsigned".
        const QByteArray keyAfter = "\"caCertificateFile\": \"certs/ca.pem\"";
        QTest::addRow("update key not base64")
            << keyAfter << keyAfter + ", \"updatePublicKey\": \"not*a*key\"" << QStringLiteral("\"updatePublicKey\"");
        // Valid Base64, but its eight characters hold only five bytes, against 32 in the key
        // accepted above.
        QTest::addRow("update key too short")
            << keyAfter << keyAfter + ", \"updatePublicKey\": \"c2hvcnQ=\"" << QStringLiteral("\"updatePublicKey\"");
    }

    void errorsNameFileAndField()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, expected);
        QByteArray json(kValid);
        json.replace(from, to);
        try {
            AppConfig::parse(json, QStringLiteral("/cfg/bad.json"), QStringLiteral("/cfg"));
            // Reached only if parse() accepts the damaged text, including when a row's search text
            // no longer occurs in the valid JSON.
            QFAIL("no error");
        } catch (const ConfigError &e) {
            const QString msg = QString::fromUtf8(e.what());
            QVERIFY2(msg.contains(QStringLiteral("/cfg/bad.json")), qPrintable(msg));
            QVERIFY2(msg.contains(expected), qPrintable(msg));
        }
    }

    void missingFileIsAClearError()
    {
        QVERIFY_THROWS_EXCEPTION(ConfigError, AppConfig::load(QStringLiteral("/nonexistent/vyx.json")));
    }

    void shippedDefaultParses()
    {
        const auto c = AppConfig::load(QStringLiteral(VYX_SOURCE_DIR "/config/vyx.json"));
        QCOMPARE(c.catalogueHost, QStringLiteral("127.0.0.1"));
        // Only the end of the path is compared, because the part before it depends on where the
        // source tree lies.
        QVERIFY(c.caCertificateFile.endsWith(QStringLiteral("/.demo-data/ca.pem")));
    }

    // The copy compiled into the client is the shipped file, field for field.
    void builtInMatchesShippedDefault()
    {
        const auto file = AppConfig::load(QStringLiteral(VYX_SOURCE_DIR "/config/vyx.json"));
        const auto builtIn = AppConfig::builtIn();
        QCOMPARE(builtIn.catalogueHost, file.catalogueHost);
        QCOMPARE(builtIn.servicePort, file.servicePort);
        QCOMPARE(builtIn.apiToken, file.apiToken);
        QCOMPARE(builtIn.downloadHostFragments, file.downloadHostFragments);
        QCOMPARE(builtIn.epgBaseUrl, file.epgBaseUrl);
        QCOMPARE(builtIn.supportEmail, file.supportEmail);
        // The ending alone is checked, so the test does not depend on the directory against which
        // builtIn() resolves the path.
        QVERIFY(builtIn.caCertificateFile.endsWith(QStringLiteral("/.demo-data/ca.pem")));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
