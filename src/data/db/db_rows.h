#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

/// The rows of one result as the driver gave them. A feed keeps the last
/// one so that unchanged rows are recognised before they are converted.
struct DbRows {
    QStringList columns;
    QList<QVariantList> rows;

    /// Same columns and values (see sameRow).
    bool operator==(const DbRows &other) const;

    /// Same values, with NULL and the storage type telling values apart:
    /// QVariant's own == takes NULL for '' and 1 for 1.0.
    static bool sameRow(const QVariantList &a, const QVariantList &b);
    /// A hash that agrees with sameRow.
    static size_t rowHash(const QVariantList &row);
};
