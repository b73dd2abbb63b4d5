#include "cli_command.h"

#include "core/app_paths.h"

#include <QDir>

VYX_CLI_COMMAND(QStringLiteral("paths"), QString(),
                QStringLiteral("print the data directory, database file, webview folder and settings file"),
                [](QStringList) -> QCoro::Task<int> {
                    cliOut(QStringLiteral("data: ") + AppPaths::root());
                    cliOut(QStringLiteral("database: ") + AppPaths::databaseFile());
                    cliOut(QStringLiteral("webview: ") + AppPaths::webviewUserData());
                    cliOut(QStringLiteral("settings: ")
                           + QDir(AppPaths::applicationSupportDirectory()).filePath(AppPaths::settingsFileName()));
                    co_return 0;
                });
