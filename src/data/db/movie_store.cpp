/*
 * Converts films to and from rows of the MovieDto table and runs the statements that save, find
 * and mark them as watched. The order of columns() ties it together: toRow binds in it,
 * upsertStatement names columns in it and movieFrom reads in it. Reads select every column and
 * find each by name, because a migrated file has its added columns in a different order from a new
 * one.
 */
#include "data/db/movie_store.h"

#include "data/db/db_sql.h"
#include "data/dto/list_codecs.h"

#include <QSqlQuery>

using namespace DbSql;

namespace {

// Each call of next() consumes one entry of idx, so the assignments must follow the order of
// columns(); exchanging two of them would silently exchange their values. Row can be a value list
// or a QSqlRecord, since both offer value(int).
template <typename Row>
MovieDto movieFrom(const Row &row, const MovieStore::Indexes &idx)
{
    int c = 0;
    // An index of -1 marks a column the result lacks and yields an invalid variant. The counter
    // advances all the same, so later fields stay aligned: with idx[2] at -1, titleEnglish finds
    // no value and year still reads idx[3].
    const auto next = [&]() -> QVariant {
        const int i = idx[size_t(c++)];
        return i < 0 ? QVariant() : row.value(i);
    };
    MovieDto m;
    m.id = textOrEmpty(next());
    m.title = textOrEmpty(next());
    m.titleEnglish = textOrNone(next());
    m.year = textOrNone(next());
    m.genres = textOrEmpty(next());
    m.country = textOrNone(next());
    m.season = textOrNone(next());
    m.series = textOrNone(next());
    m.poster = textOrNone(next());
    m.age = textOrNone(next());
    m.duration = textOrNone(next());
    m.rating = textOrNone(next());
    m.ratingVyx = textOrNone(next());
    m.ratingKinopoisk = textOrNone(next());
    m.ratingImdb = textOrNone(next());
    m.ratingTmdb = textOrNone(next());
    m.collapseQuality = textOrNone(next());
    m.collapseId = textOrNone(next());
    m.votesVyx = textOrNone(next());
    m.votesKinopoisk = textOrNone(next());
    m.votesImdb = textOrNone(next());
    m.votesTmdb = textOrNone(next());
    m.description = textOrEmpty(next());
    m.premiereRussia = textOrEmpty(next());
    m.premiereWorld = textOrEmpty(next());
    // Each list is stored as encoded text in a single column.
    m.actors = decodeCastList(textOrNone(next()));
    m.actorsDubbing = decodeCastList(textOrNone(next()));
    m.directors = decodeCastList(textOrNone(next()));
    m.scenario = decodeCastList(textOrNone(next()));
    m.producer = decodeCastList(textOrNone(next()));
    m.operator_ = decodeCastList(textOrNone(next()));
    m.composer = decodeCastList(textOrNone(next()));
    m.sequels = decodeSequelList(textOrNone(next()));
    // Flags are stored as integers: NULL and 0 read as false, any other integer as true.
    m.canceled = toInt(next()) != 0;
    m.finished = toInt(next()) != 0;
    m.nextEpisode = textOrEmpty(next());
    m.lgbt = toInt(next()) != 0;
    m.adver = toInt(next()) != 0;
    m.seasons = decodeSeasonList(textOrNone(next()));
    m.watchedTimestamp = toInt(next());
    m.playerUrls = MoviePlayerUrls::fromJsonString(textOrNone(next()));
    return m;
}

} // namespace

