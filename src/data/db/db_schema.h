#pragma once

#include <QSqlDatabase>

/// The database's tables and their numbered migrations. The schema version
/// lives in SQLite's user version; each migration step runs in its own
/// transaction and records its version when it commits, and a file with a
/// newer schema than this build knows is refused untouched.
class DbSchema {
public:
    static constexpr int kVersion = 7;

    /// Prepares a freshly opened connection: foreign keys on, the file's
    /// version and integrity checked, WAL journaling, then the tables created
    /// (new file) or migrated (older file). Throws DatabaseError.
    static void prepare(QSqlDatabase &db);
    static int userVersion(QSqlDatabase &db);

private:
    static void createTables(QSqlDatabase &db);
    static void migrateTo2(QSqlDatabase &db);
    static void migrateTo3(QSqlDatabase &db);
    static void migrateTo4(QSqlDatabase &db);
    static void migrateTo5(QSqlDatabase &db);
    static void migrateTo6(QSqlDatabase &db);
    static void migrateTo7(QSqlDatabase &db);
};
