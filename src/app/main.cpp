// Entry point: prepares platform facilities, storage and the shared objects
// in a fixed order, then shows the root component.
#include "app/app_config.h"
#include "app/vyx_app.h"
#include "app/startup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_DetailsPlugin)

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    // Step 1: bind the toolkit. The embedded browser must be set up before
    // the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);

    QQmlApplicationEngine engine;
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
