#pragma once

#include "loopback_config.h"

#include "await_task.h"
#include "core/app_config.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "scripted_http_server.h"
#include "test_certificates.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

/// A throw-away CA trusted through the configuration, one HTTPS scripted
/// server on the loopback addresses of the catalogue (127.0.0.1), the
/// franchise host (127.0.0.2), a foreign torrent host (127.0.0.4) and the
/// secondary guide (127.0.0.7), all on one port, and fresh settings.
class ApiTestEnv {
public:
    ApiTestEnv()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        qputenv("USERPROFILE", dir.path().toUtf8());
        DeviceId::resetForTests();
        caFile = dir.filePath(QStringLiteral("ca.pem"));
        if (!certs.writeCaFile(caFile))
            throw std::runtime_error("cannot write the CA file");
        server.useTls(certs);
        for (const char *address : {"127.0.0.1", "127.0.0.2", "127.0.0.4", "127.0.0.7"})
            if (!server.listen(QHostAddress(QString::fromLatin1(address))))
                throw std::runtime_error(server.errorString().toStdString());
        AppConfig::set(config(caFile));
        prefs = awaitTask(Preferences::open(dir.filePath(QStringLiteral("settings.json")),
                                                 std::make_unique<MemorySecretStore>()));
    }

    AppConfig config(const QString &ca) const
    {
        return loopbackTestConfig(server.port(), ca);
    }

    /// "https://<address>:<port>" of the scripted server.
    QString origin(const char *address) const
    {
        return QStringLiteral("https://%1:%2").arg(QLatin1String(address)).arg(server.port());
    }

    static QByteArray fixture(const QString &name)
    {
        QFile f(QStringLiteral(VYX_SOURCE_DIR "/tests/data/api/fixtures/") + name);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(("missing fixture " + name).toStdString());
        return f.readAll();
    }

    QTemporaryDir dir;
    QString caFile;
    TestCertificates certs;
    ScriptedHttpServer server;
    std::unique_ptr<Preferences> prefs;
};
