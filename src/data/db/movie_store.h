#pragma once

#include "data/db/db_rows.h"
#include "data/dto/movie_dto.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>

/// The MovieDto table: cached films with their last viewing.
class MovieStore {
public:
    static constexpr int kColumnCount = 41;
    /// Where each of columns() sits in a result; -1 when the result lacks it.
    using Indexes = std::array<int, kColumnCount>;

    static const QStringList &columns();
    static QVariantList toRow(const MovieDto &movie);
    static Indexes indexes(const QStringList &resultColumns);
    /// The film of one result row; columns missing from the result read as NULL.
    static MovieDto fromRow(const QVariantList &row, const Indexes &indexes);
    static MovieDto fromRecord(const QSqlRecord &record);
    /// Inserts or replaces the row; a watchedTimestamp of 0 keeps the stored one.
    static QString upsertStatement();

    static std::optional<MovieDto> get(QSqlDatabase &db, const QString &id);
    static std::optional<MovieDto> getByCollapseId(QSqlDatabase &db, const QString &collapseId);
    static void upsert(QSqlDatabase &db, const MovieDto &movie);
    /// Sets the viewing time, adding a bare row for a film not cached yet.
    static void setWatched(QSqlDatabase &db, const QString &movieId, qint64 timestamp);
    static void clearWatchedTimestamps(QSqlDatabase &db);
    /// The watched films, latest viewing first.
    static DbRows fetchWatched(QSqlDatabase &db);
};
