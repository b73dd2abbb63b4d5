/*
 * Builds the variant trees QML reads by walking a record's JSON form recursively, objects becoming
 * maps and arrays lists. Numbers are normalised on the way, so that a whole number has the same
 * type however the JSON stored it.
 */
#include "data/db/db_variants.h"

#include <QVariantMap>
#include <cmath>
#include <limits>

namespace DbVariants {

QVariant fromJson(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::null:
        // A variant holding nullptr reaches QML as null; an invalid variant would be undefined.
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qint64>(json.get<qint64>());
    case Json::value_t::number_unsigned: {
        const quint64 u = json.get<quint64>();
        // 9223372036854775807 still fits and stays an integer; one more becomes a double and may
        // lose precision.
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(u));
        return double(u);
    }
    case Json::value_t::number_float: {
        const double d = json.get<double>();
        if (!std::isfinite(d))
            return QVariant::fromValue(nullptr); // JSON text has no such number: it is written as null
        // 3.0 becomes the integer 3 and 2.5 stays a double. The upper bound is exclusive because
        // 2^63 does not fit a qint64, while -2^63 does.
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
            list.append(fromJson(element));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = json.begin(); it != json.end(); ++it)
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        return map;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return {};
}

QVariant movie(const MovieDto &movie)
{
    QVariantMap map = fromJson(movie.toJson()).toMap();
    map.insert(QStringLiteral("watchedTimestamp"), movie.watchedTimestamp);
    return map;
}

QVariant playlistItemWithData(const PlaylistItemWithData &row)
{
    // Without a watched part the key is still present, but holds an invalid variant.
    return QVariantMap{
        {QStringLiteral("item"), record(row.item)},
        {QStringLiteral("movie"), movie(row.movie)},
        {QStringLiteral("watchedPartId"), row.watchedPartId ? QVariant::fromValue(*row.watchedPartId) : QVariant()}};
}

} // namespace DbVariants
