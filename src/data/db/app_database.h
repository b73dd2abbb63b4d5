#pragma once

class QLockFile;

#include "data/db/database_error.h"
#include "data/db/db_schema.h"
#include "data/db/playlist_item_with_data.h"
#include "data/db/tv_reminder.h"
#include "data/db/typed_feed.h"
#include "data/db/watch_position.h"
#include "data/dto/favorite_dto.h"
#include "data/dto/history_dto.h"
#include "data/dto/movie_dto.h"
#include "data/dto/notification_dto.h"
#include "data/dto/playlist_item.h"
#include "data/dto/watched_part.h"

#include <QObject>
#include <QSqlRecord>
#include <memory>
#include <utility>

class DbReader;

/// The user's own data in one SQLite file: cached films with their last
/// viewing, watched episodes, favourites, subscriptions, the playlist and
/// the search history. One connection on the UI thread for every statement,
/// plus a reader thread with its own connection for the change feeds.
///
/// Every operation throws DatabaseError when its statement fails. Writes are
/// single statements (or one short transaction) under WAL journaling, so they
/// run directly on the calling thread.
class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = DbSchema::kVersion;

    /// The application's database (AppPaths::databaseFile()), opened on the
    /// first call and shared for the rest of the run. Throws DatabaseError.
    static AppDatabase &open();
    /// Opens (creating or upgrading) the database at filePath exactly as
    /// open() does. Throws DatabaseError naming the file when it cannot be
    /// opened, is not a database, is damaged or has a newer schema; the file
    /// is left untouched then.
    static std::unique_ptr<AppDatabase> openFile(const QString &filePath);
    /// Moves a damaged database file (and its journal) to
    /// "<file>.damaged-<time>", never over an earlier copy, so that the next
    /// open starts empty; returns the new path. Throws DatabaseError.
    static QString keepDamagedAside(const QString &filePath);
    /// How long openFile waits for another process to let go of the file.
    static inline int lockWaitMs = 3000;

    ~AppDatabase() override;

    QString filePath() const { return m_filePath; }
    int userVersion() const;
    /// Every table with its columns in column order, in creation order.
    QList<std::pair<QString, QStringList>> tables() const;

    // Films.
    std::optional<MovieDto> getMovie(const QString &id);
    std::optional<MovieDto> getMovieByCollapseId(const QString &collapseId);
    /// Inserts or replaces the film's row; a watchedTimestamp of 0 keeps the stored one.
    void upsertMovie(const MovieDto &movie);
    /// Records a viewing now (and the episode, trimmed, once), in one transaction.
    void markAsWatched(const QString &movieId, const std::optional<std::pair<QString, QString>> &seasonAndEpisode);
    void clearWatchedTimestamps();
    void clearWatchedParts();
    void clearAllWatched();

    // Lists.
    void upsertHistory(const HistoryDto &history);
    void clearHistory();
    void insertFavorite(const FavoriteDto &favorite);
    void removeFavoriteById(const QString &id);
    std::optional<FavoriteDto> getFavoriteById(const QString &id);
    void clearFavorites();
    void insertNotification(const NotificationDto &notification);
    void removeNotificationById(const QString &id);
    std::optional<NotificationDto> getNotificationById(const QString &id);
    QList<NotificationDto> getListNotification();
    void insertListNotification(const QList<NotificationDto> &list);
    void deletePlaylistById(qint64 id);
    void clearPlaylist();
    /// Adds the entry unless one with the same film, address, season,
    /// episode and voice exists; true when a row was added. The film must be
    /// cached (foreign key).
    bool insertPlaylistItemIfMissing(const PlaylistItem &item);

    // Programme reminders.
    /// Inserts, replacing the reminder of the same channel and start.
    void insertReminder(const TvReminder &reminder);
    /// True when there was one.
    bool removeReminder(qint64 channelId, qint64 start);
    /// Earliest start first.
    QList<TvReminder> reminders();
    /// Removes those whose programme started before now (Unix seconds).
    int removeRemindersStartedBefore(qint64 now);
    // Where the viewer stopped (film by collapse id).
    void saveWatchPosition(const WatchPosition &position);
    std::optional<WatchPosition> getWatchPosition(const QString &collapseId, const QString &season, const QString &episode);
    /// Takes the film off the continue row; its remembered voice stays.
    void clearWatchPositions(const QString &collapseId);
    std::optional<QString> rememberedVoice(const QString &collapseId);
    /// The latest unfinished item of each film, latest first, at most limit.
    QList<ContinueItem> continueRow(int limit = 20);

    // Change feeds: each call gives a new, idle feed for one listener, owned
    // by the caller; start() subscribes.
    std::unique_ptr<TypedFeed<MovieDto>> watchWatched();
    std::unique_ptr<TypedFeed<WatchedPart>> watchWatchedParts(const QString &movieId);
    std::unique_ptr<TypedFeed<FavoriteDto>> watchFavorites();
    std::unique_ptr<TypedFeed<NotificationDto>> watchNotifications();
    std::unique_ptr<TypedFeed<PlaylistItem>> watchPlaylist();
    std::unique_ptr<TypedFeed<PlaylistItemWithData>> watchPlaylistWithData();
    std::unique_ptr<TypedFeed<HistoryDto>> watchRecentHistory();

    // Row conversions (also used by the feeds on the reader thread).
    static const QStringList &movieColumns();
    static QVariantList movieToRow(const MovieDto &movie);
    /// Reads the film from the columns named as in the MovieDto table.
    static MovieDto movieFromRecord(const QSqlRecord &record);
    /// The film as a QML map (its JSON fields plus watchedTimestamp).
    static QVariant movieVariant(const MovieDto &movie);
    /// NULL -> 0; integer -> itself; other number -> truncated; else its text as an integer, 0 when not one.
    static qint64 _dbInt(const QVariant &value);
    /// The statement upsertMovie executes.
    static QString upsertMovieStatement();

    // Query bodies shared by the feeds (run on any thread's connection).
    static QList<MovieDto> queryWatched(QSqlDatabase &db);
    static QList<WatchedPart> queryWatchedParts(QSqlDatabase &db, const QString &movieId);
    static QList<FavoriteDto> queryFavorites(QSqlDatabase &db);
    static QList<NotificationDto> queryNotifications(QSqlDatabase &db);
    static QList<PlaylistItem> queryPlaylist(QSqlDatabase &db);
    static QList<PlaylistItemWithData> queryPlaylistWithData(QSqlDatabase &db);
    static QList<HistoryDto> queryRecentHistory(QSqlDatabase &db);

private:
    AppDatabase(QString filePath, QString connectionName);
    void initialise();
    QSqlDatabase db() const;

    QString m_filePath;
    QString m_connectionName;
    DbReader *m_reader = nullptr; // child
    std::unique_ptr<QLockFile> m_lock;
};
