#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

/// Service JSON. nlohmann keeps integers and floating-point numbers apart,
/// so 7.0 reads back as 7.0 rather than 7.
using Json = nlohmann::json;

/// A record whose decoding cannot go on (the only case: a "playerUrls" text
/// that is not JSON). Lists that skip bad elements catch it.
class JsonDecodeError : public std::runtime_error {
public:
    explicit JsonDecodeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

/// Lenient readers shared by every record: they never throw and map missing
/// or mistyped values to defined defaults. A JSON null stands for "none".
namespace lenient {

/// none -> none; integer -> itself; other number -> truncated towards zero;
/// anything else -> its text form parsed as an integer, none when that fails.
std::optional<qint64> _int(const Json &v);
qint64 _intOr(const Json &v, qint64 d = 0);
/// none -> none; text -> itself; numbers keep the form the JSON gave them
/// (2020 -> "2020", 7.0 -> "7.0", 1e2 -> "100.0"); truth values "true"/"false".
std::optional<QString> _str(const Json &v);
QString _strOr(const Json &v, const QString &d = QString());
bool _bool(const Json &v);
/// v when it is an object, else a shared empty object.
const Json &_map(const Json &v);
/// The first of keys present in map with a non-null value; null when none.
const Json &_pick(const Json &map, std::initializer_list<std::string_view> keys);
/// The member key of map, or null when map is not an object or lacks it.
const Json &_at(const Json &map, std::string_view key);
/// v when it is an array, else a shared empty array.
const Json &_list(const Json &v);
/// A list of texts: each element's text form ("null" for a null element).
QStringList _strList(const Json &v);

/// The list reader: each element through _map and T::fromJson.
template <typename T>
QList<T> readList(const Json &v)
{
    const Json &arr = _list(v);
    QList<T> out;
    out.reserve(qsizetype(arr.size()));
    for (const Json &e : arr)
        out.append(T::fromJson(_map(e)));
    return out;
}

template <typename T>
Json writeList(const QList<T> &items)
{
    Json arr = Json::array();
    for (const T &item : items)
        arr.push_back(item.toJson());
    return arr;
}

/// The text form of a number as _str gives it.
QString numberText(const Json &v);

}  // namespace lenient

/// Parses service JSON; none for text that is not JSON or nests deeper than
/// the readers are willing to follow. Never throws.
std::optional<Json> parseJson(const QByteArray &text);
inline std::optional<Json> parseJson(const QString &text) { return parseJson(text.toUtf8()); }
/// Compact JSON text (invalid UTF-8 is replaced, never thrown on).
QString jsonText(const Json &v);
QByteArray jsonBytes(const Json &v);

/// Helpers for writing optional and text values.
Json toJsonValue(const QString &s);
Json toJsonValue(const std::optional<QString> &s);
Json toJsonValue(const QStringList &list);

/// An ISO-8601 date and time (also with a space instead of "T") in local
/// time; none for blank or unreadable text.
std::optional<QDateTime> parseTvDate(const QString &text);
