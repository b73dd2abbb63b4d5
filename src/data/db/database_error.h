#pragma once

#include <QString>
#include <stdexcept>

/// A failed database operation, carrying SQLite's message (and, for
/// opening, the file's path).
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
