#include "app/startup.h"

#include "app/app_config.h"
#include "app/vyx_app.h"
#include "data/app_paths.h"
#include "data/prefs/preferences.h"

#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QSqlDatabase>
#include <QUrl>
#include <exception>

Q_LOGGING_CATEGORY(lcStartup, "vyx.startup")

namespace Startup {

QCoro::Task<void> run(QQmlApplicationEngine &engine, std::function<void(const QString &)> fail)
{
    AppPaths::applyApplicationIdentity();
    try {
        AppConfig::instance();
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        co_return;
    }

    std::unique_ptr<Preferences> preferences;
    try {
        // Step 2: SQLite is the process-wide database implementation.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw std::runtime_error("the SQLite driver of Qt Sql is not available");
        // Step 3: the window manager facility is QWindow's own; nothing to set up.
        // Step 4: a settings file of an earlier installation.
        AppPaths::migrateWindowsPreferences(AppPaths::applicationSupportDirectory());
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        co_return;
    }

    // Step 5: data directory and the browser environment; failures only logged.
    try {
        const QString webview = AppPaths::webviewUserData();
        Q_UNUSED(webview);
    } catch (const std::exception &e) {
        qCWarning(lcStartup).noquote() << "WebView environment init: " + QString::fromUtf8(e.what());
    }

    // Step 6: the settings store.
    try {
        preferences = co_await Preferences::open();
    } catch (const std::exception &e) {
        fail(QStringLiteral("settings: ") + QString::fromUtf8(e.what()));
        co_return;
    }

    // Step 12: the root component.
    VyxApp::Shared shared;
    shared.preferences = preferences.release();  // lives for the whole run
    VyxApp::install(shared);
    engine.load(QUrl(QStringLiteral("qrc:/Vyx/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        fail(QStringLiteral("the user interface could not be loaded"));
}

} // namespace Startup
