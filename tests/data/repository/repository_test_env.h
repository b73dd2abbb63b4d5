#pragma once

#include "loopback_config.h"

#include "core/app_config.h"
#include "data/db/app_database.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "scripted_http_server.h"
#include "test_certificates.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

/// Fresh settings, a database file and a scripted HTTPS server on the
/// catalogue (127.0.0.1), franchise (127.0.0.2) and torrent (127.0.0.4)
/// loopback addresses, with a throw-away CA trusted through the configuration.
class RepositoryTestEnv {
public:
    explicit RepositoryTestEnv(std::optional<QString> userKey = std::nullopt)
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        qputenv("USERPROFILE", dir.path().toUtf8());
        DeviceId::resetForTests();
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        if (!certs.writeCaFile(ca))
            throw std::runtime_error("cannot write the CA file");
        server.useTls(certs);
        for (const char *address : {"127.0.0.1", "127.0.0.2", "127.0.0.4"})
            if (!server.listen(QHostAddress(QString::fromLatin1(address))))
                throw std::runtime_error(server.errorString().toStdString());
        AppConfig c = loopbackTestConfig(server.port(), ca);
        c.epgBaseUrl = QStringLiteral("https://127.0.0.7:1");  // nobody answers the guide here
        AppConfig::set(c);
        prefs = QCoro::waitFor(Preferences::open(dir.filePath(QStringLiteral("settings.json")),
                                                 std::make_unique<MemorySecretStore>()));
        if (userKey)
            prefs->setUserKey(userKey);
        database = AppDatabase::openFile(dir.filePath(QStringLiteral("storage105_6")));
        repository = std::make_unique<MainRepository>(*database, *prefs);
    }

    /// "127.0.0.4:<port>": a main domain whose torrent lists this server answers.
    QString torrentDomain() const { return QStringLiteral("127.0.0.4:%1").arg(server.port()); }

    int count(const QString &path) const
    {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.path == path;
        return n;
    }

    QTemporaryDir dir;
    TestCertificates certs;
    ScriptedHttpServer server;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<MainRepository> repository;
};
