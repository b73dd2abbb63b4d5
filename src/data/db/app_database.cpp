/*
 * Opens the SQLite file under an exclusive lock and passes each request to the store of its table.
 * openFile runs the steps in a fixed order: lock file, named Qt connection, schema, then the
 * reader for the feeds; the destructor undoes them in reverse. Methods fetch the connection by
 * name through db() and hold it only for the call. List reads go through readRows, which turns raw
 * rows into records with a row reader chosen by record type. The watch methods give the same fetch
 * functions and row readers to a TypedFeed, so a feed and a direct query yield the same records.
 */
#include "data/db/app_database.h"

#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "data/db/db_reader.h"
#include "data/db/db_schema.h"
#include "data/db/db_sql.h"
#include "data/db/db_variants.h"
#include "data/db/favorite_store.h"
#include "data/db/history_store.h"
#include "data/db/movie_store.h"
#include "data/db/notification_store.h"
#include "data/db/playlist_store.h"
#include "data/db/reminder_store.h"
#include "data/db/watched_part_store.h"
#include "data/db/watch_position_store.h"

#include <QAtomicInt>
#include <QLockFile>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcAppDatabase, "vyx.db")

// The façade over the schema (DbSchema) and the per-table stores: it owns
// the connection and the feeds' reader thread.

namespace {

// Makes each connection name unique in the process. Qt replaces an existing connection when a name
// is added again, so two open databases must not share one.
QAtomicInt g_connectionCounter;

// The feeds' row readers, each for a result with the given columns.

TypedFeed<MovieDto>::RowReader movieRows(const QStringList &columns)
{
    // The column positions are worked out once per result and captured, so reading a row needs no
    // search by name.
    return [idx = MovieStore::indexes(columns)](const QVariantList &row) -> std::optional<MovieDto> {
        return MovieStore::fromRow(row, idx);
    };
}

// Adapts a plain conversion function to the RowReader type. The column names are ignored, so the
// conversion sees values alone and depends on the column order of the SELECT that produced them.
template <typename T, T (*from)(const QVariantList &)>
typename TypedFeed<T>::RowReader plainRows(const QStringList &)
{
    return [](const QVariantList &row) -> std::optional<T> { return from(row); };
}

// Has exactly the signature plainRows needs for its function argument.
PlaylistItem playlistItemFromRow(const QVariantList &row)
{
    return PlaylistStore::fromRow(row);
}

TypedFeed<PlaylistItemWithData>::RowReader playlistWithDataRows(const QStringList &columns)
{
    return PlaylistStore::withDataReader(columns);
}

// Converts a fetched result on the calling thread. The row reader is built once from the column
// names and then applied to each row; a row for which it returns nothing is left out, so the list
// can be shorter than the result. An empty result gives an empty list.
template <typename T>
QList<T> readRows(const DbRows &rows, const typename TypedFeed<T>::MakeRowReader &makeRowReader)
{
    const typename TypedFeed<T>::RowReader read = makeRowReader(rows.columns);
    QList<T> out;
    out.reserve(rows.rows.size());
    for (const QVariantList &row : rows.rows) {
        if (std::optional<T> record = read(row))
            out.append(std::move(*record));
    }
    return out;
}

} // namespace

// ---- opening ----------------------------------------------------------

AppDatabase::AppDatabase(QString filePath, QString connectionName)
    : m_filePath(std::move(filePath)), m_connectionName(std::move(connectionName))
{ }

