// Stands in for the application in the end-to-end update test: installs the
// package given as the argument, then exits as the update screen does.
#include "data/update/vyx_package_installer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString package = QString::fromLocal8Bit(argv[1]);
    int code = 1;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await VyxPackageInstaller::installAndRelaunch([](double) {}, package);
            code = 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        QCoreApplication::exit(code);
    };
    QTimer::singleShot(0, &app, [&] { run(); });
    app.exec();
    return code;
}
