// Entry point: prepares platform facilities, storage and the shared objects
// in a fixed order, then shows the root component.
#include "app/app_config.h"
#include "app/vyx_app.h"
#include "app/startup.h"
#include "data/app_paths.h"
#include "state/single_instance.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    // Step 1: bind the toolkit. The embedded browser must be set up before
    // the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);

    // One client per data directory: a second start brings the first forward.
    AppPaths::applyApplicationIdentity();
    QString dataBase = qEnvironmentVariable("LOCALAPPDATA");
    if (dataBase.isEmpty())
        dataBase = AppPaths::applicationSupportDirectory();
    SingleInstance instance(SingleInstance::keyFor(dataBase + QStringLiteral("/VYX")));
    if (!instance.claim(app.arguments())) {
        std::fprintf(stderr, "VYX is already running: its window was brought forward\n");
        return 0;
    }

    QQmlApplicationEngine engine;
    QObject::connect(&instance, &SingleInstance::activated, &engine, [&engine](const QStringList &arguments) {
        qInfo().noquote() << "VYX started again with" << arguments.join(QLatin1Char(' '));
        for (QObject *root : engine.rootObjects()) {
            if (auto *window = qobject_cast<QWindow *>(root)) {
                if (window->windowState() == Qt::WindowMinimized)
                    window->setWindowState(Qt::WindowNoState);
                window->show();
                window->raise();
                window->requestActivate();
            }
        }
    });
    int exitCode = 0;
    auto task = Startup::run(engine, [&](const QString &error) {
        std::fprintf(stderr, "VYX cannot start: %s\n", qPrintable(error));
        exitCode = 1;
        QCoreApplication::exit(1);
    });
    if (exitCode)  // failed before the event loop started
        return exitCode;
    const int rc = app.exec();
    return exitCode ? exitCode : rc;
}
