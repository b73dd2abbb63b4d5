#include "core/tls_config.h"

#include "core/app_config.h"

#include "../support/test_certificates.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

class TestTlsConfig : public QObject {
    Q_OBJECT

    static QList<QByteArray> digests(const QSslConfiguration &config)
    {
        QList<QByteArray> out;
        for (const QSslCertificate &c : config.caCertificates())
            out.append(c.digest(QCryptographicHash::Sha256));
        return out;
    }

private slots:
    // The system's authorities and the configured one, each named once: the
    // store on disk lists most of them twice, and every connection loads the list.
    void authoritiesOnceEachWithTheExtraOne()
    {
        TestCertificates certs;
        QTemporaryDir dir;
        const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
        QVERIFY(certs.writeCaFile(caFile));

        const QSslConfiguration config = TlsConfig::configuration(caFile);
        const QList<QByteArray> all = digests(config);
        QCOMPARE(QSet<QByteArray>(all.cbegin(), all.cend()).size(), all.size());
        QVERIFY(all.contains(certs.caCertificate().digest(QCryptographicHash::Sha256)));
        QCOMPARE(config.peerVerifyMode(), QSslSocket::VerifyPeer);

        QSet<QByteArray> system;
        for (const QSslCertificate &c : QSslConfiguration::systemCaCertificates())
            system.insert(c.digest(QCryptographicHash::Sha256));
        QCOMPARE(all.size(), system.size() + 1);
    }

    // Built ahead on a pool thread for the configured file: what later calls get.
    void preparedAheadIsTheSame()
    {
        TlsConfig::prepare();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCOMPARE(digests(TlsConfig::configuration()), digests(TlsConfig::configuration(AppConfig::instance().caCertificateFile)));
    }
};

QTEST_GUILESS_MAIN(TestTlsConfig)
#include "test_tls_config.moc"
