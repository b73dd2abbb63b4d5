/*
 * Turns JSON values of whatever kind arrived into the types records want, giving none, a default
 * or an empty container where a value does not fit. The JsonValue readers branch on the value's
 * kind, and the text, list and truth readers build on one another through _str, _list and
 * fromUtf8. The Json overloads return references, so a miss resolves to one of the shared
 * constants below. Parsing goes through JsonDocument and is then copied into a tree; writing goes
 * through jsonBytes.
 */
#include "data/dto/json_readers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const Json &nullJson()
{
    // Static because callers keep a reference to it, or a JsonValue pointing at it, after the
    // return; a plain local would dangle.
    static const Json v;
    return v;
}

const Json &emptyObject()
{
    static const Json v = Json::object();
    return v;
}

const Json &emptyArray()
{
    static const Json v = Json::array();
    return v;
}

std::optional<qint64> parseIntText(const QString &text)
{
    bool ok = false;
    // The whole trimmed text must be a decimal integer: " 42 " gives 42, while "", "7.0" and
    // "0x10" give none. So the text "7.0" is unreadable to _int although the number 7.0 reads as
    // 7.
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

namespace lenient {

QString numberText(JsonValue v)
{
    switch (v.type()) {
    case JsonValue::Type::Integer:
        return QString::number(v.toInteger());
    case JsonValue::Type::Unsigned:
        return QString::number(v.toUnsigned());
    default:
        break;
    }
    const double d = v.toDouble();
    // to_chars would write words such as "inf" here, and the step below would then append ".0" to
    // them.
    if (!std::isfinite(d))
        return std::isnan(d) ? QStringLiteral("NaN") : (d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    // Shortest digits that read back as the same value, plain decimal.
    char buf[400];
    // Fixed notation of a double can run past 300 characters, hence the large buffer. The last two
    // bytes are held back for the ".0" added below.
    char *end = std::to_chars(buf, buf + sizeof buf - 2, d, std::chars_format::fixed).ptr;
    if (!std::memchr(buf, '.', size_t(end - buf))) {
        *end++ = '.';
        *end++ = '0';
    }
    return QString::fromLatin1(buf, end - buf);
}

std::optional<qint64> _int(JsonValue v)
{
    switch (v.type()) {
    case JsonValue::Type::Integer:
        return v.toInteger();
    case JsonValue::Type::Unsigned: {
        const auto u = v.toUnsigned();
        // A larger value would turn negative in the cast.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case JsonValue::Type::Float: {
        // -7.9 becomes -7. The upper test is >= because the bound is 2^63, one more than qint64
        // can hold, whereas the lower bound -2^63 still fits.
        const double t = std::trunc(v.toDouble());
        // Out of range cannot be represented; treat as unreadable.
        if (!std::isfinite(t) || t < -9.2233720368547758e18 || t >= 9.2233720368547758e18)
            return std::nullopt;
        return qint64(t);
    }
    case JsonValue::Type::String:
        return parseIntText(fromUtf8(v.text()));
    default:
        return std::nullopt;
    }
}

qint64 _intOr(JsonValue v, qint64 d)
{
    return _int(v).value_or(d);
}

std::optional<QString> _str(JsonValue v)
{
    switch (v.type()) {
    case JsonValue::Type::Null:
        return std::nullopt;
    case JsonValue::Type::String:
        return fromUtf8(v.text());
    case JsonValue::Type::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Type::Integer:
    case JsonValue::Type::Unsigned:
    case JsonValue::Type::Float:
        return numberText(v);
    default:
        // Arrays and objects become their compact JSON text, so [1, 2] gives "[1,2]".
        return jsonText(v.toJson());
    }
}

QString _strOr(JsonValue v, const QString &d)
{
    auto s = _str(v);
    return s ? std::move(*s) : d;
}

bool _bool(JsonValue v)
{
    switch (v.type()) {
    case JsonValue::Type::Boolean:
        return v.toBool();
    case JsonValue::Type::Integer:
        return v.toInteger() != 0;
    case JsonValue::Type::Unsigned:
        return v.toUnsigned() != 0;
    case JsonValue::Type::Float:
        return v.toDouble() != 0.0;
    case JsonValue::Type::String: {
        const QString s = fromUtf8(v.text()).trimmed().toLower();
        if (s == u"true" || s == u"1" || s == u"yes" || s == u"on")
            return true;
        if (s.isEmpty() || s == u"false" || s == u"0" || s == u"no" || s == u"off")
            return false;
        // Only plain decimal numbers count; "nan" and "inf" are words here.
        if (s.contains(QLatin1Char('n')))
            return false;
        // What remains must convert as a whole: "2" and "0.5" are true, "0.0" is false, and
        // "maybe" fails to convert and is false.
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    default:
        return false;
    }
}

JsonValue _map(JsonValue v)
{
    return v.isObject() ? v : JsonValue(emptyObject());
}

JsonValue _at(JsonValue map, std::string_view key)
{
    return map.member(key);
}

JsonValue _pick(JsonValue map, std::initializer_list<std::string_view> keys)
{
    for (const auto key : keys) {
        const JsonValue v = map.member(key);
        // A null moves on to the next key, but an empty text, 0 or false counts as found and ends
        // the search.
        if (!v.isNull())
            return v;
    }
    return {};
}

JsonValue _list(JsonValue v)
{
    return v.isArray() ? v : JsonValue(emptyArray());
}

const Json &_map(const Json &v)
{
    return v.is_object() ? v : emptyObject();
}

const Json &_at(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return nullJson();
    const auto it = map.find(key);
    return it == map.end() ? nullJson() : *it;
}

const Json &_pick(const Json &map, std::initializer_list<std::string_view> keys)
{
    for (const auto key : keys) {
        const Json &v = _at(map, key);
        if (!v.is_null())
            return v;
    }
    return nullJson();
}

const Json &_list(const Json &v)
{
    return v.is_array() ? v : emptyArray();
}

QStringList _strList(JsonValue v)
{
    QStringList out;
    const JsonElements elements = _list(v).elements();
    out.reserve(elements.size());
    // A null element becomes text instead of being dropped, so the result has as many entries as
    // the array.
    for (const JsonValue e : elements)
        out.append(_strOr(e, QStringLiteral("null")));
    return out;
}

} // namespace lenient

std::optional<Json> parseJson(const QByteArray &text)
{
    // One scanner for both forms, so they accept and refuse alike.
    const auto doc = JsonDocument::parse(text);
    if (!doc)
        return std::nullopt;
    // The tree owns its strings, so it outlives doc, which ends with this call.
    return doc->root().toJson();
}

QByteArray jsonBytes(const Json &v)
{
    const std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString jsonText(const Json &v)
{
    return QString::fromUtf8(jsonBytes(v));
}

Json toJsonValue(const QString &s)
{
    return s.toStdString();
}

Json toJsonValue(const std::optional<QString> &s)
{
    // None is written as null and an empty text as "", so _str tells the two apart when reading
    // them back.
    return s ? Json(s->toStdString()) : Json();
}

Json toJsonValue(const QStringList &list)
{
    Json arr = Json::array();
    for (const QString &s : list)
        arr.push_back(s.toStdString());
    return arr;
}

std::optional<QDateTime> parseTvDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        QString alt = t;
        const qsizetype space = alt.indexOf(QLatin1Char(' '));
        if (space >= 0) {
            // Only the first space is replaced: "2024-01-05 20:30:00" is retried as
            // "2024-01-05T20:30:00".
            alt[space] = QLatin1Char('T');
            dt = QDateTime::fromString(alt, Qt::ISODateWithMs);
        }
    }
    if (!dt.isValid())
        return std::nullopt;
    // A time with "Z" or an offset is converted to the local zone; one without is taken as local
    // already and keeps its clock time.
    return dt.toLocalTime();
}
