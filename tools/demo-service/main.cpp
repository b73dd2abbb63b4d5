/*
 * Starts the demo service from the command line: it loads the client's configuration, checks the
 * options, and then either prints the update key or runs the event loop. Exit code 2 stands for
 * bad input and 1 for work that failed, with the reason on stderr. The port option has to be
 * applied to the configuration before the service is constructed from it.
 */
#include "demo_config.h"
#include "demo_service.h"
#include "update_signer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Pictures are drawn with QPainter; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor, which selects the platform
    // plugin.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vyx-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the VYX catalogue and its outside services."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on every loopback address."),
                                        QStringLiteral("port"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder (certificates, media)."),
                                        QStringLiteral("dir"));
    const QCommandLineOption updateOption(QStringLiteral("update"),
                                          QStringLiteral("What pcversion/ announces: none, newer, same."), QStringLiteral("mode"),
                                          QStringLiteral("newer"));
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("The client's configuration file."),
                                          QStringLiteral("file"), QStringLiteral(VYX_DEFAULT_CONFIG_FILE));
    const QCommandLineOption mediaOption(QStringLiteral("media"),
                                         QStringLiteral("Media folder, may be shared between runs (default DIR/media)."),
                                         QStringLiteral("dir"));
    const QCommandLineOption keyOption(QStringLiteral("print-update-key"),
                                       QStringLiteral("Print the public key of the update builds (made if missing) and exit."));
    parser.addOptions({portOption, dataOption, updateOption, configOption, mediaOption, keyOption});
    // Handles --help and unknown options by ending the process, so the code below sees well-formed
    // options only.
    parser.process(app);

    QString error;
    // Failure shows in the error text, not in the return value, so the string has to be empty
    // beforehand.
    DemoConfig config = DemoConfig::load(parser.value(configOption), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "DemoService: %s\n", qPrintable(error));
        return 2;
    }
    if (parser.isSet(portOption)) {
        bool ok = false;
        const uint port = parser.value(portOption).toUInt(&ok);
        // 70000 parses as a number but would be cut to 4464 by the quint16 cast, hence the range
        // check.
        if (!ok || port == 0 || port > 65535) {
            std::fprintf(stderr, "DemoService: bad port\n");
            return 2;
        }
        config.port = quint16(port);
    }
    DemoService::UpdateMode mode;
    // mode has no value until this succeeds. Without the option, the parser supplies "newer".
    if (!DemoService::parseUpdateMode(parser.value(updateOption), &mode)) {
        std::fprintf(stderr, "DemoService: --update takes none, newer or same\n");
        return 2;
    }
    // QCommandLineParser has no required options, so this is checked by hand.
    if (!parser.isSet(dataOption)) {
        std::fprintf(stderr, "DemoService: --data DIR is required\n");
        return 2;
    }
    const QString dataDir = QDir(parser.value(dataOption)).absolutePath();
    if (parser.isSet(keyOption)) {
        // If the folder cannot be made, the error text stays empty and the message below is used
        // instead.
        const auto signer = QDir().mkpath(dataDir) ? UpdateSigner::loadOrCreate(dataDir, &error) : std::nullopt;
        if (!signer) {
            std::fprintf(stderr, "DemoService: %s\n",
                         qPrintable(error.isEmpty() ? QStringLiteral("cannot create ") + dataDir : error));
            return 1;
        }
        std::printf("%s\n", qPrintable(signer->publicKeyBase64()));
        return 0;
    }

    const QString mediaDir = parser.isSet(mediaOption) ? QDir(parser.value(mediaOption)).absolutePath()
                                                       : QDir(dataDir).filePath(QStringLiteral("media"));

    // Lives on main's stack, so it lasts as long as the event loop.
    DemoService service(config, dataDir, mediaDir, mode);
    if (!service.start(&error)) {
        std::fprintf(stderr, "DemoService: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("DemoService: listening on %s port %u, data %s\n", qPrintable(config.allHosts().join(QLatin1Char(' '))),
                unsigned(config.port), qPrintable(dataDir));
    // Output to a pipe is buffered, and exec() does not return while the service runs; a waiting
    // parent process would not see the line without this.
    std::fflush(stdout);
    return app.exec();
}
