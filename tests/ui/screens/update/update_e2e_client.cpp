// Stands in for the client in the end-to-end update test: checks for an
// update as the About screen does, accepts the offer, then downloads and
// installs it through the update screen's controller, and ends as the
// application does. Usage: update_e2e_client CONFIG_FILE
#include "await_task.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "data/db/app_database.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "ui/screens/about/about_view_model.h"
#include "ui/screens/update/update_view_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppConfig::set(AppConfig::load(QString::fromLocal8Bit(argv[1])));
    const QString data = AppPaths::root();
    QDir().mkpath(data);
    auto prefs = awaitTask(Preferences::open(data + QStringLiteral("/settings.json"), std::make_unique<MemorySecretStore>()));
    auto database = AppDatabase::openFile(data + QStringLiteral("/storage105_6"));
    MainRepository repository(*database, *prefs);
    auto router = createAppRouter(nullptr);

    AboutViewModel about;
    about.setRepository(&repository);
    about.setRouter(router.get());
    UpdateViewModel update;

    const auto fail = [](const QString &why) {
        std::fprintf(stderr, "update_e2e_client: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    };
    // "Установить" in the update dialog.
    QObject::connect(&about, &AboutViewModel::offerUpdate, &about, [&] { about.updateDialogClosed(true); });
    QObject::connect(&about, &AboutViewModel::stateChanged, &about, [&] {
        if (!about.checking() && !about.message().isEmpty())
            fail(about.message());
    });
    // The update screen, as the router opens it.
    QObject::connect(router.get(), &AppRouter::pushed, &update, [&](const QVariantMap &entry) {
        const QVariantMap params = entry.value(QStringLiteral("params")).toMap();
        update.setUrl(params.value(QStringLiteral("url")).toString());
        update.setSha256(params.value(QStringLiteral("sha256")).toString());
        update.setVersion(params.value(QStringLiteral("version")).toInt());
        update.download();
    });
    QObject::connect(&update, &UpdateViewModel::stageChanged, &update, [&] {
        if (update.stageName() == QLatin1String("ready"))
            update.install();
        else if (update.stageName() == QLatin1String("failed"))
            fail(update.errorText());
    });
    QTimer::singleShot(0, &about, &AboutViewModel::checkUpdate);
    return app.exec();
}
