#include "data/db/app_database.h"

#include "data/app_paths.h"
#include "data/db/db_reader.h"
#include "data/dto/list_codecs.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcAppDatabase, "vyx.db")

namespace {

QAtomicInt g_connectionCounter;

constexpr int kMovieColumnCount = 41;

const QString kCreateHistory = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS HistoryDto (id INTEGER PRIMARY KEY AUTOINCREMENT, query TEXT NOT NULL)");
const QString kCreateMovie = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS MovieDto ("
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
const QString kCreateWatchedPart = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS WatchedPart (id INTEGER PRIMARY KEY AUTOINCREMENT, movieId TEXT NOT NULL, "
    "season TEXT NOT NULL, episode TEXT NOT NULL, "
    "FOREIGN KEY(movieId) REFERENCES MovieDto(id) ON DELETE CASCADE)");
const QString kIndexWatchedPart = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS index_WatchedPart_movieId ON WatchedPart(movieId)");
const QString kCreateFavorite = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS favorite (id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL, "
    "genres TEXT NOT NULL, rating TEXT, poster TEXT, listId INTEGER NOT NULL, timestamp INTEGER NOT NULL)");
const QString kCreateNotification = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS notification (id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL, "
    "genres TEXT NOT NULL, rating TEXT, poster TEXT)");
const QString kCreatePlaylist = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS PlaylistItem (id INTEGER PRIMARY KEY AUTOINCREMENT, movieId TEXT NOT NULL, "
    "url TEXT NOT NULL, season TEXT, episode TEXT, voice TEXT, "
    "FOREIGN KEY(movieId) REFERENCES MovieDto(id) ON DELETE CASCADE)");
const QString kIndexPlaylist = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS index_PlaylistItem_movieId ON PlaylistItem(movieId)");

// Step 2 of the migration: columns added together; each may already exist.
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

QString describe(const QSqlError &error)
{
    const QString driver = error.driverText();
    const QString database = error.databaseText();
    if (database.isEmpty())
        return driver;
    return database;
}

// Runs a statement with bound values; throws DatabaseError on failure.
QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(describe(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DatabaseError(describe(q.lastError()));
    return q;
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// A null QString binds as NULL; NOT NULL text columns need the empty text.
QVariant requiredText(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant optionalText(const std::optional<QString> &s)
{
    return s ? requiredText(*s) : nullText();
}

QString textOrEmpty(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

std::optional<QString> textOrNone(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> intOrNone(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return AppDatabase::_dbInt(v);
}

using MovieIndexes = std::array<int, kMovieColumnCount>;

MovieIndexes movieIndexes(const QStringList &resultColumns)
{
    MovieIndexes idx{};
    const QStringList &columns = AppDatabase::movieColumns();
    for (int i = 0; i < kMovieColumnCount; ++i)
        idx[size_t(i)] = int(resultColumns.indexOf(columns[i]));
    return idx;
}

QStringList columnNames(const QSqlRecord &record)
{
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

// The film of one result row; columns missing from the result read as NULL.
template <typename Row>
MovieDto movieFrom(const Row &row, const MovieIndexes &idx)
{
    int c = 0;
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
    m.actors = decodeCastList(textOrNone(next()));
    m.actorsDubbing = decodeCastList(textOrNone(next()));
    m.directors = decodeCastList(textOrNone(next()));
    m.scenario = decodeCastList(textOrNone(next()));
    m.producer = decodeCastList(textOrNone(next()));
    m.operator_ = decodeCastList(textOrNone(next()));
    m.composer = decodeCastList(textOrNone(next()));
    m.sequels = decodeSequelList(textOrNone(next()));
    m.canceled = AppDatabase::_dbInt(next()) != 0;
    m.finished = AppDatabase::_dbInt(next()) != 0;
    m.nextEpisode = textOrEmpty(next());
    m.lgbt = AppDatabase::_dbInt(next()) != 0;
    m.adver = AppDatabase::_dbInt(next()) != 0;
    m.seasons = decodeSeasonList(textOrNone(next()));
    m.watchedTimestamp = AppDatabase::_dbInt(next());
    m.playerUrls = MoviePlayerUrls::fromJsonString(textOrNone(next()));
    return m;
}

// Every row of the statement's result, as the driver gives it.
DbRows fetchRows(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = run(db, sql, values);
    DbRows out;
    out.columns = columnNames(q.record());
    const qsizetype width = out.columns.size();
    while (q.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row.append(q.value(i));
        out.rows.append(std::move(row));
    }
    if (q.lastError().isValid())
        throw DatabaseError(describe(q.lastError()));
    return out;
}

template <typename Row>
WatchedPart watchedPartFrom(const Row &q)
{
    WatchedPart w;
    w.id = intOrNone(q.value(0));
    w.movieId = textOrEmpty(q.value(1));
    w.season = textOrEmpty(q.value(2));
    w.episode = textOrEmpty(q.value(3));
    return w;
}

template <typename Row>
FavoriteDto favoriteFrom(const Row &q)
{
    FavoriteDto f;
    f.id = textOrEmpty(q.value(0));
    f.title = textOrEmpty(q.value(1));
    f.genres = textOrEmpty(q.value(2));
    f.rating = textOrNone(q.value(3));
    f.poster = textOrNone(q.value(4));
    f.listId = AppDatabase::_dbInt(q.value(5));
    f.timestamp = AppDatabase::_dbInt(q.value(6));
    return f;
}

template <typename Row>
NotificationDto notificationFrom(const Row &q)
{
    NotificationDto n;
    n.id = textOrEmpty(q.value(0));
    n.title = textOrEmpty(q.value(1));
    n.genres = textOrEmpty(q.value(2));
    n.rating = textOrNone(q.value(3));
    n.poster = textOrNone(q.value(4));
    return n;
}

template <typename Row>
PlaylistItem playlistItemFrom(const Row &q, int first = 0)
{
    PlaylistItem p;
    p.id = intOrNone(q.value(first));
    p.movieId = textOrEmpty(q.value(first + 1));
    p.url = textOrEmpty(q.value(first + 2));
    p.season = textOrNone(q.value(first + 3));
    p.episode = textOrNone(q.value(first + 4));
    p.voice = textOrNone(q.value(first + 5));
    return p;
}

template <typename Row>
HistoryDto historyFrom(const Row &q)
{
    HistoryDto h;
    h.id = intOrNone(q.value(0));
    h.query = textOrEmpty(q.value(1));
    return h;
}

// What QJsonDocument::toVariant gives for the record's JSON text, without
// writing and parsing the text: integers (and integral numbers in range) as
// qint64, other numbers as double, null as nullptr.
QVariant jsonToVariant(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qint64>(json.get<qint64>());
    case Json::value_t::number_unsigned: {
        const quint64 u = json.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(u));
        return double(u);
    }
    case Json::value_t::number_float: {
        const double d = json.get<double>();
        if (!std::isfinite(d))
            return QVariant::fromValue(nullptr);  // JSON text has no such number: it is written as null
        if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return QVariant::fromValue<qint64>(qint64(d));
        return d;
    }
    case Json::value_t::string: {
        const std::string &text = json.get_ref<const std::string &>();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(json.size()));
        for (const Json &element : json)
            list.append(jsonToVariant(element));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = json.begin(); it != json.end(); ++it)
            map.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        return map;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return {};
}

template <typename T>
QVariant recordVariant(const T &record)
{
    return jsonToVariant(record.toJson());
}


const QString kFavoriteColumns = QStringLiteral("id, title, genres, rating, poster, listId, timestamp");
const QString kNotificationColumns = QStringLiteral("id, title, genres, rating, poster");

QVariantList favoriteRow(const FavoriteDto &f)
{
    return {requiredText(f.id), requiredText(f.title), requiredText(f.genres), optionalText(f.rating),
            optionalText(f.poster), f.listId, f.timestamp};
}

QVariantList notificationRow(const NotificationDto &n)
{
    return {requiredText(n.id), requiredText(n.title), requiredText(n.genres), optionalText(n.rating),
            optionalText(n.poster)};
}

} // namespace

// ---- opening ----------------------------------------------------------

AppDatabase::AppDatabase(QString filePath, QString connectionName)
    : m_filePath(std::move(filePath)), m_connectionName(std::move(connectionName))
{
}

AppDatabase::~AppDatabase()
{
    delete m_reader;
    m_reader = nullptr;
    {
        QSqlDatabase connection = QSqlDatabase::database(m_connectionName, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

AppDatabase &AppDatabase::open()
{
    // Kept for the whole run and never closed.
    static AppDatabase *instance = nullptr;
    if (!instance)
        instance = openFile(AppPaths::databaseFile()).release();
    return *instance;
}

std::unique_ptr<AppDatabase> AppDatabase::openFile(const QString &filePath)
{
    const QString name = QStringLiteral("vyx-db-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    std::unique_ptr<AppDatabase> database(new AppDatabase(filePath, name));
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(filePath);
        connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!connection.open())
            throw DatabaseError(QStringLiteral("AppDatabase: cannot open the database file ") + filePath + ": "
                                + describe(connection.lastError()));
    }
    try {
        database->initialise();
    } catch (const DatabaseError &e) {
        throw DatabaseError(QStringLiteral("AppDatabase: cannot open the database file ") + filePath + ": "
                            + e.message());
    }
    database->m_reader = new DbReader(filePath, database.get());
    return database;
}

QSqlDatabase AppDatabase::db() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void AppDatabase::initialise()
{
    QSqlDatabase connection = db();
    // Per connection: without it the cascading deletes do nothing.
    run(connection, QStringLiteral("PRAGMA foreign_keys = ON"));
    // The first statement that reads the file: a file that is not a
    // database fails here, before anything is written to it.
    QSqlQuery versionQuery = run(connection, QStringLiteral("PRAGMA user_version"));
    const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
    versionQuery.finish();
    if (version > kSchemaVersion)
        throw DatabaseError(QStringLiteral("the database has schema version %1, newer than this build knows (%2)")
                                .arg(version)
                                .arg(kSchemaVersion));

    QSqlQuery check = run(connection, QStringLiteral("PRAGMA quick_check"));
    const QString verdict = check.next() ? check.value(0).toString() : QString();
    check.finish();
    if (verdict != QLatin1String("ok"))
        throw DatabaseError(QStringLiteral("the database file is damaged (") + verdict + QStringLiteral(")"));

    // WAL: the feeds' reader and the UI thread's writer do not block each
    // other, and a crash at any point leaves a consistent file.
    run(connection, QStringLiteral("PRAGMA journal_mode = WAL")).finish();
    run(connection, QStringLiteral("PRAGMA synchronous = NORMAL")).finish();

    if (version == kSchemaVersion)
        return;
    if (!connection.transaction())
        throw DatabaseError(describe(connection.lastError()));
    try {
        if (version == 0)
            createTables();
        else
            migrate(version);
        // PRAGMA takes no bound values; the version is our own constant.
        run(connection, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        if (!connection.commit())
            throw DatabaseError(describe(connection.lastError()));
    } catch (...) {
        connection.rollback();
        throw;
    }
}

void AppDatabase::createTables()
{
    QSqlDatabase connection = db();
    for (const QString &sql : {kCreateHistory, kCreateMovie, kCreateWatchedPart, kIndexWatchedPart, kCreateFavorite,
                               kCreateNotification, kCreatePlaylist, kIndexPlaylist})
        run(connection, sql);
}

void AppDatabase::migrate(int fromVersion)
{
    QSqlDatabase connection = db();
    const QString add = QStringLiteral("ALTER TABLE MovieDto ADD COLUMN ");
    if (fromVersion < 2)
        run(connection, add + QStringLiteral("playerUrls TEXT"));
    const auto tryRun = [&](const QString &sql) {
        try {
            run(connection, sql);
        } catch (const DatabaseError &) {
            // Typically "duplicate column name": the column is there already.
        }
    };
    if (fromVersion < 3) {
        for (const QString &column : kVersion3Columns)
            tryRun(add + column);
    }
    if (fromVersion < 4) {
        tryRun(add + QStringLiteral("ratingVyx TEXT"));
        tryRun(add + QStringLiteral("votesVyx TEXT"));
    }
}

int AppDatabase::userVersion() const
{
    QSqlDatabase connection = db();
    QSqlQuery q = run(connection, QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

QList<std::pair<QString, QStringList>> AppDatabase::tables() const
{
    QSqlDatabase connection = db();
    QSqlQuery names = run(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                     "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    QList<std::pair<QString, QStringList>> out;
    while (names.next())
        out.append({names.value(0).toString(), {}});
    for (auto &[table, columns] : out) {
        QSqlQuery q = run(connection, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (q.next())
            columns.append(q.value(0).toString());
    }
    return out;
}

// ---- row conversions ---------------------------------------------------

const QStringList &AppDatabase::movieColumns()
{
    static const QStringList columns = {
        QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("titleEnglish"), QStringLiteral("year"),
        QStringLiteral("genres"), QStringLiteral("country"), QStringLiteral("season"), QStringLiteral("series"),
        QStringLiteral("poster"), QStringLiteral("age"), QStringLiteral("duration"), QStringLiteral("rating"),
        QStringLiteral("ratingVyx"), QStringLiteral("ratingKinopoisk"), QStringLiteral("ratingImdb"),
        QStringLiteral("ratingTmdb"), QStringLiteral("collapseQuality"), QStringLiteral("collapseId"),
        QStringLiteral("votesVyx"), QStringLiteral("votesKinopoisk"), QStringLiteral("votesImdb"),
        QStringLiteral("votesTmdb"), QStringLiteral("description"), QStringLiteral("premiereRussia"),
        QStringLiteral("premiereWorld"), QStringLiteral("actors"), QStringLiteral("actorsDubbing"),
        QStringLiteral("directors"), QStringLiteral("scenario"), QStringLiteral("producer"),
        QStringLiteral("operator"), QStringLiteral("composer"), QStringLiteral("sequels"),
        QStringLiteral("canceled"), QStringLiteral("finished"), QStringLiteral("nextEpisode"),
        QStringLiteral("lgbt"), QStringLiteral("adver"), QStringLiteral("seasons"),
        QStringLiteral("watchedTimestamp"), QStringLiteral("playerUrls"),
    };
    return columns;
}

QVariantList AppDatabase::movieToRow(const MovieDto &m)
{
    QVariantList row;
    row.reserve(kMovieColumnCount);
    row << requiredText(m.id) << requiredText(m.title) << optionalText(m.titleEnglish) << optionalText(m.year)
        << requiredText(m.genres) << optionalText(m.country) << optionalText(m.season) << optionalText(m.series)
        << optionalText(m.poster) << optionalText(m.age) << optionalText(m.duration) << optionalText(m.rating)
        << optionalText(m.ratingVyx) << optionalText(m.ratingKinopoisk) << optionalText(m.ratingImdb)
        << optionalText(m.ratingTmdb) << optionalText(m.collapseQuality) << optionalText(m.collapseId)
        << optionalText(m.votesVyx) << optionalText(m.votesKinopoisk) << optionalText(m.votesImdb)
        << optionalText(m.votesTmdb) << requiredText(m.description) << requiredText(m.premiereRussia)
        << requiredText(m.premiereWorld) << encodeCastList(m.actors) << encodeCastList(m.actorsDubbing)
        << encodeCastList(m.directors) << encodeCastList(m.scenario) << encodeCastList(m.producer)
        << encodeCastList(m.operator_) << encodeCastList(m.composer) << encodeSequelList(m.sequels)
        << int(m.canceled ? 1 : 0) << int(m.finished ? 1 : 0) << requiredText(m.nextEpisode)
        << int(m.lgbt ? 1 : 0) << int(m.adver ? 1 : 0) << encodeSeasonList(m.seasons)
        << QVariant::fromValue<qint64>(m.watchedTimestamp)
        << (m.playerUrls ? QVariant(m.playerUrls->toJsonString()) : nullText());
    return row;
}

MovieDto AppDatabase::movieFromRecord(const QSqlRecord &record)
{
    return movieFrom(record, movieIndexes(columnNames(record)));
}

QVariant AppDatabase::movieVariant(const MovieDto &movie)
{
    QVariantMap map = jsonToVariant(movie.toJson()).toMap();
    map.insert(QStringLiteral("watchedTimestamp"), movie.watchedTimestamp);
    return map;
}

qint64 AppDatabase::_dbInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2e18 || d <= -9.2e18)
            return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return static_cast<qint64>(std::trunc(d));
    }
    default: {
        bool ok = false;
        const qint64 v = value.toString().toLongLong(&ok, 10);
        return ok ? v : 0;
    }
    }
}

QString AppDatabase::upsertMovieStatement()
{
    static const QString statement = [] {
        const QStringList &columns = movieColumns();
        QStringList updates;
        for (const QString &c : columns) {
            if (c == QLatin1String("id"))
                continue;
            if (c == QLatin1String("watchedTimestamp"))
                updates << QStringLiteral("watchedTimestamp = CASE WHEN excluded.watchedTimestamp != 0 THEN "
                                          "excluded.watchedTimestamp ELSE MovieDto.watchedTimestamp END");
            else
                updates << c + QStringLiteral(" = excluded.") + c;
        }
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO MovieDto (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
            + QStringLiteral(") ON CONFLICT(id) DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    }();
    return statement;
}

// ---- films -------------------------------------------------------------

std::optional<MovieDto> AppDatabase::getMovie(const QString &id)
{
    QSqlDatabase connection = db();
    QSqlQuery q = run(connection, QStringLiteral("SELECT * FROM MovieDto WHERE id = ? LIMIT 1"), {requiredText(id)});
    if (!q.next())
        return std::nullopt;
    return movieFromRecord(q.record());
}

std::optional<MovieDto> AppDatabase::getMovieByCollapseId(const QString &collapseId)
{
    QSqlDatabase connection = db();
    QSqlQuery q = run(connection, QStringLiteral("SELECT * FROM MovieDto WHERE collapseId = ? LIMIT 1"),
                      {requiredText(collapseId)});
    if (!q.next())
        return std::nullopt;
    return movieFromRecord(q.record());
}

void AppDatabase::upsertMovie(const MovieDto &movie)
{
    QSqlDatabase connection = db();
    run(connection, upsertMovieStatement(), movieToRow(movie));
}

void AppDatabase::markAsWatched(const QString &movieId,
                                const std::optional<std::pair<QString, QString>> &seasonAndEpisode)
{
    QSqlDatabase connection = db();
    if (!connection.transaction())
        throw DatabaseError(describe(connection.lastError()));
    try {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString update = QStringLiteral("UPDATE MovieDto SET watchedTimestamp = ? WHERE id = ?");
        QSqlQuery q = run(connection, update, {QVariant::fromValue(now), requiredText(movieId)});
        if (q.numRowsAffected() == 0) {
            run(connection, QStringLiteral("INSERT OR IGNORE INTO MovieDto (id, watchedTimestamp) VALUES (?, ?)"),
                {requiredText(movieId), QVariant::fromValue(now)});
            run(connection, update, {QVariant::fromValue(now), requiredText(movieId)});
        }
        if (seasonAndEpisode) {
            const QString season = seasonAndEpisode->first.trimmed();
            const QString episode = seasonAndEpisode->second.trimmed();
            QSqlQuery found = run(connection,
                                  QStringLiteral("SELECT id FROM WatchedPart WHERE movieId = ? AND season = ? "
                                                 "AND episode = ? LIMIT 1"),
                                  {requiredText(movieId), requiredText(season), requiredText(episode)});
            const bool exists = found.next();
            found.finish();
            if (!exists)
                run(connection, QStringLiteral("INSERT INTO WatchedPart (movieId, season, episode) VALUES (?, ?, ?)"),
                    {requiredText(movieId), requiredText(season), requiredText(episode)});
        }
        if (!connection.commit())
            throw DatabaseError(describe(connection.lastError()));
    } catch (...) {
        connection.rollback();
        throw;
    }
}

void AppDatabase::clearWatchedTimestamps()
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("UPDATE MovieDto SET watchedTimestamp = 0"));
}

void AppDatabase::clearWatchedParts()
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("DELETE FROM WatchedPart"));
}

void AppDatabase::clearAllWatched()
{
    clearWatchedTimestamps();
    clearWatchedParts();
}

// ---- lists -------------------------------------------------------------

void AppDatabase::upsertHistory(const HistoryDto &history)
{
    QSqlDatabase connection = db();
    if (history.id)
        run(connection, QStringLiteral("INSERT OR REPLACE INTO HistoryDto (id, query) VALUES (?, ?)"),
            {QVariant::fromValue(*history.id), requiredText(history.query)});
    else
        run(connection, QStringLiteral("INSERT OR REPLACE INTO HistoryDto (query) VALUES (?)"),
            {requiredText(history.query)});
}

void AppDatabase::clearHistory()
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("DELETE FROM HistoryDto"));
}

void AppDatabase::insertFavorite(const FavoriteDto &favorite)
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("INSERT OR REPLACE INTO favorite (") + kFavoriteColumns
                        + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"),
        favoriteRow(favorite));
}

void AppDatabase::removeFavoriteById(const QString &id)
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("DELETE FROM favorite WHERE id = ?"), {requiredText(id)});
}

std::optional<FavoriteDto> AppDatabase::getFavoriteById(const QString &id)
{
    QSqlDatabase connection = db();
    QSqlQuery q = run(connection, QStringLiteral("SELECT ") + kFavoriteColumns
                                      + QStringLiteral(" FROM favorite WHERE id = ? LIMIT 1"),
                      {requiredText(id)});
    if (!q.next())
        return std::nullopt;
    return favoriteFrom(q);
}

void AppDatabase::clearFavorites()
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("DELETE FROM favorite"));
}

