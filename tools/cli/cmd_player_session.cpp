#include "cli_command.h"

#include "data/db/database_error.h"
#include "data/dto/json_document.h"
#include "data/dto/movie_dto.h"
#include "testing/player_session.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <string>

VYX_CLI_COMMAND(
    QStringLiteral("player-session"), QStringLiteral("[--url URL] [--selected-film FILM_JSON] [--cancel-save] [--db PATH]"),
    QStringLiteral("drive the film player's rules with events from stdin, one per line (key NAME [repeat], message TEXT, "
                   "message-json JSON, poll JSON, poll-none, position SECONDS DURATION [paused], ended, countdown, "
                   "offer URL NAME [COOKIES], window fullscreen-entered|fullscreen-left); print its state after each"),
    [](QStringList argv) -> QCoro::Task<int> {
        const CliArgs args(argv, {QStringLiteral("cancel-save")});
        if (!args.positional().isEmpty())
            throw CliError(QStringLiteral("unexpected argument: ") + args.positional().first());
        PlayerSession::Options options;
        options.url = args.option(QStringLiteral("url"));
        options.cancelSave = args.flag(QStringLiteral("cancel-save"));
        options.dbPath = args.option(QStringLiteral("db"));
        if (const auto filmJson = args.option(QStringLiteral("selected-film"))) {
            const QByteArray text = filmJson->toUtf8();
            const std::optional<JsonDocument> doc = JsonDocument::parse(text);
            if (!doc || !doc->root().isObject())
                throw CliError(QStringLiteral("--selected-film needs a JSON record"));
            const std::optional<MovieDto> film = MovieDto::tryFromJson(doc->root());
            if (!film)
                throw CliError(QStringLiteral("--selected-film is no film record"));
            options.selectedFilm = film;
        }
        // The save dialog's answer: a file in a folder of our own; nothing is downloaded.
        QTemporaryDir saveFolder;
        if (!saveFolder.isValid())
            throw CliError(QStringLiteral("cannot create a temporary folder"));
        options.saveFolder = saveFolder.path();

        std::unique_ptr<PlayerSession> opened;
        try {
            opened = std::make_unique<PlayerSession>(options);
        } catch (const DatabaseError &e) {
            throw CliError(e.message());
        }
        PlayerSession &session = *opened;
        // Line by line, so that a driving process sees each answer before it writes the next event.
        int lineNumber = 0;
        std::string raw;
        while (std::getline(std::cin, raw)) {
            QString line = QString::fromStdString(raw);
            ++lineNumber;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            try {
                const QJsonObject state = session.apply(line);
                cliOut(QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
            } catch (const PlayerSession::UnknownEvent &e) {
                cliErr(QStringLiteral("line %1: %2").arg(lineNumber).arg(QString::fromUtf8(e.what())));
                co_return 1;
            }
        }
        co_return 0;
    });
