#include "data/db/db_schema.h"

#include "data/db/database_error.h"
#include "data/db/db_sql.h"
#include "data/db/reminder_store.h"

#include <QSqlQuery>
#include <QStringList>

using DbSql::run;

namespace {

const QString kCreateHistory =
    QStringLiteral("CREATE TABLE IF NOT EXISTS HistoryDto (id INTEGER PRIMARY KEY AUTOINCREMENT, query TEXT NOT NULL)");
const QString kCreateMovie =
    QStringLiteral("CREATE TABLE IF NOT EXISTS MovieDto ("
                   "id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL DEFAULT '', titleEnglish TEXT, year TEXT, "
                   "genres TEXT NOT NULL DEFAULT '', country TEXT, season TEXT, series TEXT, poster TEXT, age TEXT, "
                   "duration TEXT, rating TEXT, ratingVyx TEXT, ratingKinopoisk TEXT, ratingImdb TEXT, ratingTmdb TEXT, "
                   "collapseQuality TEXT, collapseId TEXT, "
                   "votesVyx TEXT, votesKinopoisk TEXT, votesImdb TEXT, votesTmdb TEXT, "
                   "description TEXT NOT NULL DEFAULT '', premiereRussia TEXT NOT NULL DEFAULT '', "
                   "premiereWorld TEXT NOT NULL DEFAULT '', actors TEXT NOT NULL DEFAULT '[]', "
                   "actorsDubbing TEXT NOT NULL DEFAULT '[]', directors TEXT NOT NULL DEFAULT '[]', "
                   "scenario TEXT NOT NULL DEFAULT '[]', producer TEXT NOT NULL DEFAULT '[]', "
                   "operator TEXT NOT NULL DEFAULT '[]', composer TEXT NOT NULL DEFAULT '[]', "
                   "sequels TEXT NOT NULL DEFAULT '[]', canceled INTEGER NOT NULL DEFAULT 0, "
                   "finished INTEGER NOT NULL DEFAULT 0, nextEpisode TEXT NOT NULL DEFAULT '', "
                   "lgbt INTEGER NOT NULL DEFAULT 0, adver INTEGER NOT NULL DEFAULT 0, "
                   "seasons TEXT NOT NULL DEFAULT '[]', watchedTimestamp INTEGER NOT NULL DEFAULT 0, playerUrls TEXT)");
const QString kCreateWatchedPart =
    QStringLiteral("CREATE TABLE IF NOT EXISTS WatchedPart (id INTEGER PRIMARY KEY AUTOINCREMENT, movieId TEXT NOT NULL, "
                   "season TEXT NOT NULL, episode TEXT NOT NULL, "
                   "FOREIGN KEY(movieId) REFERENCES MovieDto(id) ON DELETE CASCADE)");
const QString kIndexWatchedPart = QStringLiteral("CREATE INDEX IF NOT EXISTS index_WatchedPart_movieId ON WatchedPart(movieId)");
const QString kCreateFavorite =
    QStringLiteral("CREATE TABLE IF NOT EXISTS favorite (id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL, "
                   "genres TEXT NOT NULL, rating TEXT, poster TEXT, listId INTEGER NOT NULL, timestamp INTEGER NOT NULL)");
const QString kCreateNotification =
    QStringLiteral("CREATE TABLE IF NOT EXISTS notification (id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL, "
                   "genres TEXT NOT NULL, rating TEXT, poster TEXT)");
const QString kCreatePlaylist =
    QStringLiteral("CREATE TABLE IF NOT EXISTS PlaylistItem (id INTEGER PRIMARY KEY AUTOINCREMENT, movieId TEXT NOT NULL, "
                   "url TEXT NOT NULL, season TEXT, episode TEXT, voice TEXT, "
                   "FOREIGN KEY(movieId) REFERENCES MovieDto(id) ON DELETE CASCADE)");
const QString kIndexPlaylist = QStringLiteral("CREATE INDEX IF NOT EXISTS index_PlaylistItem_movieId ON PlaylistItem(movieId)");

const QString kAddMovieColumn = QStringLiteral("ALTER TABLE MovieDto ADD COLUMN ");

// Columns that version 3 added together; each may already exist.
const QStringList kVersion3Columns = {
    QStringLiteral("votesKinopoisk TEXT"),
    QStringLiteral("votesImdb TEXT"),
    QStringLiteral("votesTmdb TEXT"),
    QStringLiteral("description TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("premiereRussia TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("premiereWorld TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("actors TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("actorsDubbing TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("directors TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("scenario TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("producer TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("operator TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("composer TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("sequels TEXT NOT NULL DEFAULT '[]'"),
    QStringLiteral("canceled INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("finished INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("nextEpisode TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("lgbt INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("adver INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("seasons TEXT NOT NULL DEFAULT '[]'"),
};

// A column that is there already (typically "duplicate column name") is not a failure.
void addColumnIfMissing(QSqlDatabase &db, const QString &definition)
{
    try {
        run(db, kAddMovieColumn + definition);
    } catch (const DatabaseError &) { }
}

void setUserVersion(QSqlDatabase &db, int version)
{
    // PRAGMA takes no bound values; the version is our own constant.
    run(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace

int DbSchema::userVersion(QSqlDatabase &db)
{
    // A file whose version was never set reads 0, which prepare() takes as new.
    QSqlQuery q = run(db, QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

void DbSchema::prepare(QSqlDatabase &db)
{
    // Per connection: without it the cascading deletes do nothing.
    run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // The first statement that reads the file: a file that is not a
    // database fails here, before anything is written to it.
    const int version = userVersion(db);
    if (version > kVersion)
        throw DatabaseError(
            QStringLiteral("the database has schema version %1, newer than this build knows (%2)").arg(version).arg(kVersion));

    QSqlQuery check = run(db, QStringLiteral("PRAGMA quick_check"));
    const QString verdict = check.next() ? check.value(0).toString() : QString();
    check.finish();
    if (verdict != QLatin1String("ok"))
        throw DatabaseError(QStringLiteral("the database file is damaged (") + verdict + QStringLiteral(")"));

    if (version == 0) {
        DbSql::inTransaction(db, [&] {
            createTables(db);
            setUserVersion(db, kVersion);
        });
    } else {
        // Upgrades never create the first version's tables: those missing from an
        // old file stay missing. A step may add a table of its own.
        using Step = void (*)(QSqlDatabase &);
        static constexpr Step kSteps[] = {nullptr,     nullptr,     &migrateTo2, &migrateTo3,
                                          &migrateTo4, &migrateTo5, &migrateTo6, &migrateTo7};
        static_assert(std::size(kSteps) == kVersion + 1, "one migration step per version");
        for (int to = version + 1; to <= kVersion; ++to) {
            DbSql::inTransaction(db, [&] {
                kSteps[to](db);
                setUserVersion(db, to);
            });
        }
    }

    // WAL: the feeds' reader and the UI thread's writer do not block each
    // other, and a crash at any point leaves a consistent file. Switched only
    // now: a file refused above stays exactly as it was.
    run(db, QStringLiteral("PRAGMA journal_mode = WAL")).finish();
    run(db, QStringLiteral("PRAGMA synchronous = NORMAL")).finish();
}

void DbSchema::createTables(QSqlDatabase &db)
{
    for (const QString &sql : {kCreateHistory, kCreateMovie, kCreateWatchedPart, kIndexWatchedPart, kCreateFavorite,
                               kCreateNotification, kCreatePlaylist, kIndexPlaylist})
        run(db, sql);
    ReminderStore::createTable(db);
    migrateTo7(db);
}

void DbSchema::migrateTo2(QSqlDatabase &db)
{
    // The one step whose failure fails the opening.
    run(db, kAddMovieColumn + QStringLiteral("playerUrls TEXT"));
}

void DbSchema::migrateTo3(QSqlDatabase &db)
{
    // SQLite adds a NOT NULL column only with a non-null default, which existing rows then read.
    for (const QString &column : kVersion3Columns)
        addColumnIfMissing(db, column);
}

void DbSchema::migrateTo4(QSqlDatabase &db)
{
    addColumnIfMissing(db, QStringLiteral("ratingVyx TEXT"));
    addColumnIfMissing(db, QStringLiteral("votesVyx TEXT"));
}

// The step table still needs this entry, so that a version 4 file is moved on and recorded as
// version 5.
void DbSchema::migrateTo5(QSqlDatabase &)
{
    // Version 5 changed nothing in the schema.
}

void DbSchema::migrateTo6(QSqlDatabase &db)
{
    // The programme reminders of the live TV guide.
    ReminderStore::createTable(db);
}

void DbSchema::migrateTo7(QSqlDatabase &db)
{
    // Where the viewer stopped, per film, season and episode ('' for a film
    // without episodes); the voice stays when a finished item clears its position.
    run(db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS WatchPosition (collapseId TEXT NOT NULL, "
                       "season TEXT NOT NULL DEFAULT '', episode TEXT NOT NULL DEFAULT '', voice TEXT, "
                       "position REAL NOT NULL DEFAULT 0, duration REAL NOT NULL DEFAULT 0, "
                       "updated INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(collapseId, season, episode))"));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS index_WatchPosition_updated ON WatchPosition(updated)"));
}