void AppDatabase::insertNotification(const NotificationDto &notification)
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("INSERT OR REPLACE INTO notification (") + kNotificationColumns
                        + QStringLiteral(") VALUES (?, ?, ?, ?, ?)"),
        notificationRow(notification));
}

void AppDatabase::removeNotificationById(const QString &id)
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("DELETE FROM notification WHERE id = ?"), {requiredText(id)});
}

std::optional<NotificationDto> AppDatabase::getNotificationById(const QString &id)
{
    QSqlDatabase connection = db();
    QSqlQuery q = run(connection, QStringLiteral("SELECT ") + kNotificationColumns
                                      + QStringLiteral(" FROM notification WHERE id = ? LIMIT 1"),
                      {requiredText(id)});
    if (!q.next())
        return std::nullopt;
    return notificationFrom(q);
}

QList<NotificationDto> AppDatabase::getListNotification()
{
    QSqlDatabase connection = db();
    return queryNotifications(connection);
}

void AppDatabase::insertListNotification(const QList<NotificationDto> &list)
{
    QSqlDatabase connection = db();
    if (!connection.transaction())
        throw DatabaseError(describe(connection.lastError()));
    try {
        const QString sql = QStringLiteral("INSERT OR REPLACE INTO notification (") + kNotificationColumns
            + QStringLiteral(") VALUES (?, ?, ?, ?, ?)");
        for (const NotificationDto &n : list)
            run(connection, sql, notificationRow(n));
        if (!connection.commit())
            throw DatabaseError(describe(connection.lastError()));
    } catch (...) {
        connection.rollback();
        throw;
    }
}

