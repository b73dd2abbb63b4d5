#include "app/startup.h"

#include "app/desktop_integration.h"
#include "app/log_file.h"
#include "core/app_config.h"
#include "core/tls_config.h"
#include "core/app_paths.h"
#include "core/request_rules.h"
#include "data/db/app_database.h"
#include "data/db/database_error.h"
#include "data/downloads/download_http_client.h"
#include "data/downloads/movie_download_manager.h"
#include "data/update/update_start.h"
#include "data/update/windows_update.h"
#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "player/browser/browser_environment.h"
#include "state/livetv/app_live_tv_backend.h"
#include "state/app_view_model.h"
#include "state/desktop_notifier.h"
#include "state/livetv/tv_reminders.h"
#include "ui/screens/tvguide/tv_guide_controller.h"
#include "ui/save_file_bridge.h"
#include "ui/vyx_app.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QTimer>
#include <QQmlApplicationEngine>
#include <QSqlDatabase>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcStartup, "vyx.startup")

// The QML modules of the kit and the screens are linked in statically; these
// keep their registrations with the start-up that loads the root component
// (the screens' lines are generated from the screens the build makes).
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)
#include "vyx_screen_plugins.h"

namespace {

// Started before main(): the start-up figures in the log count from here.
QElapsedTimer &processClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}
[[maybe_unused]] const bool kClockStarted = (processClock(), true);

// Logs when the window shows its first frame: the start-up figure users feel.
void logFirstFrame(QQmlApplicationEngine &engine)
{
    for (QObject *root : engine.rootObjects()) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window)
            continue;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
                QObject::disconnect(*connection);
                qCInfo(lcStartup).noquote() << QStringLiteral("Startup: first frame after %1 ms").arg(processClock().elapsed());
                // An update helper waiting on this start may now drop the previous version.
                UpdateStart::confirmStarted();
                // The browser engine starts once the window is up, so the first
                // player page does not wait for it.
                QTimer::singleShot(0, [] {
                    BrowserEnvironment::instance();
                    qCInfo(lcStartup).noquote()
                        << QStringLiteral("Startup: browser engine ready after %1 ms").arg(processClock().elapsed());
                });
            });
    }
}

} // namespace

namespace Startup {

namespace {
Failure g_failure;

QString reasonFor(const DatabaseError &e)
{
    switch (e.kind()) {
    case DatabaseError::Kind::Locked:
        return QStringLiteral("База данных занята другим процессом VYX. Закройте его и запустите VYX снова.");
    case DatabaseError::Kind::NoPermission:
        return QStringLiteral("Нет доступа к папке данных: она только для чтения или принадлежит другому пользователю.");
    case DatabaseError::Kind::NoSpace:
        return QStringLiteral("На диске нет места: VYX не может открыть свою базу данных.");
    case DatabaseError::Kind::Damaged:
        return QStringLiteral("База данных повреждена. Файл оставлен как есть. Можно начать с пустой базы: "
                              "повреждённый файл сохранится рядом под именем с датой.");
    case DatabaseError::Kind::Other:
        break;
    }
    return QStringLiteral("Не удалось открыть базу данных: ") + e.message();
}
} // namespace

Failure lastFailure()
{
    return g_failure;
}

QCoro::Task<void> run(QQmlApplicationEngine &engine, std::function<void(const QString &)> failed)
{
    g_failure = {};
    // Every refusal is told in the window too, in words the user can act on.
    const auto fail = [failed](const QString &error) {
        if (g_failure.reason.isEmpty())
            g_failure.reason = error;
        failed(error);
    };
    AppPaths::applyApplicationIdentity();
    UpdateStart::takeFromEnvironment();
    try {
        const AppConfig &config = AppConfig::instance();
        DownloadHttpClient::setDefaultInactivityTimeoutMs(config.transferInactivitySeconds * 1000);
        WindowsUpdate::configure(config);
        TlsConfig::prepare();
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        co_return;
    }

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
        // From here on the details go to the log file in the data directory.
        LogFile::openIn(AppPaths::root());
    } catch (const std::exception &e) {
        qCWarning(lcStartup).noquote() << "Startup: no data directory for the log: " + QString::fromUtf8(e.what());
    }
    qCInfo(lcStartup).noquote() << QStringLiteral("Startup: log open after %1 ms").arg(processClock().elapsed());
    try {
        initializeWindowsWebViewEnvironment(AppPaths::webviewUserData());
    } catch (const std::exception &e) {
        qCWarning(lcStartup).noquote() << "WebView environment init: " + QString::fromUtf8(e.what());
    }

