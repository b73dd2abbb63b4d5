#pragma once

#include "data/dto/json_value.h"

#include <optional>

/// A parsed JSON text held compactly: all values in one vector, strings as
/// views into the text itself (unescaped ones in one side buffer). Decoding
/// records from it costs a fraction of building a tree of maps and strings.
///
/// It accepts exactly the texts nlohmann accepts, with the same values
/// (integers, unsigned integers and floating-point numbers kept apart; the
/// last of repeated keys wins), and refuses nesting deeper than 256 levels.
class JsonDocument {
public:
    /// None for text that is not JSON or nests too deep. Never throws.
    /// The text is shared, not copied.
    static std::optional<JsonDocument> parse(const QByteArray &text);

    JsonDocument(JsonDocument &&) noexcept = default;
    JsonDocument &operator=(JsonDocument &&) noexcept = default;

    /// The top-level value; valid while the document lives (also when the
    /// document is moved).
    JsonValue root() const { return JsonValue(m_store.get(), m_store->nodes.data()); }

private:
    JsonDocument() : m_store(std::make_unique<JsonValue::Store>()) { }
    std::unique_ptr<JsonValue::Store> m_store;
};