void AppDatabase::deletePlaylistById(qint64 id)
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("DELETE FROM PlaylistItem WHERE id = ?"), {QVariant::fromValue(id)});
}

void AppDatabase::clearPlaylist()
{
    QSqlDatabase connection = db();
    run(connection, QStringLiteral("DELETE FROM PlaylistItem"));
}

bool AppDatabase::insertPlaylistItemIfMissing(const PlaylistItem &item)
{
    QSqlDatabase connection = db();
    // One statement: the check and the insert cannot be split by another writer.
    const QVariantList values{requiredText(item.movieId), requiredText(item.url), optionalText(item.season),
                              optionalText(item.episode), optionalText(item.voice)};
    QSqlQuery q = run(connection,
                      QStringLiteral("INSERT INTO PlaylistItem (movieId, url, season, episode, voice) "
                                     "SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM PlaylistItem "
                                     "WHERE movieId = ? AND url = ? AND season IS ? AND episode IS ? AND voice IS ?)"),
                      values + values);
    return q.numRowsAffected() > 0;
}

// ---- feed queries -------------------------------------------------------

namespace {

const QString kWatchedQuery = QStringLiteral(
    "SELECT * FROM MovieDto WHERE watchedTimestamp != 0 ORDER BY watchedTimestamp DESC");
const QString kWatchedPartsQuery = QStringLiteral(
    "SELECT id, movieId, season, episode FROM WatchedPart WHERE movieId = ?");
const QString kFavoritesQuery = QStringLiteral("SELECT ") + kFavoriteColumns
    + QStringLiteral(" FROM favorite ORDER BY timestamp DESC");
const QString kNotificationsQuery = QStringLiteral("SELECT ") + kNotificationColumns
    + QStringLiteral(" FROM notification");
const QString kPlaylistQuery = QStringLiteral("SELECT id, movieId, url, season, episode, voice FROM PlaylistItem");
const QString kPlaylistWithDataQuery = QStringLiteral(
    "SELECT p.id AS p_id, p.movieId AS p_movieId, p.url AS p_url, p.season AS p_season, "
    "p.episode AS p_episode, p.voice AS p_voice, m.*, wp.id AS watchedPartId "
    "FROM PlaylistItem p "
    "LEFT JOIN MovieDto m ON p.movieId = m.id "
    "LEFT JOIN WatchedPart wp ON p.movieId IS wp.movieId "
    "AND (p.season IS wp.season OR (p.season IS NULL AND wp.season IS NULL)) "
    "AND (p.episode IS wp.episode OR (p.episode IS NULL AND wp.episode IS NULL))");
const QString kRecentHistoryQuery = QStringLiteral("SELECT id, query FROM HistoryDto ORDER BY id DESC LIMIT 5");

// The feeds' row readers, each for a result with the given columns.

TypedFeed<MovieDto>::RowReader movieRows(const QStringList &columns)
{
    return [idx = movieIndexes(columns)](const QVariantList &row) -> std::optional<MovieDto> {
        return movieFrom(row, idx);
    };
}

template <typename T, T (*from)(const QVariantList &)>
typename TypedFeed<T>::RowReader plainRows(const QStringList &)
{
    return [](const QVariantList &row) -> std::optional<T> { return from(row); };
}

PlaylistItem playlistItemFromRow(const QVariantList &row)
{
    return playlistItemFrom(row);
}

TypedFeed<PlaylistItemWithData>::RowReader playlistWithDataRows(const QStringList &columns)
{
    const MovieIndexes idx = movieIndexes(columns);
    const int first = int(columns.indexOf(QStringLiteral("p_id")));
    const int watched = int(columns.indexOf(QStringLiteral("watchedPartId")));
    return [idx, first, watched](const QVariantList &row) -> std::optional<PlaylistItemWithData> {
        const QVariant filmId = row.value(idx[0]);
        // No cached film for this entry: it is not listed.
        if (filmId.isNull() || filmId.toString().isEmpty())
            return std::nullopt;
        return PlaylistItemWithData{playlistItemFrom(row, first), movieFrom(row, idx), intOrNone(row.value(watched))};
    };
}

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

QVariant playlistItemWithDataVariant(const PlaylistItemWithData &row)
{
    return QVariantMap{{QStringLiteral("item"), recordVariant(row.item)},
                       {QStringLiteral("movie"), AppDatabase::movieVariant(row.movie)},
                       {QStringLiteral("watchedPartId"),
                        row.watchedPartId ? QVariant::fromValue(*row.watchedPartId) : QVariant()}};
}

DbRows fetchWatched(QSqlDatabase &db)
{
    return fetchRows(db, kWatchedQuery);
}

DbRows fetchFavorites(QSqlDatabase &db)
{
    return fetchRows(db, kFavoritesQuery);
}

DbRows fetchNotifications(QSqlDatabase &db)
{
    return fetchRows(db, kNotificationsQuery);
}

DbRows fetchPlaylist(QSqlDatabase &db)
{
    return fetchRows(db, kPlaylistQuery);
}

DbRows fetchPlaylistWithData(QSqlDatabase &db)
{
    return fetchRows(db, kPlaylistWithDataQuery);
}

DbRows fetchRecentHistory(QSqlDatabase &db)
{
    return fetchRows(db, kRecentHistoryQuery);
}

} // namespace