    qCInfo(lcStartup).noquote() << QStringLiteral("Startup: data directory ready after %1 ms").arg(processClock().elapsed());
    // Step 6: the settings store.
    std::unique_ptr<Preferences> preferences;
    try {
        preferences = co_await Preferences::open();
    } catch (const std::exception &e) {
        fail(QStringLiteral("settings: ") + QString::fromUtf8(e.what()));
        co_return;
    }

    // The user key and TV token never reach the log or the console.
    const auto maskSecrets = [prefs = preferences.get()] {
        LogFile::setSecrets({prefs->userKey().value_or(QString()), prefs->tvToken().value_or(QString())});
    };
    maskSecrets();
    QObject::connect(preferences.get(), &Preferences::changed, preferences.get(), maskSecrets);

    // Step 7: the database (a failed directory resolution in step 5 is retried here).
    AppDatabase *database = nullptr;
    try {
        database = &AppDatabase::open();
    } catch (const DatabaseError &e) {
        g_failure.reason = reasonFor(e);
        g_failure.damagedDatabase = e.kind() == DatabaseError::Kind::Damaged;
        try {
            g_failure.databaseFile = AppPaths::databaseFile();
        } catch (const std::exception &) { }
        fail(e.message());
        co_return;
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        co_return;
    }

    qCInfo(lcStartup).noquote()
        << QStringLiteral("Startup: settings and database open after %1 ms").arg(processClock().elapsed());
    // Steps 8-10: the shared objects; they live for the whole run.
    auto *prefs = preferences.release();
    auto *repository = new MainRepository(*database, *prefs);
    auto *appViewModel = new AppViewModel(*prefs, *repository);
    if (const auto notice = UpdateStart::restoredNotice()) {
        qCWarning(lcStartup).noquote() << "Startup: " + *notice;
        appViewModel->setStartNotice(*notice);
    }
    auto *downloads = new MovieDownloadManager(
        [appViewModel] { return RequestRules(appViewModel->videoBlockedDomains(), appViewModel->videoBlockedUrls()); });
    downloads->setMaxParallel(prefs->parallelDownloads());
    QObject::connect(prefs, &Preferences::changed, downloads,
                     [prefs, downloads] { downloads->setMaxParallel(prefs->parallelDownloads()); });
    downloads->setSaveFileChooser([](QString suggested, QString confirm) {
        return SaveFileBridge::instance()->choose(std::move(suggested), std::move(confirm));
    });

    // Step 11: the registry is whole before the first screen shows it.
    try {
        co_await downloads->ensureLoaded();
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        co_return;
    }

    // Programme reminders: the in-app notice, a desktop notification where
    // the platform has the service, and the switch to the channel.
    auto *reminders = new TvReminders(*database);
    auto *notifier = new DesktopNotifier(reminders);
    auto posted = std::make_shared<QHash<uint, qint64>>(); // notification id -> channel
    reminders->setNotifier([notifier, posted](const TvReminder &r) {
        const uint id = notifier->notify(r.title, QStringLiteral("Через минуту на канале «%1»").arg(r.channelName),
                                         {{QStringLiteral("default"), QStringLiteral("Переключить")},
                                          {QStringLiteral("switch"), QStringLiteral("Переключить")}});
        if (id)
            posted->insert(id, r.channelId);
    });

    // Step 12: the root component.
    VyxApp::install({prefs, repository, appViewModel, downloads, reminders});
    auto liveTv = std::make_shared<AppLiveTvBackend>(repository, appViewModel, prefs);
    QObject::connect(reminders, &TvReminders::switchRequested, reminders, [liveTv](qint64 channelId, const QString &) {
        TvGuideController::openChannelById(liveTv, VyxApp::instance()->router(), channelId);
    });
    // The desktop notification's action answers like the notice's "Переключить".
    QObject::connect(notifier, &DesktopNotifier::actionInvoked, reminders, [reminders, posted, liveTv](uint id, const QString &) {
        const auto it = posted->constFind(id);
        if (it == posted->constEnd())
            return;
        const qint64 channelId = *it;
        posted->remove(id);
        if (reminders->notice() && reminders->notice()->channelId == channelId)
            reminders->accept();
        else
            TvGuideController::openChannelById(liveTv, VyxApp::instance()->router(), channelId);
    });
    reminders->start();
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Vyx/qml/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        fail(QStringLiteral("the user interface could not be loaded"));
        co_return;
    }
    DesktopIntegration::install(engine, downloads, VyxApp::instance()->router());
    qCInfo(lcStartup).noquote() << QStringLiteral("Startup: window built after %1 ms").arg(processClock().elapsed());
    logFirstFrame(engine);
}

} // namespace Startup
