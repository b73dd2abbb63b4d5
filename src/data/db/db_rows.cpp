/*
 * Compares and hashes raw query rows value by value, with the type counted as part of the value.
 * Rows are matched by position, so the same rows in another order make a different result.
 * Equality and hashing must change together: values that sameValue() calls equal have to give the
 * same valueHash().
 */
#include "data/db/db_rows.h"

#include <QHashFunctions>
#include <cstring>

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    // INTEGER 1 and REAL 1.0 arrive as LongLong and Double and part here. Past this check both
    // sides share a type, which the casts below rely on.
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    switch (a.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
    case QMetaType::Double:
        // Bitwise: -0.0 and 0.0 print differently.
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    default:
        return a == b;
    }
}

size_t valueHash(const QVariant &v)
{
    // sameValue() treats two NULLs of one type as equal, so the type alone is their hash.
    if (v.isNull())
        return size_t(v.typeId());
    switch (v.typeId()) {
    case QMetaType::QString:
        return qHash(*static_cast<const QString *>(v.constData()));
    case QMetaType::LongLong:
        return qHash(*static_cast<const qlonglong *>(v.constData()));
    case QMetaType::Double: {
        // Hashes the bit pattern, to agree with the memcmp in sameValue().
        quint64 bits = 0;
        std::memcpy(&bits, v.constData(), sizeof bits);
        return qHash(bits);
    }
    case QMetaType::QByteArray:
        return qHash(*static_cast<const QByteArray *>(v.constData()));
    default:
        // Equal values share a type; a weaker hash only costs comparisons.
        return size_t(v.typeId());
    }
}

} // namespace

bool DbRows::sameRow(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype c = 0; c < a.size(); ++c) {
        if (!sameValue(a[c], b[c]))
            return false;
    }
    return true;
}

size_t DbRows::rowHash(const QVariantList &row)
{
    size_t h = 0;
    for (const QVariant &v : row)
        h = qHashMulti(h, valueHash(v));
    return h;
}

bool DbRows::operator==(const DbRows &other) const
{
    if (columns != other.columns || rows.size() != other.rows.size())
        return false;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (!sameRow(rows[r], other.rows[r]))
            return false;
    }
    return true;
}
