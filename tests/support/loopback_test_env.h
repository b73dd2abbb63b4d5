#pragma once

#include "await_task.h"
#include "core/app_config.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "scripted_http_server.h"
#include "test_certificates.h"

#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

/// The configuration tests use against a scripted server on loopback: the
/// catalogue on 127.0.0.1, franchise on .2, player pages on .3, all on port,
/// trusting the test CA in caFile.
inline AppConfig loopbackTestConfig(quint16 port, const QString &caFile)
{
    AppConfig c;
    c.catalogueHost = QStringLiteral("127.0.0.1");
    c.servicePort = port;
    c.apiToken = QStringLiteral("testtoken0123456789abcdef");
    c.franchiseHost = QStringLiteral("127.0.0.2");
    c.playerPagesHost = QStringLiteral("127.0.0.3");
    c.downloadHostFragments = {QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")};
    c.downloadOfferRoot = QStringLiteral("https://127.0.0.3/");
    c.epgHost = QStringLiteral("127.0.0.7");
    c.epgBaseUrl = QStringLiteral("https://127.0.0.7:%1").arg(port);
    c.faqUrl = QStringLiteral("https://127.0.0.1/faq.html");
    c.supportEmail = QStringLiteral("support@example.test");
    c.caCertificateFile = caFile;
    return c;
}

/// The bottom layer of the test environments: a throw-away home folder, a
/// throw-away CA trusted through the configuration, one HTTPS scripted server
/// listening on the given loopback addresses (one port for all) and fresh
/// settings. The client, repository and screen environments extend it.
class LoopbackTestEnv {
public:
    using AdjustConfig = std::function<void(AppConfig &)>;

    explicit LoopbackTestEnv(std::initializer_list<const char *> addresses, const AdjustConfig &adjust = {})
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        qputenv("USERPROFILE", dir.path().toUtf8());
        DeviceId::resetForTests();
        caFile = dir.filePath(QStringLiteral("ca.pem"));
        if (!certs.writeCaFile(caFile))
            throw std::runtime_error("cannot write the CA file");
        server.useTls(certs);
        for (const char *address : addresses)
            if (!server.listen(QHostAddress(QString::fromLatin1(address))))
                throw std::runtime_error(server.errorString().toStdString());
        AppConfig c = loopbackTestConfig(server.port(), caFile);
        if (adjust)
            adjust(c);
        AppConfig::set(c);
        prefs =
            awaitTask(Preferences::open(dir.filePath(QStringLiteral("settings.json")), std::make_unique<MemorySecretStore>()));
    }

    /// "https://<address>:<port>" of the scripted server.
    QString origin(const char *address) const
    {
        return QStringLiteral("https://%1:%2").arg(QLatin1String(address)).arg(server.port());
    }

    QTemporaryDir dir;
    QString caFile;
    TestCertificates certs;
    ScriptedHttpServer server;
    std::unique_ptr<Preferences> prefs;
};
