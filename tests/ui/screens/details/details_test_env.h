#pragma once

#include "core/app_config.h"
#include "await_task.h"
#include "data/db/app_database.h"
#include "data/downloads/movie_download_manager.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "demo_service_process.h"
#include "navigation/app_router.h"
#include "core/request_rules.h"
#include "state/app_view_model.h"

#include <QSslConfiguration>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

/// Settings, database, repository, application state, router and download
/// engine of one test, against a demo service the test binary started.
/// Saving asks nobody: the engine writes into saveDir.
class DetailsTestEnv {
public:
    static constexpr const char *kPremiumKey = "vyxprem7demo2user4key9a1";

    explicit DetailsTestEnv(const DemoServiceProcess &demo)
    {
        if (!dir.isValid() || !saveDir.isValid())
            throw std::runtime_error("no temporary folder");
        AppConfig::set(AppConfig::load(demo.configFile()));
        // The download engine uses the process-wide TLS settings.
        QSslConfiguration::setDefaultConfiguration(demo.sslConfiguration());
        qputenv("USERPROFILE", dir.path().toUtf8());
        DeviceId::resetForTests();
        prefs =
            awaitTask(Preferences::open(dir.filePath(QStringLiteral("settings.json")), std::make_unique<MemorySecretStore>()));
        database = AppDatabase::openFile(dir.filePath(QStringLiteral("storage105_6")));
        repository = std::make_unique<MainRepository>(*database, *prefs);
        appViewModel = std::make_unique<AppViewModel>(*prefs, *repository);
        router = createAppRouter(appViewModel.get());
        downloads = std::make_unique<MovieDownloadManager>([] { return RequestRules(); });
        downloads->setRegistryFile(dir.filePath(QStringLiteral("downloads.json")));
        downloads->setSaveFileChooser([this](QString suggested, QString) -> QCoro::Task<std::optional<QString>> {
            ++saveQuestions;
            co_return saveDir.filePath(suggested);
        });
    }

    /// The film as a tile of the catalogue listing knows it.
    static MovieDto tile(const QString &id, const QString &title)
    {
        // Other fields keep their defaults, which lets a test tell tile data from a loaded record.
        MovieDto m;
        m.id = id;
        m.title = title;
        return m;
    }

    QTemporaryDir dir;
    QTemporaryDir saveDir;
    int saveQuestions = 0;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<MainRepository> repository;
    std::unique_ptr<AppViewModel> appViewModel;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<MovieDownloadManager> downloads;
};