QList<MovieDto> AppDatabase::queryWatched(QSqlDatabase &db)
{
    return readRows<MovieDto>(fetchWatched(db), movieRows);
}

QList<WatchedPart> AppDatabase::queryWatchedParts(QSqlDatabase &db, const QString &movieId)
{
    return readRows<WatchedPart>(fetchRows(db, kWatchedPartsQuery, {requiredText(movieId)}),
                                 plainRows<WatchedPart, watchedPartFrom<QVariantList>>);
}

QList<FavoriteDto> AppDatabase::queryFavorites(QSqlDatabase &db)
{
    return readRows<FavoriteDto>(fetchFavorites(db), plainRows<FavoriteDto, favoriteFrom<QVariantList>>);
}

QList<NotificationDto> AppDatabase::queryNotifications(QSqlDatabase &db)
{
    return readRows<NotificationDto>(fetchNotifications(db),
                                     plainRows<NotificationDto, notificationFrom<QVariantList>>);
}

QList<PlaylistItem> AppDatabase::queryPlaylist(QSqlDatabase &db)
{
    return readRows<PlaylistItem>(fetchPlaylist(db), plainRows<PlaylistItem, playlistItemFromRow>);
}

QList<PlaylistItemWithData> AppDatabase::queryPlaylistWithData(QSqlDatabase &db)
{
    return readRows<PlaylistItemWithData>(fetchPlaylistWithData(db), playlistWithDataRows);
}

