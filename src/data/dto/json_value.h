#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>
#include <vector>

/// Service JSON as a tree of values (what toJson writes and parseJson gives).
/// nlohmann keeps integers and floating-point numbers apart, so 7.0 reads
/// back as 7.0 rather than 7.
using Json = nlohmann::json;

class JsonDocument;
class JsonElements;

/// A read-only view of one JSON value: a node of a JsonDocument or an
/// nlohmann value. Cheap to copy; valid as long as what it views. Records
/// read through it, so they decode from either without a copy.
class JsonValue {
public:
    // The same kinds nlohmann distinguishes: "5" is Unsigned, "-5" Integer.
    enum class Type : quint8 { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    JsonValue() = default;
    /// Implicit, so every reader also takes a parsed nlohmann value.
    JsonValue(const Json &json) : m_json(&json) { }

    Type type() const { return m_node ? m_node->type : m_json ? typeOf(*m_json) : Type::Null; }
    bool isNull() const { return type() == Type::Null; }
    bool isObject() const { return type() == Type::Object; }
    bool isArray() const { return type() == Type::Array; }
    bool isString() const { return type() == Type::String; }

    bool toBool() const; ///< Boolean; false otherwise
    qint64 toInteger() const; ///< Integer; 0 otherwise
    quint64 toUnsigned() const; ///< Unsigned; 0 otherwise
    double toDouble() const; ///< any number; 0 otherwise
    std::string_view text() const; ///< String as UTF-8; empty otherwise

    /// Elements of an array or members of an object; 0 for anything else.
    qsizetype size() const;
    /// Element i of an array; null when out of range or not an array.
    JsonValue at(qsizetype i) const;
    /// The member key of an object (the last one when the key repeats, as a
    /// parsed nlohmann object keeps it); null when absent or not an object.
    JsonValue member(std::string_view key) const;
    /// The elements of an array, for range-for; none for anything else.
    JsonElements elements() const;

    /// A tree copy, as parseJson would have given it.
    Json toJson() const;

private:
    friend class JsonDocument;
    friend class JsonParser;

    // 16 bytes: the payload, then the size (bytes of a string, elements of
    // an array, members of an object) and the kind.
    struct Node {
        union {
            bool boolean;
            qint64 integer;
            quint64 unsignedInteger;
            double number;
            const char *text; // into the source or Store::unescaped
            quint32 first; // Array: index into elements; Object: into members
        };
        quint32 size;
        Type type;
    };
    struct Member {
        const char *key;
        quint32 keySize;
        quint32 value; // index into nodes
    };
    // Everything a document's views point into; it never moves once parsed.
    struct Store {
        QByteArray source; // strings without escapes point here
        std::unique_ptr<char[]> unescaped;
        std::vector<Node> nodes; // the root first
        std::vector<Member> members;
        std::vector<quint32> elements;
    };

    JsonValue(const Store *store, const Node *node) : m_store(store), m_node(node) { }
    static Type typeOf(const Json &json);

    // m_node set: a document node in m_store; otherwise m_json (or null).
    union {
        const Json *m_json = nullptr;
        const Store *m_store;
    };
    const Node *m_node = nullptr;
};

/// The elements of an array as a range of JsonValue.
class JsonElements {
public:
    class Iterator {
    public:
        Iterator(const JsonValue *array, qsizetype i) : m_array(array), m_i(i) { }
        JsonValue operator*() const { return m_array->at(m_i); }
        Iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return m_i != other.m_i; }

    private:
        const JsonValue *m_array;
        qsizetype m_i;
    };

    explicit JsonElements(JsonValue array) : m_array(array), m_size(array.isArray() ? array.size() : 0) { }
    Iterator begin() const { return Iterator(&m_array, 0); }
    Iterator end() const { return Iterator(&m_array, m_size); }
    qsizetype size() const { return m_size; }

private:
    JsonValue m_array;
    qsizetype m_size;
};

inline JsonElements JsonValue::elements() const
{
    return JsonElements(*this);
}
