// Any bytes through the service readers: the film, configuration and TV
// channel records must decode (or refuse) without crashing, and what they
// write must decode again to the same record. The compact document must
// accept exactly what nlohmann's own parser accepts, hold the same values,
// and give every record exactly as the tree gives it.
#include "data/dto/models.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// nlohmann's parser with nesting beyond 256 levels refused by a bracket
// count over the whole text: the reference for what may be accepted.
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
            if (++depth > 256)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<Json> referenceParse(const QByteArray &text)
{
    if (nestsTooDeep(text))
        return std::nullopt;
    Json v = Json::parse(text.cbegin(), text.cend(), nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded())
        return std::nullopt;
    return v;
}

// Equal down to the kind of number and the bits of a double.
bool sameTree(const Json &a, const Json &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Json::value_t::array:
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if ((a.is_object() && i.key() != j.key()) || !sameTree(*i, *j))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

template <typename T>
std::optional<T> decode(JsonValue v, bool &refused)
{
    try {
        return T::fromJson(lenient::_map(v));
    } catch (const JsonDecodeError &) {
        // the one refusal a film record has: "playerUrls" text that is not JSON
        refused = true;
        return std::nullopt;
    }
}

template <typename T>
void readsAlike(JsonValue document, const Json &tree)
{
    bool documentRefused = false;
    bool treeRefused = false;
    const auto a = decode<T>(document, documentRefused);
    const auto b = decode<T>(tree, treeRefused);
    if (documentRefused != treeRefused || a != b)
        std::abort();
}

template <typename T>
void roundTrip(const Json &v)
{
    const T first = T::fromJson(lenient::_map(v));
    const auto again = parseJson(jsonBytes(first.toJson()));
    if (!again)
        std::abort();
    const T second = T::fromJson(*again);
    if (!(second.toJson() == first.toJson()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto reference = referenceParse(bytes);
    const auto document = JsonDocument::parse(bytes);
    const auto v = parseJson(bytes);
    if (document.has_value() != reference.has_value() || v.has_value() != reference.has_value())
        std::abort();
    if (!v)
        return 0;
    if (!sameTree(document->root().toJson(), *reference) || !sameTree(*v, *reference))
        std::abort();

    const JsonValue root = document->root();
    readsAlike<MovieDto>(root, *v);
    readsAlike<MoviesPage>(root, *v);
    readsAlike<CollectionItems>(root, *v);
    readsAlike<CastFullDto>(root, *v);
    readsAlike<PlayerInfo>(root, *v);
    readsAlike<TvChannel>(root, *v);
    readsAlike<TorrentUrl>(root, *v);
    if (lenient::_str(root) != lenient::_str(*v) || lenient::_int(root) != lenient::_int(*v)
        || lenient::_bool(root) != lenient::_bool(*v) || lenient::_strList(root) != lenient::_strList(*v))
        std::abort();

    try {
        roundTrip<MovieDto>(*v);
    } catch (const JsonDecodeError &) { }
    roundTrip<PlayerInfo>(*v);
    roundTrip<TvChannel>(*v);
    (void)PlayerInfo::fromJson(lenient::_map(*v)).videoBlockedDomains(true);
    return 0;
}