QList<HistoryDto> AppDatabase::queryRecentHistory(QSqlDatabase &db)
{
    return readRows<HistoryDto>(fetchRecentHistory(db), plainRows<HistoryDto, historyFrom<QVariantList>>);
}

// ---- feeds ---------------------------------------------------------------

std::unique_ptr<TypedFeed<MovieDto>> AppDatabase::watchWatched()
{
    return std::make_unique<TypedFeed<MovieDto>>(m_reader, QStringLiteral("watchWatched"), fetchWatched, movieRows,
                                                 &AppDatabase::movieVariant);
}

std::unique_ptr<TypedFeed<WatchedPart>> AppDatabase::watchWatchedParts(const QString &movieId)
{
    return std::make_unique<TypedFeed<WatchedPart>>(
        m_reader, QStringLiteral("watchWatchedParts"),
        [movieId](QSqlDatabase &db) { return fetchRows(db, kWatchedPartsQuery, {requiredText(movieId)}); },
        plainRows<WatchedPart, watchedPartFrom<QVariantList>>, recordVariant<WatchedPart>);
}

std::unique_ptr<TypedFeed<FavoriteDto>> AppDatabase::watchFavorites()
{
    return std::make_unique<TypedFeed<FavoriteDto>>(m_reader, QStringLiteral("watchFavorites"), fetchFavorites,
                                                    plainRows<FavoriteDto, favoriteFrom<QVariantList>>,
                                                    recordVariant<FavoriteDto>);
}

