/*
 * Exercises LocalCa from two sides: a TLS client and server in one process show whether its
 * certificates hold up in a handshake, and temporary directories show what survives saving,
 * loading and reissuing. Each test generates or loads its own CA, so the tests share no state and
 * can run in any order. Client and server live on the same thread, so the handshake only advances
 * while the waiting code turns the event loop.
 */
#include "local_ca.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

class TestLocalCa : public QObject {
    Q_OBJECT

private slots:
    // A real handshake on loopback: the client trusts only our CA and checks the address.
    void clientTrustingTheCaCompletesAHandshake_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<bool>("expectEncrypted");
        QTest::addRow("listed address, trusted") << "127.0.0.1" << true << true;
        QTest::addRow("listed address, CA not trusted") << "127.0.0.1" << false << false;
        QTest::addRow("address not in certificate") << "127.0.0.2" << true << false;
    }

    void clientTrustingTheCaCompletesAHandshake()
    {
        QFETCH(QString, address);
        QFETCH(bool, trustCa);
        QFETCH(bool, expectEncrypted);
        const auto ca = LocalCa::generate({QStringLiteral("127.0.0.1")}, {QStringLiteral("localhost")});
        QVERIFY(ca);
        QVERIFY(!ca->serverKey().isNull());

        QSslServer server;
        QSslConfiguration serverConf = QSslConfiguration::defaultConfiguration();
        serverConf.setLocalCertificate(ca->serverCertificate());
        serverConf.setPrivateKey(ca->serverKey());
        // The server asks the client for no certificate, so a row can only fail on the client's
        // check of the server.
        serverConf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(serverConf);
        QVERIFY(server.listen(QHostAddress(address), 0));

        QSslSocket client;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        if (trustCa)
            conf.addCaCertificate(ca->caCertificate());
        client.setSslConfiguration(conf);
        bool encrypted = false;
        bool failed = false;
        connect(&client, &QSslSocket::encrypted, this, [&] { encrypted = true; });
        // Nothing here calls ignoreSslErrors(), so a verification error ends the handshake and
        // encrypted() is not emitted.
        connect(&client, &QSslSocket::sslErrors, this, [&] { failed = true; });
        connect(&client, &QSslSocket::errorOccurred, this, [&] { failed = true; });
        client.connectToHostEncrypted(address, server.serverPort());
        QTRY_VERIFY_WITH_TIMEOUT(encrypted || failed, 10000);
        QCOMPARE(encrypted, expectEncrypted);
        // Tells a certificate refusal from a plain connection failure, which would also set failed
        // but leave this list empty.
        if (!expectEncrypted)
            QVERIFY(!client.sslHandshakeErrors().isEmpty());
    }

    void coverageFollowsTheSubjectAltNames()
    {
        const auto ca =
            LocalCa::generate({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3")}, {QStringLiteral("localhost")});
        QVERIFY(ca);
        // Asks for the second of the two addresses, so a check that looks at the first entry alone
        // would fail here.
        QVERIFY(ca->serverCovers({QStringLiteral("127.0.0.3")}, {QStringLiteral("localhost")}));
        QVERIFY(!ca->serverCovers({QStringLiteral("127.0.0.9")}, {}));
        QVERIFY(!ca->serverCovers({}, {QStringLiteral("example.invalid")}));
    }

    void savedFilesLoadBackUnchanged()
    {
        QTemporaryDir dir;
        const auto ca = LocalCa::generate({QStringLiteral("127.0.0.1")}, {});
        QVERIFY(ca);
        QVERIFY(ca->save(dir.path()));
        QVERIFY(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("ca.pem"))));
        const auto loaded = LocalCa::load(dir.path());
        QVERIFY(loaded);
        // Compares the PEM text, so the files must restore the same certificate and key, not
        // merely valid ones.
        QCOMPARE(loaded->caCertificatePem(), ca->caCertificatePem());
        QCOMPARE(loaded->serverKeyPem(), ca->serverKeyPem());
    }

    void loadOrCreateReusesTheCaAndWidensTheServerCertificate()
    {
        QTemporaryDir dir;
        const auto first = LocalCa::loadOrCreate(dir.path(), {QStringLiteral("127.0.0.1")}, {});
        QVERIFY(first);
        const auto again = LocalCa::loadOrCreate(dir.path(), {QStringLiteral("127.0.0.1")}, {});
        QVERIFY(again);
        // An equal server certificate shows that the second call read the stored files: a reissued
        // one would differ.
        QCOMPARE(again->serverCertificatePem(), first->serverCertificatePem());
        const auto wider = LocalCa::loadOrCreate(dir.path(), {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.7")}, {});
        QVERIFY(wider);
        QCOMPARE(wider->caCertificatePem(), first->caCertificatePem());
        QVERIFY(wider->serverCovers({QStringLiteral("127.0.0.7")}, {}));
    }

    void unreadableFilesAreRejected()
    {
        QTemporaryDir dir;
        QVERIFY(!LocalCa::load(dir.path()));
        const auto ca = LocalCa::generate({QStringLiteral("127.0.0.1")}, {});
        QVERIFY(ca && ca->save(dir.path()));
        QFile f(QDir(dir.path()).filePath(QStringLiteral("server-key.pem")));
        // WriteOnly truncates, so the file holds just these nine bytes while the other saved files
        // stay intact. Closing flushes them before load() reads.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a key");
        f.close();
        QString error;
        QVERIFY(!LocalCa::load(dir.path(), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocalCa)
#include "test_local_ca.moc"