// Holds exactly kColumnCount names, the bound indexes() loops to. A new column needs its entry
// here and a matching place in toRow and movieFrom.
const QStringList &MovieStore::columns()
{
    static const QStringList columns = {
        QStringLiteral("id"),
        QStringLiteral("title"),
        QStringLiteral("titleEnglish"),
        QStringLiteral("year"),
        QStringLiteral("genres"),
        QStringLiteral("country"),
        QStringLiteral("season"),
        QStringLiteral("series"),
        QStringLiteral("poster"),
        QStringLiteral("age"),
        QStringLiteral("duration"),
        QStringLiteral("rating"),
        QStringLiteral("ratingVyx"),
        QStringLiteral("ratingKinopoisk"),
        QStringLiteral("ratingImdb"),
        QStringLiteral("ratingTmdb"),
        QStringLiteral("collapseQuality"),
        QStringLiteral("collapseId"),
        QStringLiteral("votesVyx"),
        QStringLiteral("votesKinopoisk"),
        QStringLiteral("votesImdb"),
        QStringLiteral("votesTmdb"),
        QStringLiteral("description"),
        QStringLiteral("premiereRussia"),
        QStringLiteral("premiereWorld"),
        QStringLiteral("actors"),
        QStringLiteral("actorsDubbing"),
        QStringLiteral("directors"),
        QStringLiteral("scenario"),
        QStringLiteral("producer"),
        QStringLiteral("operator"),
        QStringLiteral("composer"),
        QStringLiteral("sequels"),
        QStringLiteral("canceled"),
        QStringLiteral("finished"),
        QStringLiteral("nextEpisode"),
        QStringLiteral("lgbt"),
        QStringLiteral("adver"),
        QStringLiteral("seasons"),
        QStringLiteral("watchedTimestamp"),
        QStringLiteral("playerUrls"),
    };
    return columns;
}

// Gives one value per entry of columns(), in that order, to fill the placeholders of
// upsertStatement. Text columns declared NOT NULL go through requiredText, since a null QString
// would bind as NULL and break the constraint.
QVariantList MovieStore::toRow(const MovieDto &m)
{
    QVariantList row;
    row.reserve(kColumnCount);
    row << requiredText(m.id) << requiredText(m.title) << optionalText(m.titleEnglish) << optionalText(m.year)
        << requiredText(m.genres) << optionalText(m.country) << optionalText(m.season) << optionalText(m.series)
        << optionalText(m.poster) << optionalText(m.age) << optionalText(m.duration) << optionalText(m.rating)
        << optionalText(m.ratingVyx) << optionalText(m.ratingKinopoisk) << optionalText(m.ratingImdb)
        << optionalText(m.ratingTmdb) << optionalText(m.collapseQuality) << optionalText(m.collapseId) << optionalText(m.votesVyx)
        << optionalText(m.votesKinopoisk) << optionalText(m.votesImdb) << optionalText(m.votesTmdb) << requiredText(m.description)
        << requiredText(m.premiereRussia) << requiredText(m.premiereWorld) << encodeCastList(m.actors)
        << encodeCastList(m.actorsDubbing) << encodeCastList(m.directors) << encodeCastList(m.scenario)
        << encodeCastList(m.producer) << encodeCastList(m.operator_) << encodeCastList(m.composer) << encodeSequelList(m.sequels)
        << int(m.canceled ? 1 : 0) << int(m.finished ? 1 : 0) << requiredText(m.nextEpisode) << int(m.lgbt ? 1 : 0)
        << int(m.adver ? 1 : 0) << encodeSeasonList(m.seasons) << QVariant::fromValue<qint64>(m.watchedTimestamp)
        << (m.playerUrls ? QVariant(m.playerUrls->toJsonString()) : nullText());
    return row;
}

// Maps each known column to its position in a result. A result with only title and id, in that
// order, gives idx[0] = 1 for id, idx[1] = 0 for title and -1 for the rest. One mapping serves
// every row of the same result.
MovieStore::Indexes MovieStore::indexes(const QStringList &resultColumns)
{
    Indexes idx{};
    const QStringList &all = columns();
    for (int i = 0; i < kColumnCount; ++i)
        idx[size_t(i)] = int(resultColumns.indexOf(all[i]));
    return idx;
}

// idx must come from the column names of the result that row belongs to.
MovieDto MovieStore::fromRow(const QVariantList &row, const Indexes &idx)
{
    return movieFrom(row, idx);
}