std::unique_ptr<TypedFeed<NotificationDto>> AppDatabase::watchNotifications()
{
    return std::make_unique<TypedFeed<NotificationDto>>(m_reader, QStringLiteral("watchNotifications"),
                                                        fetchNotifications,
                                                        plainRows<NotificationDto, notificationFrom<QVariantList>>,
                                                        recordVariant<NotificationDto>);
}

std::unique_ptr<TypedFeed<PlaylistItem>> AppDatabase::watchPlaylist()
{
    return std::make_unique<TypedFeed<PlaylistItem>>(m_reader, QStringLiteral("watchPlaylist"), fetchPlaylist,
                                                     plainRows<PlaylistItem, playlistItemFromRow>,
                                                     recordVariant<PlaylistItem>);
}

std::unique_ptr<TypedFeed<PlaylistItemWithData>> AppDatabase::watchPlaylistWithData()
{
    return std::make_unique<TypedFeed<PlaylistItemWithData>>(m_reader, QStringLiteral("watchPlaylistWithData"),
                                                             fetchPlaylistWithData, playlistWithDataRows,
                                                             playlistItemWithDataVariant);
}

std::unique_ptr<TypedFeed<HistoryDto>> AppDatabase::watchRecentHistory()
{
    return std::make_unique<TypedFeed<HistoryDto>>(m_reader, QStringLiteral("watchRecentHistory"),
                                                   fetchRecentHistory, plainRows<HistoryDto, historyFrom<QVariantList>>,
                                                   recordVariant<HistoryDto>);
}
