#pragma once

#include "data/dto/json_document.h"
#include "data/dto/json_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

/// A record whose decoding cannot go on (the only case: a "playerUrls" text
/// that is not JSON). Lists that skip bad elements catch it.
class JsonDecodeError : public std::runtime_error {
public:
    explicit JsonDecodeError(const QString &message) : std::runtime_error(message.toStdString()) { }
};

/// Lenient readers shared by every record: they never throw and map missing
/// or mistyped values to defined defaults. A JSON null stands for "none".
/// They read a JsonValue, so a JsonDocument node and a parsed Json alike.
namespace lenient {

/// none -> none; integer -> itself; other number -> truncated towards zero;
/// anything else -> its text form parsed as an integer, none when that fails.
std::optional<qint64> _int(JsonValue v);
qint64 _intOr(JsonValue v, qint64 d = 0);
/// none -> none; text -> itself; numbers keep the form the JSON gave them
/// (2020 -> "2020", 7.0 -> "7.0", 1e2 -> "100.0"); truth values "true"/"false".
std::optional<QString> _str(JsonValue v);
QString _strOr(JsonValue v, const QString &d = QString());
bool _bool(JsonValue v);
/// v when it is an object, else an empty object.
JsonValue _map(JsonValue v);
/// The first of keys present in map with a non-null value; null when none.
JsonValue _pick(JsonValue map, std::initializer_list<std::string_view> keys);
/// The member key of map, or null when map is not an object or lacks it.
JsonValue _at(JsonValue map, std::string_view key);
/// v when it is an array, else an empty array.
JsonValue _list(JsonValue v);

// The same four on a parsed tree, giving references into it.
const Json &_map(const Json &v);
const Json &_pick(const Json &map, std::initializer_list<std::string_view> keys);
const Json &_at(const Json &map, std::string_view key);
const Json &_list(const Json &v);

/// A list of texts: each element's text form ("null" for a null element).
QStringList _strList(JsonValue v);

/// The list reader: each element through _map and T::fromJson.
template <typename T>
QList<T> readList(JsonValue v)
{
    const JsonElements elements = _list(v).elements();
    QList<T> out;
    out.reserve(elements.size());
    for (const JsonValue e : elements)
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
QString numberText(JsonValue v);

} // namespace lenient

/// Parses service JSON into a tree; none for text that is not JSON or nests
/// deeper than 256 levels (what JsonDocument::parse refuses). Never throws.
/// Decoding records straight from a JsonDocument is several times faster.
std::optional<Json> parseJson(const QByteArray &text);
inline std::optional<Json> parseJson(const QString &text)
{
    return parseJson(text.toUtf8());
}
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