// Looks the names up anew on each call, which suits single rows; for a long list, compute the
// indexes once and use fromRow.
MovieDto MovieStore::fromRecord(const QSqlRecord &record)
{
    return movieFrom(record, indexes(columnNames(record)));
}

// Updates in place on a conflict instead of using INSERT OR REPLACE, which would delete the old
// row and, with foreign keys on, cascade to its WatchedPart and PlaylistItem rows.
QString MovieStore::upsertStatement()
{
    static const QString statement = [] {
        const QStringList &all = columns();
        QStringList updates;
        for (const QString &c : all) {
            // The id is what conflicted, so it is already equal.
            if (c == QLatin1String("id"))
                continue;
            // An incoming 0 keeps the stored time: 500 stored and 0 saved leaves 500, while 800
            // saved replaces it.
            if (c == QLatin1String("watchedTimestamp"))
                updates << QStringLiteral("watchedTimestamp = CASE WHEN excluded.watchedTimestamp != 0 THEN "
                                          "excluded.watchedTimestamp ELSE MovieDto.watchedTimestamp END");
            else
                updates << c + QStringLiteral(" = excluded.") + c;
        }
        QStringList marks;
        for (qsizetype i = 0; i < all.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO MovieDto (") + all.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QLatin1Char(',')) + QStringLiteral(") ON CONFLICT(id) DO UPDATE SET ")
            + updates.join(QStringLiteral(", "));
    }();
    return statement;
}

std::optional<MovieDto> MovieStore::get(QSqlDatabase &db, const QString &id)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT * FROM MovieDto WHERE id = ? LIMIT 1"), {requiredText(id)});
    if (!q.next())
        return std::nullopt;
    // The record carries values only while the query stands on a row, hence after next().
    return fromRecord(q.record());
}

// The schema does not make collapseId unique; if several films share one, which of them is
// returned is not defined.
std::optional<MovieDto> MovieStore::getByCollapseId(QSqlDatabase &db, const QString &collapseId)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT * FROM MovieDto WHERE collapseId = ? LIMIT 1"), {requiredText(collapseId)});
    if (!q.next())
        return std::nullopt;
    return fromRecord(q.record());
}

// Cannot reset the watched time, as a 0 is ignored on update; setWatched and
// clearWatchedTimestamps can.
void MovieStore::upsert(QSqlDatabase &db, const MovieDto &movie)
{
    run(db, upsertStatement(), toRow(movie));
}

// Works for a film not yet stored too: it then inserts a row with just the id and time, and the
// table's defaults fill the other NOT NULL columns.
void MovieStore::setWatched(QSqlDatabase &db, const QString &movieId, qint64 timestamp)
{
    const QString update = QStringLiteral("UPDATE MovieDto SET watchedTimestamp = ? WHERE id = ?");
    QSqlQuery q = run(db, update, {QVariant::fromValue(timestamp), requiredText(movieId)});
    // SQLite counts matched rows even when the value stays the same, so 0 means there is no such
    // film.
    if (q.numRowsAffected() == 0) {
        // A row with that id that appeared meanwhile is left alone.
        run(db, QStringLiteral("INSERT OR IGNORE INTO MovieDto (id, watchedTimestamp) VALUES (?, ?)"),
            {requiredText(movieId), QVariant::fromValue(timestamp)});
        // Needed when the insert was ignored, as the existing row has not received the time yet.
        run(db, update, {QVariant::fromValue(timestamp), requiredText(movieId)});
    }
}

void MovieStore::clearWatchedTimestamps(QSqlDatabase &db)
{
    // Keeps the rows themselves, since deleting them would cascade to playlist items and watched
    // parts.
    run(db, QStringLiteral("UPDATE MovieDto SET watchedTimestamp = 0"));
}

DbRows MovieStore::fetchWatched(QSqlDatabase &db)
{
    // A time of 0 means not watched; the others come latest first.
    return fetchRows(db, QStringLiteral("SELECT * FROM MovieDto WHERE watchedTimestamp != 0 ORDER BY watchedTimestamp DESC"));
}
