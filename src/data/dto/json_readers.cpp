#include "data/dto/json_readers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

const Json &nullJson()
{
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

// Deeper input is refused: writing it back (dump) recurses per level.
constexpr int kMaxDepth = 256;

bool nestsTooDeep(const QByteArray &text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<qint64> parseIntText(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

}  // namespace

namespace lenient {

QString numberText(const Json &v)
{
    if (v.is_number_integer())
        return v.is_number_unsigned() ? QString::number(v.get<quint64>()) : QString::number(v.get<qint64>());
    const double d = v.get<double>();
    if (!std::isfinite(d))
        return std::isnan(d) ? QStringLiteral("NaN") : (d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    // Shortest digits that read back as the same value, plain decimal.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

std::optional<qint64> _int(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::null:
        return std::nullopt;
    case Json::value_t::number_integer:
        return v.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto u = v.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case Json::value_t::number_float: {
        const double t = std::trunc(v.get<double>());
        // Out of range cannot be represented; treat as unreadable.
        if (!std::isfinite(t) || t < -9.2233720368547758e18 || t >= 9.2233720368547758e18)
            return std::nullopt;
        return qint64(t);
    }
    case Json::value_t::string:
        return parseIntText(QString::fromStdString(v.get_ref<const std::string &>()));
    default:
        return std::nullopt;
    }
}

qint64 _intOr(const Json &v, qint64 d)
{
    return _int(v).value_or(d);
}

std::optional<QString> _str(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::null:
        return std::nullopt;
    case Json::value_t::string:
        return QString::fromStdString(v.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return numberText(v);
    default:
        return jsonText(v);
    }
}

QString _strOr(const Json &v, const QString &d)
{
    auto s = _str(v);
    return s ? *s : d;
}

bool _bool(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::null:
        return false;
    case Json::value_t::boolean:
        return v.get<bool>();
    case Json::value_t::number_integer:
        return v.get<qint64>() != 0;
    case Json::value_t::number_unsigned:
        return v.get<quint64>() != 0;
    case Json::value_t::number_float:
        return v.get<double>() != 0.0;
    case Json::value_t::string: {
        const QString s = QString::fromStdString(v.get_ref<const std::string &>()).trimmed().toLower();
        if (s == u"true" || s == u"1" || s == u"yes" || s == u"on")
            return true;
        if (s.isEmpty() || s == u"false" || s == u"0" || s == u"no" || s == u"off")
            return false;
        // Only plain decimal numbers count; "nan" and "inf" are words here.
        if (s.contains(QLatin1Char('n')))
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    default:
        return false;
    }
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

QStringList _strList(const Json &v)
{
    QStringList out;
    const Json &arr = _list(v);
    out.reserve(qsizetype(arr.size()));
    for (const Json &e : arr)
        out.append(_strOr(e, QStringLiteral("null")));
    return out;
}

}  // namespace lenient

std::optional<Json> parseJson(const QByteArray &text)
{
    if (nestsTooDeep(text))
        return std::nullopt;
    Json v = Json::parse(text.cbegin(), text.cend(), nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded())
        return std::nullopt;
    return v;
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
            alt[space] = QLatin1Char('T');
            dt = QDateTime::fromString(alt, Qt::ISODateWithMs);
        }
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt.toLocalTime();
}