// The reader goes first, while the file is still locked and the main connection exists; left to
// QObject it would be deleted only after this body. The lock is a member, so it is released after
// the body, once the connection has been closed and removed.
AppDatabase::~AppDatabase()
{
    delete m_reader;
    m_reader = nullptr;
    {
        // The inner scope ends this handle before removeDatabase, which expects no handle to be
        // alive and otherwise warns that the connection is still in use. After a failed open the
        // name may be unknown; the lookup then gives an invalid handle, and closing it does
        // nothing.
        QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

AppDatabase &AppDatabase::open()
{
    // Kept for the whole run and never closed.
    static AppDatabase *instance = nullptr;
    // The pointer is set only after openFile succeeds, so a call that throws leaves it null and
    // the next call tries again.
    if (!instance)
        instance = openFile(AppPaths::databaseFile()).release();
    return *instance;
}

// The steps depend on each other: nothing touches the database before the lock is held, and the
// reader starts only on a prepared schema. If a step throws, the unique_ptr destroys the partly
// built object, which removes the connection and gives up the lock.
std::unique_ptr<AppDatabase> AppDatabase::openFile(const QString &filePath)
{
    // fetchAndAddRelaxed returns the value before the increment, so the first database is vyx-db-0
    // and the next vyx-db-1.
    const QString name = QStringLiteral("vyx-db-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    std::unique_ptr<AppDatabase> database(new AppDatabase(filePath, name));
    // One process at a time: the client and vyx-cli must not change the
    // file under each other. A lock left by a process that died is taken over.
    database->m_lock = std::make_unique<QLockFile>(filePath + QStringLiteral(".lock"));
    // Zero turns off expiry by age, so a process that runs for hours keeps its lock. Only an owner
    // that no longer runs makes the lock stale.
    database->m_lock->setStaleLockTime(0);
    // Waits up to lockWaitMs, 3000 ms unless changed, which gives a process that is just closing
    // time to finish. LockFailedError means that another process holds the lock; other errors
    // concern the lock file itself.
    if (!database->m_lock->tryLock(lockWaitMs)) {
        if (database->m_lock->error() == QLockFile::LockFailedError)
            throw DatabaseError(QStringLiteral("AppDatabase: the database file ") + filePath
                                    + QStringLiteral(" is in use by another VYX process (") + filePath
                                    + QStringLiteral(".lock); close it and try again"),
                                DatabaseError::Kind::Locked);
        // Nobody holds it: the folder refuses the lock file. A probe says why.
        const auto failed = AtomicFile::probeBeside(filePath);
        // Lack of space has its own kind so that callers can tell it from a folder that refuses
        // writes; the remaining outcomes are reported as NoPermission.
        if (failed && failed->kind == FileWriteFailure::Kind::NoSpace)
            throw DatabaseError(QStringLiteral("AppDatabase: no space left for the database lock file ") + filePath
                                    + QStringLiteral(".lock"),
                                DatabaseError::Kind::NoSpace);
        throw DatabaseError(QStringLiteral("AppDatabase: the data folder of ") + filePath
                                + QStringLiteral(" cannot be written (read-only or not this user's)"),
                            DatabaseError::Kind::NoPermission);
    }
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(filePath);
        // The feeds' reader has its own connection to this file. When the two collide, SQLite
        // retries for up to 5000 ms before the statement fails as busy.
        connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!connection.open()) {
            // The error text is taken while the connection is at hand, and the kind is derived
            // from that text.
            const QString why = DbSql::describe(connection.lastError());
            throw DatabaseError(QStringLiteral("AppDatabase: cannot open the database file ") + filePath + ": " + why,
                                DatabaseError::kindOfSqliteMessage(why));
        }
    }
    // Schema errors are rethrown with the file path added. A specific kind is kept as it is, so
    // Locked stays Locked; only Other is replaced by the kind read from the message text.
    try {
        database->initialise();
    } catch (const DatabaseError &e) {
        throw DatabaseError(QStringLiteral("AppDatabase: cannot open the database file ") + filePath + ": " + e.message(),
                            e.kind() != DatabaseError::Kind::Other ? e.kind() : DatabaseError::kindOfSqliteMessage(e.message()));
    }
    // Created last because its connection expects the tables to exist. The database is its QObject
    // parent, though the destructor deletes it explicitly to control the order.
    database->m_reader = new DbReader(filePath, database.get());
    return database;
}

// The database file is moved before its companions, so if that rename fails the exception leaves
// all of them where they were.
QString AppDatabase::keepDamagedAside(const QString &filePath)
{
    const QString base =
        filePath + QStringLiteral(".damaged-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString aside = base;
    // Two calls within the same second would produce the same name, so a counter is added until
    // the name is free: base, then base-2, then base-3.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(filePath, aside))
        throw DatabaseError(QStringLiteral("AppDatabase: cannot move the damaged database ") + filePath
                            + QStringLiteral(" aside"));
    // Its journal belongs to it, not to the new database.
    for (const char *companion : {"-wal", "-shm"})
        if (QFileInfo::exists(filePath + QLatin1String(companion)))
            QFile::rename(filePath + QLatin1String(companion), aside + QLatin1String(companion));
    // The companions keep their -wal and -shm endings after the new name, which is how SQLite
    // finds the journal if the copy is opened later.
    return aside;
}

// Looks the connection up by name on each call. No member keeps a handle, which is what lets the
// destructor remove the connection. Qt allows a connection only on the thread that created it, so
// methods using this must run on the thread that called openFile. The false argument stops the
// lookup from reopening a closed connection.
QSqlDatabase AppDatabase::db() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

// Called once by openFile, after the connection is open and before the reader exists, so no feed
// can read a schema that is still being prepared.
void AppDatabase::initialise()
{
    QSqlDatabase connection = db();
    DbSchema::prepare(connection);
}

int AppDatabase::userVersion() const
{
    QSqlDatabase connection = db();
    return DbSchema::userVersion(connection);
}

// Works in two passes: the first collects the table names with empty column lists, the second
// fills each list in place. SQLite's own tables are filtered out, and the rowid of sqlite_master
// gives the creation order.
QList<std::pair<QString, QStringList>> AppDatabase::tables() const
{
    QSqlDatabase connection = db();
    QSqlQuery names = DbSql::run(connection,
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    QList<std::pair<QString, QStringList>> out;
    while (names.next())
        out.append({names.value(0).toString(), {}});
    for (auto &[table, columns] : out) {
        QSqlQuery q = DbSql::run(connection, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (q.next())
            columns.append(q.value(0).toString());
    }
    return out;
}

// ---- row conversions ---------------------------------------------------

const QStringList &AppDatabase::movieColumns()
{
    return MovieStore::columns();
}

QVariantList AppDatabase::movieToRow(const MovieDto &movie)
{
    return MovieStore::toRow(movie);
}

// Takes a QSqlRecord, whereas the feeds read films from a plain value list with positions prepared
// by movieRows.
MovieDto AppDatabase::movieFromRecord(const QSqlRecord &record)
{
    return MovieStore::fromRecord(record);
}

QVariant AppDatabase::movieVariant(const MovieDto &movie)
{
    return DbVariants::movie(movie);
}

qint64 AppDatabase::_dbInt(const QVariant &value)
{
    return DbSql::toInt(value);
}

QString AppDatabase::upsertMovieStatement()
{
    return MovieStore::upsertStatement();
}

// ---- films -------------------------------------------------------------

std::optional<MovieDto> AppDatabase::getMovie(const QString &id)
{
    QSqlDatabase connection = db();
    return MovieStore::get(connection, id);
}

std::optional<MovieDto> AppDatabase::getMovieByCollapseId(const QString &collapseId)
{
    QSqlDatabase connection = db();
    return MovieStore::getByCollapseId(connection, collapseId);
}

void AppDatabase::upsertMovie(const MovieDto &movie)
{
    QSqlDatabase connection = db();
    MovieStore::upsert(connection, movie);
}

void AppDatabase::markAsWatched(const QString &movieId, const std::optional<std::pair<QString, QString>> &seasonAndEpisode)
{
    QSqlDatabase connection = db();
    // The film's time and the episode belong together, so both writes share the transaction. The
    // time is in milliseconds, unlike the reminders, which count seconds. Without a season and
    // episode, as for a film, only the time is written.
    DbSql::inTransaction(connection, [&] {
        MovieStore::setWatched(connection, movieId, QDateTime::currentMSecsSinceEpoch());
        if (seasonAndEpisode)
            WatchedPartStore::addOnce(connection, movieId, seasonAndEpisode->first, seasonAndEpisode->second);
    });
}

void AppDatabase::clearWatchedTimestamps()
{
    QSqlDatabase connection = db();
    MovieStore::clearWatchedTimestamps(connection);
}

void AppDatabase::clearWatchedParts()
{
    QSqlDatabase connection = db();
    WatchedPartStore::clear(connection);
}

// Runs two separate statements, timestamps first; if the first throws, the watched episodes are
// not touched.
void AppDatabase::clearAllWatched()
{
    clearWatchedTimestamps();
    clearWatchedParts();
}

// ---- lists -------------------------------------------------------------

void AppDatabase::upsertHistory(const HistoryDto &history)
{
    QSqlDatabase connection = db();
    HistoryStore::upsert(connection, history);
}

void AppDatabase::clearHistory()
{
    QSqlDatabase connection = db();
    HistoryStore::clear(connection);
}

void AppDatabase::insertFavorite(const FavoriteDto &favorite)
{
    QSqlDatabase connection = db();
    FavoriteStore::insert(connection, favorite);
}

void AppDatabase::removeFavoriteById(const QString &id)
{
    QSqlDatabase connection = db();
    FavoriteStore::remove(connection, id);
}

std::optional<FavoriteDto> AppDatabase::getFavoriteById(const QString &id)
{
    QSqlDatabase connection = db();
    return FavoriteStore::get(connection, id);
}

void AppDatabase::clearFavorites()
{
    QSqlDatabase connection = db();
    FavoriteStore::clear(connection);
}

void AppDatabase::insertReminder(const TvReminder &reminder)
{
    QSqlDatabase connection = db();
    ReminderStore::insert(connection, reminder);
}

// The channel and the start together identify a reminder, so both must match the values it was
// inserted with.
bool AppDatabase::removeReminder(qint64 channelId, qint64 start)
{
    QSqlDatabase connection = db();
    return ReminderStore::remove(connection, channelId, start);
}

QList<TvReminder> AppDatabase::reminders()
{
    QSqlDatabase connection = db();
    return ReminderStore::all(connection);
}

// The caller supplies the present moment in seconds; a value in milliseconds would lie far in the
// future and match practically every reminder.
int AppDatabase::removeRemindersStartedBefore(qint64 now)
{
    QSqlDatabase connection = db();
    return ReminderStore::removeStartedBefore(connection, now);
}

void AppDatabase::insertNotification(const NotificationDto &notification)
{
    QSqlDatabase connection = db();
    NotificationStore::insert(connection, notification);
}

void AppDatabase::removeNotificationById(const QString &id)
{
    QSqlDatabase connection = db();
    NotificationStore::remove(connection, id);
}

std::optional<NotificationDto> AppDatabase::getNotificationById(const QString &id)
{
    QSqlDatabase connection = db();
    return NotificationStore::get(connection, id);
}

// Goes through queryNotifications, which uses the same fetch and row reader as watchNotifications,
// so a one-time read and the feed agree on content and order. The named local is needed because
// the query takes the connection by non-const reference.
QList<NotificationDto> AppDatabase::getListNotification()
{
    QSqlDatabase connection = db();
    return queryNotifications(connection);
}

void AppDatabase::insertListNotification(const QList<NotificationDto> &list)
{
    QSqlDatabase connection = db();
    NotificationStore::insertAll(connection, list);
}

void AppDatabase::deletePlaylistById(qint64 id)
{
    QSqlDatabase connection = db();
    PlaylistStore::remove(connection, id);
}

void AppDatabase::clearPlaylist()
{
    QSqlDatabase connection = db();
    PlaylistStore::clear(connection);
}

bool AppDatabase::insertPlaylistItemIfMissing(const PlaylistItem &item)
{
    QSqlDatabase connection = db();
    return PlaylistStore::insertIfMissing(connection, item);
}

void AppDatabase::saveWatchPosition(const WatchPosition &position)
{
    QSqlDatabase connection = db();
    WatchPositionStore::save(connection, position);
}

// A position is looked up by film, season and episode together, while rememberedVoice and
// clearWatchPositions work on the film alone.
std::optional<WatchPosition> AppDatabase::getWatchPosition(const QString &collapseId, const QString &season,
                                                           const QString &episode)
{
    QSqlDatabase connection = db();
    return WatchPositionStore::get(connection, collapseId, season, episode);
}

void AppDatabase::clearWatchPositions(const QString &collapseId)
{
    QSqlDatabase connection = db();
    WatchPositionStore::clearFilm(connection, collapseId);
}

std::optional<QString> AppDatabase::rememberedVoice(const QString &collapseId)
{
    QSqlDatabase connection = db();
    return WatchPositionStore::lastVoice(connection, collapseId);
}

QList<ContinueItem> AppDatabase::continueRow(int limit)
{
    QSqlDatabase connection = db();
    return WatchPositionStore::continueRow(connection, limit);
}

// ---- feed queries -------------------------------------------------------

QList<MovieDto> AppDatabase::queryWatched(QSqlDatabase &db)
{
    // This and the queries below are static and use only the connection passed in, so they can run
    // on whichever thread owns it. Each pairs a fetch with the row reader that fits its columns; a
    // change to that pair must also be made in the matching watch method.
    return readRows<MovieDto>(MovieStore::fetchWatched(db), movieRows);
}

QList<WatchedPart> AppDatabase::queryWatchedParts(QSqlDatabase &db, const QString &movieId)
{
    return readRows<WatchedPart>(WatchedPartStore::fetchForMovie(db, movieId), plainRows<WatchedPart, WatchedPartStore::fromRow>);
}

QList<FavoriteDto> AppDatabase::queryFavorites(QSqlDatabase &db)
{
    return readRows<FavoriteDto>(FavoriteStore::fetchAll(db), plainRows<FavoriteDto, FavoriteStore::fromRow>);
}

QList<NotificationDto> AppDatabase::queryNotifications(QSqlDatabase &db)
{
    return readRows<NotificationDto>(NotificationStore::fetchAll(db), plainRows<NotificationDto, NotificationStore::fromRow>);
}

QList<PlaylistItem> AppDatabase::queryPlaylist(QSqlDatabase &db)
{
    return readRows<PlaylistItem>(PlaylistStore::fetchAll(db), plainRows<PlaylistItem, playlistItemFromRow>);
}

// Its row reader is built from the column names of the result, unlike the one for the bare
// playlist, which goes by position alone.
QList<PlaylistItemWithData> AppDatabase::queryPlaylistWithData(QSqlDatabase &db)
{
    return readRows<PlaylistItemWithData>(PlaylistStore::fetchWithData(db), playlistWithDataRows);
}

QList<HistoryDto> AppDatabase::queryRecentHistory(QSqlDatabase &db)
{
    return readRows<HistoryDto>(HistoryStore::fetchRecent(db), plainRows<HistoryDto, HistoryStore::fromRow>);
}

// ---- feeds ---------------------------------------------------------------

std::unique_ptr<TypedFeed<MovieDto>> AppDatabase::watchWatched()
{
    // The arguments are the reader, a name for the feed, the fetch to run, the factory for row
    // readers and the conversion of a record to a QVariant. Films have their own conversion; plain
    // records use the generic DbVariants::record.
    return std::make_unique<TypedFeed<MovieDto>>(m_reader, QStringLiteral("watchWatched"), MovieStore::fetchWatched, movieRows,
                                                 DbVariants::movie);
}

// The id is captured by value because the feed keeps the lambda long after this call returns, when
// a reference would dangle. The feed therefore stays with one film for its whole life; another
// film needs another feed.
std::unique_ptr<TypedFeed<WatchedPart>> AppDatabase::watchWatchedParts(const QString &movieId)
{
    return std::make_unique<TypedFeed<WatchedPart>>(
        m_reader, QStringLiteral("watchWatchedParts"),
        [movieId](QSqlDatabase &db) { return WatchedPartStore::fetchForMovie(db, movieId); },
        plainRows<WatchedPart, WatchedPartStore::fromRow>, DbVariants::record<WatchedPart>);
}

std::unique_ptr<TypedFeed<FavoriteDto>> AppDatabase::watchFavorites()
{
    return std::make_unique<TypedFeed<FavoriteDto>>(m_reader, QStringLiteral("watchFavorites"), FavoriteStore::fetchAll,
                                                    plainRows<FavoriteDto, FavoriteStore::fromRow>,
                                                    DbVariants::record<FavoriteDto>);
}

std::unique_ptr<TypedFeed<NotificationDto>> AppDatabase::watchNotifications()
{
    return std::make_unique<TypedFeed<NotificationDto>>(
        m_reader, QStringLiteral("watchNotifications"), NotificationStore::fetchAll,
        plainRows<NotificationDto, NotificationStore::fromRow>, DbVariants::record<NotificationDto>);
}

std::unique_ptr<TypedFeed<PlaylistItem>> AppDatabase::watchPlaylist()
{
    return std::make_unique<TypedFeed<PlaylistItem>>(m_reader, QStringLiteral("watchPlaylist"), PlaylistStore::fetchAll,
                                                     plainRows<PlaylistItem, playlistItemFromRow>,
                                                     DbVariants::record<PlaylistItem>);
}

// Uses a conversion of its own instead of the generic one that watchPlaylist uses, and takes the
// column names into account when reading rows.
std::unique_ptr<TypedFeed<PlaylistItemWithData>> AppDatabase::watchPlaylistWithData()
{
    return std::make_unique<TypedFeed<PlaylistItemWithData>>(m_reader, QStringLiteral("watchPlaylistWithData"),
                                                             PlaylistStore::fetchWithData, playlistWithDataRows,
                                                             DbVariants::playlistItemWithData);
}

// Follows HistoryStore::fetchRecent, as queryRecentHistory does, so both cover the same selection
// of searches.
std::unique_ptr<TypedFeed<HistoryDto>> AppDatabase::watchRecentHistory()
{
    return std::make_unique<TypedFeed<HistoryDto>>(m_reader, QStringLiteral("watchRecentHistory"), HistoryStore::fetchRecent,
                                                   plainRows<HistoryDto, HistoryStore::fromRow>, DbVariants::record<HistoryDto>);
}
