// Entry point: prepares platform facilities, storage and the shared objects
// in a fixed order, then shows the root component.
#include "app/log_file.h"
#include "app/startup.h"
#include "core/app_config.h"
#include "core/version.h"
#include "ui/vyx_app.h"
#include "core/app_paths.h"
#include "state/instance/single_instance.h"
#include "data/db/app_database.h"
#include "ui/startup_failure.h"

#include <QDebug>
#include <QDir>
#include <QTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const char kUsage[] = "Usage: vyx [options]\n"
                      "\n"
                      "Desktop client of the VYX catalogue of films, series and live TV.\n"
                      "\n"
                      "Options:\n"
                      "  --config FILE   read the configuration from FILE (as VYX_CONFIG does)\n"
                      "  --demo          use the built-in configuration, which points at the\n"
                      "                  local demo service (tools/demo-service)\n"
                      "  -v, --version   print the version and exit\n"
                      "  -h, --help      print this help and exit\n"
                      "\n"
                      "Without --config and VYX_CONFIG the client reads config/vyx.json of the\n"
                      "build it comes from, and an installed copy its built-in configuration.\n";

// Reads our own options before the toolkit sees the arguments; returns an
// exit code when the process should end here.
std::optional<int> handleOptions(int argc, char *argv[], bool &demo)
{
    // The first version or help option ends the run, whatever follows it. Unknown arguments are
    // passed over without an error.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!std::strcmp(arg, "--version") || !std::strcmp(arg, "-v")) {
            std::printf("VYX %s (build %d)\n", AppVersion::kVersion, AppVersion::kBuild);
            return 0;
        }
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(arg, "--demo")) {
            demo = true;
        } else if (!std::strcmp(arg, "--config") || !std::strncmp(arg, "--config=", 9)) {
            // "--config" has eight characters, so arg[8] is either '=' or the closing NUL.
            // "--config=a.json" gives "a.json" from arg + 9; the bare form takes the next argument
            // and steps i past it. A missing or empty name ends with code 2.
            const char *file = arg[8] == '=' ? arg + 9 : (i + 1 < argc ? argv[++i] : nullptr);
            if (!file || !*file) {
                std::fputs("vyx: --config needs a file name (see vyx --help)\n", stderr);
                return 2;
            }
            // Replaces a value inherited from the environment, and the last --config given wins.
            qputenv("VYX_CONFIG", QByteArray(file));
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    bool demo = false;
    // Comes before any toolkit object, so help and version work without a display.
    if (const auto done = handleOptions(argc, argv, demo))
        return *done;

    LogFile::install();
    // Step 1: bind the toolkit. The embedded browser must be set up before
    // the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    // Has to come before start(), because Startup::run reads AppConfig::instance().
    if (demo)
        AppConfig::set(AppConfig::builtIn());

    // One client per data directory: a second start brings the first forward.
    AppPaths::applyApplicationIdentity();
    QString dataBase = qEnvironmentVariable("LOCALAPPDATA");
    if (dataBase.isEmpty())
        dataBase = AppPaths::applicationSupportDirectory();
    SingleInstance instance(SingleInstance::keyFor(dataBase + QStringLiteral("/VYX")));
    if (!instance.claim(app.arguments())) {
        // Both refusals go straight to stderr: the log is not open yet, and a logged message would
        // only wait in memory and be lost at exit. A busy client gives code 1; one that took the
        // request gives 0.
        if (instance.busy()) {
            // Its socket and log stay as they are: the next start reaches it again.
            std::fprintf(stderr, "VYX is already running but busy (%s); start it again in a moment\n",
                         qPrintable(instance.errorString()));
            return 1;
        }
        std::fprintf(stderr, "VYX is already running: its window was brought forward\n");
        return 0;
    }

    QQmlApplicationEngine engine;
    QObject::connect(&instance, &SingleInstance::activated, &engine, [&engine](const QStringList &arguments) {
        qInfo().noquote() << "VYX started again with" << arguments.join(QLatin1Char(' '));
        // The roots are looked up at the time of the signal, since they may be none yet, the
        // failure window or the main window.
        for (QObject *root : engine.rootObjects()) {
            if (auto *window = qobject_cast<QWindow *>(root)) {
                // Only a minimized window has its state reset, so a maximized or full-screen one
                // keeps its size.
                if (window->windowState() == Qt::WindowMinimized)
                    window->setWindowState(Qt::WindowNoState);
                window->show();
                window->raise();
                window->requestActivate();
            }
        }
    });
    // A refusal is shown in a small window of its own; closing it ends the run.
    std::function<void()> start;
    // showFailure and start need each other: a failed start schedules this window, and its "start
    // empty" choice calls start again. That is why start is declared first and filled in below.
    auto showFailure = [&] {
        const Startup::Failure failure = Startup::lastFailure();
        qWarning().noquote() << "VYX start-up refused: " + failure.reason;
        QString dataDir;
        // Finding the data directory can itself throw, perhaps for the very reason being shown, so
        // the path used for the instance key stands in.
        try {
            dataDir = AppPaths::root();
        } catch (const std::exception &) {
            dataDir = dataBase + QStringLiteral("/VYX");
        }
        auto *model = new StartupFailure(failure.reason, QDir::toNativeSeparators(dataDir),
                                         QDir(dataDir).filePath(QStringLiteral("vyx.log")), failure.damagedDatabase, &engine);
        QObject::connect(model, &StartupFailure::closeRequested, &app, [] { QCoreApplication::exit(1); });
        // model and failure are captured by value because showFailure has returned by the time the
        // user chooses; the references are to locals of main, which live until exec() ends.
        QObject::connect(model, &StartupFailure::startEmptyRequested, &app, [&, model, failure] {
            try {
                const QString aside = AppDatabase::keepDamagedAside(failure.databaseFile);
                LogFile::console(QStringLiteral("VYX: the damaged database was kept as ") + aside);
            } catch (const std::exception &e) {
                LogFile::console(QStringLiteral("VYX cannot start: ") + QString::fromUtf8(e.what()));
                // The failure window stays open here, so the user can try again or close it.
                return;
            }
            // Deleted later, not at once, because this code still runs inside a signal of the
            // model that the window uses.
            for (QObject *root : engine.rootObjects())
                root->deleteLater();
            model->deleteLater();
            start();
        });
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties({{QStringLiteral("failure"), QVariant::fromValue(model)}});
        engine.load(QUrl(QStringLiteral("qrc:/Vyx/qml/StartupFailureWindow.qml")));
        // Cleared so that Main.qml, loaded by the same engine after a retry, is not handed the
        // "failure" property.
        engine.setInitialProperties({});
        // With no window there is nothing to close, so the run would otherwise never end.
        if (engine.rootObjects().isEmpty())
            QCoreApplication::exit(1);
    };
    bool failedEarly = false;
    bool looping = false;
    // Owns the running start-up coroutine; a retry's emplace destroys the finished one before it.
    std::optional<QCoro::Task<void>> task;
    start = [&] {
        task.emplace(Startup::run(engine, [&](const QString &error) {
            LogFile::console(QStringLiteral("VYX cannot start: ") + error);
            // Startup::run runs at once up to its first suspension, so it can fail before exec(),
            // when QCoreApplication::exit has no effect. Such a failure is only noted and
            // scheduled after start() returns. A later one is queued from here, which lets the
            // coroutine return before the window is built.
            if (looping)
                QTimer::singleShot(0, &app, showFailure);
            else
                failedEarly = true;
        }));
    };
    start();
    looping = true;
    if (failedEarly)
        QTimer::singleShot(0, &app, showFailure);
    return app.exec();
}
