// vyx-cli: runs one subcommand and exits 0 on success, 1 on failure with the
// message on stderr.
#include "cli_command.h"

#include "core/app_paths.h"
#include "core/app_config.h"
#include "core/app_paths.h"
#include "data/downloads/download_http_client.h"
#include "data/update/windows_update.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace {

void printHelp()
{
    cliOut(QStringLiteral("usage: vyx-cli <command> [arguments]"));
    cliOut(QString());
    // A copy, so sorting for display does not reorder the list that cliCommands gives.
    auto commands = cliCommands();
    std::sort(commands.begin(), commands.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    for (const auto &c : commands)
        cliOut(QStringLiteral("  %1 %2\n      %3").arg(c.name, c.usage, c.summary));
}

// Turns a command's result or exception into an exit code. The code is written through a
// reference, so the caller's variable has to live until the task ends; args is taken by value
// because the coroutine may suspend.
QCoro::Task<void> runCommand(const CliCommand &command, QStringList args, int &exitCode)
{
    try {
        exitCode = co_await command.run(std::move(args));
    } catch (const std::exception &e) {
        cliErr(QString::fromUtf8(e.what()));
        exitCode = 1;
    }
    // Ends the event loop if the command had to wait in it. It has no effect on a loop that has
    // not started, which is why main checks for a finished task first.
    QCoreApplication::exit(exitCode);
}

} // namespace

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    // The configured limits of the engines; a command that needs the
    // configuration reports its own problems with it.
    try {
        const AppConfig &config = AppConfig::instance();
        DownloadHttpClient::setDefaultInactivityTimeoutMs(config.transferInactivitySeconds * 1000);
        WindowsUpdate::configure(config);
    } catch (const std::exception &) { }
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printHelp();
        return args.isEmpty() ? 1 : 0;
    }
    const QString name = args.takeFirst();
    const auto &commands = cliCommands();
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const auto &c) { return c.name == name; });
    if (it == commands.end()) {
        cliErr(QStringLiteral("unknown command: %1 (see vyx-cli --help)").arg(name));
        return 1;
    }
    if (args.contains(QLatin1String("--help"))) {
        cliOut(QStringLiteral("usage: vyx-cli %1 %2\n%3").arg(it->name, it->usage, it->summary));
        return 0;
    }
    int exitCode = 0;
    bool finished = false;
    auto task = runCommand(*it, args, exitCode);
    finished = task.isReady();
    if (finished)
        return exitCode;
    app.exec();
    return exitCode;
}
