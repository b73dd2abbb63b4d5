#pragma once

#include <QString>
#include <stdexcept>

/// A failed database operation, carrying SQLite's message (and, for
/// opening, the file's path) and, where opening was refused, why.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        Locked, ///< another process holds the database
        NoPermission, ///< the folder or file cannot be written (read-only, not the user's)
        NoSpace, ///< the disk is full
        Damaged, ///< the file is no readable database
    };

    explicit DatabaseError(const QString &message, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), m_kind(kind)
    { }
    QString message() const { return QString::fromStdString(what()); }
    Kind kind() const { return m_kind; }

    /// The kind SQLite's own message names (its fixed texts for
    /// SQLITE_NOTADB, SQLITE_CORRUPT, SQLITE_READONLY, SQLITE_FULL, ...).
    static Kind kindOfSqliteMessage(const QString &message)
    {
        const QString m = message.toLower();
        if (m.contains(QLatin1String("not a database")) || m.contains(QLatin1String("malformed"))
            || m.contains(QLatin1String("file is encrypted")))
            return Kind::Damaged;
        if (m.contains(QLatin1String("disk is full")) || m.contains(QLatin1String("disk i/o error")))
            return Kind::NoSpace;
        if (m.contains(QLatin1String("readonly")) || m.contains(QLatin1String("read-only"))
            || m.contains(QLatin1String("unable to open")) || m.contains(QLatin1String("permission")))
            return Kind::NoPermission;
        if (m.contains(QLatin1String("database is locked")))
            return Kind::Locked;
        return Kind::Other;
    }

private:
    Kind m_kind = Kind::Other;
};
