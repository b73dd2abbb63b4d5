/*
 * Reads a value the same way whether it is a node in a parsed document's flat store or an nlohmann
 * value. Each accessor checks the kind first and then takes the payload from m_node when that is
 * set, otherwise from m_json. Arrays and objects in the store are runs of indexes or members that
 * lead back into nodes, so at and member return new views onto the same store. toJson follows
 * those runs recursively to build an independent tree.
 */
#include "data/dto/json_value.h"

#include <cstring>

JsonValue::Type JsonValue::typeOf(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::boolean:
        return Type::Boolean;
    case Json::value_t::number_integer:
        return Type::Integer;
    case Json::value_t::number_unsigned:
        return Type::Unsigned;
    case Json::value_t::number_float:
        return Type::Float;
    case Json::value_t::string:
        return Type::String;
    case Json::value_t::array:
        return Type::Array;
    case Json::value_t::object:
        return Type::Object;
    default: // null, discarded, binary: nothing a reader can use
        return Type::Null;
    }
}

bool JsonValue::toBool() const
{
    // The kind test guards both forms: only the matching member of the node's union may be read,
    // and get would throw on another kind. It also stops a default view, whose m_json is null,
    // before the dereference.
    if (type() != Type::Boolean)
        return false;
    return m_node ? m_node->boolean : m_json->get<bool>();
}

qint64 JsonValue::toInteger() const
{
    if (type() != Type::Integer)
        return 0;
    return m_node ? m_node->integer : m_json->get<qint64>();
}

quint64 JsonValue::toUnsigned() const
{
    if (type() != Type::Unsigned)
        return 0;
    return m_node ? m_node->unsignedInteger : m_json->get<quint64>();
}

double JsonValue::toDouble() const
{
    switch (type()) {
    case Type::Integer:
        // Beyond 2^53 a double cannot hold every integer: 9007199254740993 comes back as
        // 9007199254740992.
        return double(toInteger());
    case Type::Unsigned:
        return double(toUnsigned());
    case Type::Float:
        return m_node ? m_node->number : m_json->get<double>();
    default:
        return 0;
    }
}

std::string_view JsonValue::text() const
{
    if (type() != Type::String)
        return {};
    // Use the size, not a terminating zero: a string without escapes lies in the middle of the
    // source text.
    if (m_node)
        return {m_node->text, m_node->size};
    return m_json->get_ref<const std::string &>();
}

qsizetype JsonValue::size() const
{
    const Type t = type();
    if (t != Type::Array && t != Type::Object)
        return 0;
    return m_node ? qsizetype(m_node->size) : qsizetype(m_json->size());
}

JsonValue JsonValue::at(qsizetype i) const
{
    if (type() != Type::Array || i < 0 || i >= size())
        return {};
    // Two steps: with first = 4 and i = 2, elements[6] holds the index of the wanted node in
    // nodes.
    if (m_node)
        return JsonValue(m_store, &m_store->nodes[m_store->elements[m_node->first + quint32(i)]]);
    return JsonValue((*m_json)[size_t(i)]);
}

JsonValue JsonValue::member(std::string_view key) const
{
    if (type() != Type::Object)
        return {};
    if (!m_node) {
        const auto it = m_json->find(key);
        return it == m_json->end() ? JsonValue() : JsonValue(*it);
    }
    // From the end: a repeated key keeps its last value.
    const Member *members = m_store->members.data() + m_node->first;
    // An empty key is handled apart because front() below needs at least one character.
    if (key.empty()) {
        for (quint32 i = m_node->size; i-- > 0;) {
            if (members[i].keySize == 0)
                return JsonValue(m_store, &m_store->nodes[members[i].value]);
        }
        return {};
    }
    // Size and first byte rule out nearly every other key without a call.
    const char first = key.front();
    // The index is unsigned, so it is tested before it is decremented; an object without members
    // skips the loop.
    for (quint32 i = m_node->size; i-- > 0;) {
        const Member &m = members[i];
        if (m.keySize == key.size() && m.key[0] == first && std::memcmp(m.key, key.data(), key.size()) == 0)
            return JsonValue(m_store, &m_store->nodes[m.value]);
    }
    return {};
}

Json JsonValue::toJson() const
{
    if (!m_node)
        return m_json ? *m_json : Json();
    switch (m_node->type) {
    case Type::Null:
        return Json();
    case Type::Boolean:
        return Json(m_node->boolean);
    case Type::Integer:
        return Json(m_node->integer);
    case Type::Unsigned:
        return Json(m_node->unsignedInteger);
    case Type::Float:
        return Json(m_node->number);
    case Type::String:
        return Json(std::string(m_node->text, m_node->size));
    case Type::Array: {
        Json out = Json::array();
        // Json itself has no reserve, so the underlying array is reached directly.
        out.get_ref<Json::array_t &>().reserve(m_node->size);
        for (const JsonValue e : elements())
            out.push_back(e.toJson());
        return out;
    }
    case Type::Object: {
        // In order through operator[], so the last of repeated keys wins.
        Json out = Json::object();
        const Member *members = m_store->members.data() + m_node->first;
        for (quint32 i = 0; i < m_node->size; ++i) {
            const Member &m = members[i];
            out[std::string(m.key, m.keySize)] = JsonValue(m_store, &m_store->nodes[m.value]).toJson();
        }
        return out;
    }
    }
    return Json();
}
