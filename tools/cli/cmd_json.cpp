/*
 * Decodes one JSON value from standard input as a named record and prints the record encoded back
 * to JSON, which shows what the type makes of the input. The table in readers() maps a name to a
 * decoding function; the command finds the name, parses the input and runs that function. For
 * "torrent" and "player-info" it prints more lines with derived values. These decode the input a
 * second time, because the table's functions return JSON and not the typed record.
 */
#include "cli_command.h"

#include "data/dto/models.h"

#include <functional>
#include <map>

namespace {

using lenient::_map;

// The arguments are passed along because some records need a value that is not in the JSON: "user"
// takes --user-key and "comment" takes --movie-id.
struct RecordReader {
    std::function<Json(const Json &, const CliArgs &)> decode;
};

// Serves types whose static fromJson() needs only the map and whose toJson() gives the form to
// print. The arguments are ignored.
template <typename T>
RecordReader plain()
{
    return {[](const Json &v, const CliArgs &) { return T::fromJson(_map(v)).toJson(); }};
}

// An empty list gives an empty string, so its line ends right after the label.
QString joined(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}

// Built on the first call and shared afterwards, so the iterator the command keeps stays valid.
// The map sorts by name, so recordNames() starts with "cast" whatever the order below. A missing
// --user-key or --movie-id becomes an empty string instead of an error.
const std::map<QString, RecordReader> &readers()
{
    static const std::map<QString, RecordReader> r{
        {QStringLiteral("movie"), plain<MovieDto>()},
        {QStringLiteral("movies-page"), plain<MoviesPage>()},
        {QStringLiteral("player-urls"), plain<MoviePlayerUrls>()},
        {QStringLiteral("torrent"), plain<TorrentUrl>()},
        {QStringLiteral("player-info"), plain<PlayerInfo>()},
        {QStringLiteral("user"), {[](const Json &v, const CliArgs &a) {
             return UserDto::fromJson(_map(v), a.option(QStringLiteral("user-key")).value_or(QString())).toJson();
         }}},
        {QStringLiteral("registration"), plain<RegistrationInfo>()},
        {QStringLiteral("request"), plain<RequestDto>()},
        {QStringLiteral("comment"), {[](const Json &v, const CliArgs &a) {
             return CommentDto::fromJson(_map(v), a.option(QStringLiteral("movie-id")).value_or(QString())).toJson();
         }}},
        {QStringLiteral("notification"), plain<NotificationDto>()},
        {QStringLiteral("favorite"), plain<FavoriteDto>()},
        {QStringLiteral("collections"), plain<CollectionsRoot>()},
        {QStringLiteral("collection-items"), plain<CollectionItems>()},
        {QStringLiteral("cast"), plain<CastFullDto>()},
        {QStringLiteral("rating-response"), plain<MovieRatingResponse>()},
        {QStringLiteral("update-check"), plain<UpdateCheckResult>()},
        {QStringLiteral("tv-channel"), plain<TvChannel>()},
        {QStringLiteral("tv-program"), plain<TvProgram>()},
        {QStringLiteral("tv-category"), plain<TvChannelCategory>()},
    };
    return r;
}

// Takes the names from the table, so a record added there appears in the error messages by itself.
QString recordNames()
{
    QStringList names;
    for (const auto &[name, reader] : readers())
        names << name;
    return names.join(QStringLiteral(", "));
}

} // namespace

VYX_CLI_COMMAND(QStringLiteral("json"), QStringLiteral("RECORD [--preferred ID] [--user-key K] [--movie-id ID] < value.json"),
                QStringLiteral("decode one JSON value from stdin as RECORD (movie, movies-page, player-urls, torrent, "
                               "player-info, user, ...) and print its JSON form on one line"),
                [](QStringList args) -> QCoro::Task<int> {
                    const CliArgs a(args);
                    if (a.positional().size() != 1)
                        throw CliError(QStringLiteral("json: give one RECORD: ") + recordNames());
                    const QString record = a.positional().first();
                    // Looked up before standard input is read, so a mistyped name fails at once
                    // instead of waiting for input.
                    const auto it = readers().find(record);
                    if (it == readers().end())
                        throw CliError(QStringLiteral("json: unknown RECORD \"%1\"; one of: %2").arg(record, recordNames()));
                    const auto value = parseJson(cliReadStdin());
                    if (!value)
                        throw CliError(QStringLiteral("json: standard input is not a JSON value"));

                    cliOut(jsonText(it->second.decode(*value, a)));
                    if (record == u"torrent") {
                        // The hash is taken from the link of the decoded record, not from the raw
                        // input; a link that yields none prints "hash: none".
                        const auto hash = TorrentUrl::hashFromMagnetLink(TorrentUrl::fromJson(_map(*value)).link);
                        cliOut(QStringLiteral("hash: ") + hash.value_or(QStringLiteral("none")));
                    } else if (record == u"player-info") {
                        const PlayerInfo info = PlayerInfo::fromJson(_map(*value));
                        // Both values of the argument are printed, so the two lists can be
                        // compared in one run.
                        cliOut(QStringLiteral("blockedDomains(false): ") + joined(info.videoBlockedDomains(false)));
                        cliOut(QStringLiteral("blockedDomains(true): ") + joined(info.videoBlockedDomains(true)));
                        cliOut(QStringLiteral("blockedUrls(false): ") + joined(info.videoBlockedUrls(false)));
                        cliOut(QStringLiteral("blockedUrls(true): ") + joined(info.videoBlockedUrls(true)));
                        // Read only for "player-info" and after the lines above are printed, so a
                        // bad id ends in an error that follows that output. With --preferred 7 and
                        // no matching result the line is "preferredServer(7): none".
                        if (const auto preferred = a.option(QStringLiteral("preferred"))) {
                            bool ok = false;
                            const qint64 id = preferred->toLongLong(&ok);
                            if (!ok)
                                throw CliError(QStringLiteral("json: --preferred needs an integer server id"));
                            const auto server = info.getPreferredTvServer(id);
                            cliOut(QStringLiteral("preferredServer(%1): %2")
                                       .arg(*preferred, server ? QString::number(server->id) : QStringLiteral("none")));
                        }
                    }
                    co_return 0;
                });
