#pragma once

// Shared fixture of the personal-list, collection, cast and profile screen
// tests: the demo service as a process, and settings, database, repository,
// application state and router in a throw-away folder pointed at it.

#include "core/app_config.h"
#include "await_task.h"
#include "data/db/app_database.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "demo_service_process.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

class ScreenTestEnv {
public:
    static constexpr const char *kPremiumKey = "vyxprem7demo2user4key9a1";
    static constexpr const char *kFreeKey = "vyxfree3demo8user5key6b2";
    static constexpr const char *kFullDevicesKey = "vyxvip55demo6user1key3c8";

    /// demo must be running; every environment gets fresh settings and database.
    explicit ScreenTestEnv(DemoServiceProcess &demo)
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        AppConfig::set(AppConfig::load(demo.configFile()));
        qputenv("USERPROFILE", dir.path().toUtf8());
        DeviceId::resetForTests();
        prefs =
            awaitTask(Preferences::open(dir.filePath(QStringLiteral("settings.json")), std::make_unique<MemorySecretStore>()));
        database = AppDatabase::openFile(dir.filePath(QStringLiteral("storage105_6")));
        repository = std::make_unique<MainRepository>(*database, *prefs);
        appViewModel = std::make_unique<AppViewModel>(*prefs, *repository);
        router = createAppRouter(appViewModel.get());
    }

    /// The shared objects as the shell's initial properties.
    QVariantMap shared() const
    {
        return {{QStringLiteral("router"), QVariant::fromValue<QObject *>(router.get())},
                {QStringLiteral("repository"), QVariant::fromValue<QObject *>(repository.get())},
                {QStringLiteral("appViewModel"), QVariant::fromValue<QObject *>(appViewModel.get())},
                {QStringLiteral("preferences"), QVariant::fromValue<QObject *>(prefs.get())}};
    }

    /// A film of the demo catalogue cached as the film page would cache it.
    MovieDto cacheFilm(const QString &id)
    {
        const std::optional<MovieDto> film = awaitTask(repository->getFullMovie(id));
        if (!film)
            throw std::runtime_error("the demo service has no film " + id.toStdString());
        repository->cacheMovie(*film);
        return *film;
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<MainRepository> repository;
    std::unique_ptr<AppViewModel> appViewModel;
    std::unique_ptr<AppRouter> router;
};
