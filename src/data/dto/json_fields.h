#pragma once

#include "data/dto/json_readers.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

/// A record's JSON fields, each named once in a table that both fromJson
/// and toJson walk, so reader and writer cannot drift apart:
///
///     constexpr auto kItemFields = std::tuple{field("id", &Item::id), field({"name", "Name"}, &Item::name)};
///     VYX_JSON_RECORD(Item, kItemFields)
///
/// or, where reading needs more than the table, fromJson calls readFields
/// itself and VYX_JSON_WRITER(Item, kItemFields) gives toJson.
///
/// The member's type picks the lenient reader and the writer. A text or
/// number that is missing or unreadable keeps the member's default ("?" for
/// an episode, 30 for a timeout); every other kind is always assigned.
namespace jsonfields {

enum class Mode : quint8 {
    ReadWrite,
    ReadOnly, ///< kept locally, never written
    WriteOnly, ///< written; the record fills it itself when reading
    OmitNone, ///< the key is left out while the optional member holds nothing
    EveryKey, ///< written under each of its keys
};

template <typename M>
inline constexpr bool isOptional = false;
template <typename M>
inline constexpr bool isOptional<std::optional<M>> = true;

template <typename T, typename M>
struct Field {
    using Owner = T;
    static constexpr std::size_t kMaxKeys = 3;

    // Read in this order, the first present non-null one winning (as _pick).
    std::array<std::string_view, kMaxKeys> keys{};
    std::size_t keyCount = 0;
    std::string_view writeKey;
    M T::*member = nullptr;
    Mode mode = Mode::ReadWrite;

    constexpr Field readOnly() const { return withMode(Mode::ReadOnly); }
    constexpr Field writeOnly() const { return withMode(Mode::WriteOnly); }
    constexpr Field omitNone() const requires isOptional<M> { return withMode(Mode::OmitNone); }
    constexpr Field everyKey() const { return withMode(Mode::EveryKey); }
    /// Written under key rather than under the first key read.
    constexpr Field writtenAs(std::string_view key) const
    {
        Field f = *this;
        f.writeKey = key;
        return f;
    }

private:
    constexpr Field withMode(Mode m) const
    {
        Field f = *this;
        f.mode = m;
        return f;
    }
};

template <typename T, typename M>
constexpr Field<T, M> field(std::initializer_list<std::string_view> keys, M T::*member)
{
    Field<T, M> f;
    // In a constexpr table this stops the build.
    if (keys.size() == 0 || keys.size() > Field<T, M>::kMaxKeys)
        throw std::invalid_argument("a field takes one to three keys");
    for (const std::string_view key : keys)
        f.keys[f.keyCount++] = key;
    f.writeKey = f.keys[0];
    f.member = member;
    return f;
}

template <typename T, typename M>
constexpr Field<T, M> field(std::string_view key, M T::*member)
{
    return field({key}, member);
}

/// What fromJson and toJson need of a nested record.
template <typename R>
concept Record =
    std::same_as<decltype(R::fromJson(JsonValue())), R> && std::same_as<decltype(std::declval<const R &>().toJson()), Json>;

namespace detail {

inline void read(JsonValue v, QString &out)
{
    if (auto s = lenient::_str(v))
        out = std::move(*s);
}
inline void read(JsonValue v, std::optional<QString> &out)
{
    out = lenient::_str(v);
}
inline void read(JsonValue v, qint64 &out)
{
    if (const auto i = lenient::_int(v))
        out = *i;
}
inline void read(JsonValue v, std::optional<qint64> &out)
{
    out = lenient::_int(v);
}
inline void read(JsonValue v, bool &out)
{
    out = lenient::_bool(v);
}
inline void read(JsonValue v, QStringList &out)
{
    out = lenient::_strList(v);
}
template <Record R>
void read(JsonValue v, R &out)
{
    out = R::fromJson(lenient::_map(v));
}
template <Record R>
void read(JsonValue v, std::optional<R> &out)
{
    // Null is none; anything else, even a non-object, is a (default) record.
    if (v.isNull())
        out.reset();
    else
        out = R::fromJson(lenient::_map(v));
}
template <Record R>
void read(JsonValue v, QList<R> &out)
{
    out = lenient::readList<R>(v);
}

inline Json write(const QString &s)
{
    return toJsonValue(s);
}
inline Json write(const std::optional<QString> &s)
{
    return toJsonValue(s);
}
inline Json write(qint64 i)
{
    return i;
}
inline Json write(const std::optional<qint64> &i)
{
    return i ? Json(*i) : Json();
}
inline Json write(bool b)
{
    return b;
}
inline Json write(const QStringList &list)
{
    return toJsonValue(list);
}
template <Record R>
Json write(const R &r)
{
    return r.toJson();
}
template <Record R>
Json write(const std::optional<R> &r)
{
    return r ? r->toJson() : Json();
}
template <Record R>
Json write(const QList<R> &list)
{
    return lenient::writeList(list);
}

template <typename T, typename M>
void readField(JsonValue map, const Field<T, M> &f, T &record)
{
    if (f.mode == Mode::WriteOnly)
        return;
    JsonValue v;
    for (std::size_t i = 0; i < f.keyCount && v.isNull(); ++i)
        v = map.member(f.keys[i]);
    read(v, record.*f.member);
}

template <typename T, typename M>
void writeField(Json &j, const Field<T, M> &f, const T &record)
{
    const M &value = record.*f.member;
    if constexpr (isOptional<M>) {
        if (f.mode == Mode::OmitNone && !value)
            return;
    }
    switch (f.mode) {
    case Mode::ReadOnly:
        return;
    case Mode::EveryKey:
        for (std::size_t i = 0; i < f.keyCount; ++i)
            j[std::string(f.keys[i])] = write(value);
        return;
    default:
        j[std::string(f.writeKey)] = write(value);
        return;
    }
}

} // namespace detail

/// A record of the table's type, starting from its defaults.
template <typename... F>
auto readFields(JsonValue map, const std::tuple<F...> &table)
{
    using T = typename std::tuple_element_t<0, std::tuple<F...>>::Owner;
    T record;
    std::apply([&](const auto &...f) { (detail::readField(map, f, record), ...); }, table);
    return record;
}

template <typename T, typename... F>
Json writeFields(const T &record, const std::tuple<F...> &table)
{
    Json j = Json::object();
    std::apply([&](const auto &...f) { (detail::writeField(j, f, record), ...); }, table);
    return j;
}

} // namespace jsonfields

/// The writer of a record that its table describes.
#define VYX_JSON_WRITER(Type, table)                                                                                             \
    Json Type::toJson() const                                                                                                    \
    {                                                                                                                            \
        return jsonfields::writeFields(*this, table);                                                                            \
    }

/// The reader and the writer of a record that is its table alone.
#define VYX_JSON_RECORD(Type, table)                                                                                             \
    Type Type::fromJson(JsonValue map)                                                                                           \
    {                                                                                                                            \
        return jsonfields::readFields(map, table);                                                                               \
    }                                                                                                                            \
    VYX_JSON_WRITER(Type, table)
