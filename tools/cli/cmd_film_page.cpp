/*
 * Loads a film record from a file and prints what the film page derives from it as one JSON
 * object. The content comes from FilmPage and MovieUrlsBuilder, so a change to their rules shows
 * up here without touching this command. The ordered JSON type keeps the keys in the order they
 * are written below.
 */
#include "cli_command.h"
#include "film_record_file.h"

#include "ui/screens/details/film_page.h"
#include "ui/screens/details/movie_urls_builder.h"

#include <nlohmann/json.hpp>

namespace {

using ordered = nlohmann::ordered_json;

// Starts from an explicit array so that an empty list prints as []; a default-constructed value
// would print as null.
ordered texts(const QStringList &list)
{
    ordered out = ordered::array();
    for (const QString &t : list)
        out.push_back(t.toStdString());
    return out;
}

} // namespace

VYX_CLI_COMMAND(
    QStringLiteral("film-page"), QStringLiteral("FILE"),
    QStringLiteral("print what the film page shows of a film record: tabs, ratings, tags, facts, lines, crew"),
    [](QStringList argv) -> QCoro::Task<int> {
        const CliArgs args(argv);
        if (args.positional().size() != 1)
            throw CliError(QStringLiteral("film-page: give one FILE"));
        const MovieDto movie = readFilmRecordFile(QStringLiteral("film-page"), args.positional().first());

        // What counts is whether the builder yields an item, not whether the record has
        // playerUrls.
        const bool hasVideo = !MovieUrlsBuilder::createMovieUrlItems({}, movie.id, movie.playerUrls, movie.seasons, {}).isEmpty();
        // playerUrls may be absent and is tested before it is dereferenced; without it there are
        // no trailers.
        const bool hasTrailers =
            movie.playerUrls && !MovieUrlsBuilder::createMovieUrlTrailersItems(movie.playerUrls->trailers).isEmpty();
        ordered tabs = ordered::array();
        for (const FilmPage::Tab &t : FilmPage::tabs(hasVideo, !movie.torrentUrls.isEmpty(), hasTrailers))
            tabs.push_back({{"label", t.label.toStdString()}, {"enabled", t.enabled}});
        ordered ratings = ordered::array();
        // Votes may be missing while the rating is there, and then print as null.
        for (const FilmPage::Rating &r : FilmPage::ratings(movie))
            ratings.push_back({{"label", r.label.toStdString()},
                               {"value", r.value.toStdString()},
                               {"votes", r.votes ? ordered(r.votes->toStdString()) : ordered(nullptr)}});
        ordered crew = ordered::array();
        for (const FilmPage::CrewMember &c : FilmPage::crew(movie))
            crew.push_back({{"id", c.person.id}, {"name", c.person.name.toStdString()}, {"role", c.role.toStdString()}});

        const ordered page{{"tabs", tabs},
                           {"ratings", ratings},
                           {"tags", texts(FilmPage::tags(movie))},
                           {"facts", texts(FilmPage::facts(movie))},
                           {"lines", texts(FilmPage::lines(movie))},
                           {"crew", crew}};
        // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would
        // throw. The indent of -1 keeps the object on one line, and false leaves Cyrillic text
        // unescaped.
        cliOut(QString::fromStdString(page.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
        co_return 0;
    });
