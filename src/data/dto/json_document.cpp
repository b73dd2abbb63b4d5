#include "data/dto/json_document.h"
#include "core/hex_digit.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Deeper input is refused: writing it back (dump) recurses per level.
constexpr int kMaxDepth = 256;

// What a byte inside a string asks of the scanner.
enum Char : quint8 { Plain, Quote, Backslash, Control, Lead2, LeadE0, Lead3, LeadED, LeadF0, Lead4, LeadF4, Invalid };

constexpr auto kStringChars = [] {
    std::array<quint8, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (c < 0x20)
            t[c] = Control;
        else if (c == '"')
            t[c] = Quote;
        else if (c == '\\')
            t[c] = Backslash;
        else if (c < 0x80)
            t[c] = Plain;
        else if (c >= 0xC2 && c <= 0xDF)
            t[c] = Lead2;
        else if (c == 0xE0)
            t[c] = LeadE0;
        else if (c == 0xED)
            t[c] = LeadED;
        else if (c >= 0xE1 && c <= 0xEF)
            t[c] = Lead3;
        else if (c == 0xF0)
            t[c] = LeadF0;
        else if (c >= 0xF1 && c <= 0xF3)
            t[c] = Lead4;
        else if (c == 0xF4)
            t[c] = LeadF4;
        else
            t[c] = Invalid;
    }
    return t;
}();

bool inRange(const char *p, unsigned lo, unsigned hi)
{
    const auto c = static_cast<unsigned char>(*p);
    return c >= lo && c <= hi;
}

// Counts brackets outside strings, without validating anything else.
bool nestsTooDeep(const char *p, const char *end)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (; p != end; ++p) {
        const char c = *p;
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

// strtod as nlohmann calls it, independent of the process locale (Qt sets
// the user's, where the decimal point may be a comma).
double strtodC(const char *begin, const char *end)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string text(begin, end);
    return strtod_l(text.c_str(), nullptr, c);
}

} // namespace

/// Recursive descent over the bytes, with the grammar and checks of
/// nlohmann's lexer so that both accept and refuse the same texts.
class JsonParser {
public:
    explicit JsonParser(JsonValue::Store &store) : m_store(store), m_p(store.source.constData()), m_end(m_p + store.source.size())
    { }

    bool parse()
    {
        if (m_p != m_end && static_cast<unsigned char>(*m_p) == 0xEF) {
            // A byte-order mark is skipped; a partial one is an error.
            if (m_end - m_p < 3 || !inRange(m_p + 1, 0xBB, 0xBB) || !inRange(m_p + 2, 0xBF, 0xBF))
                return false;
            m_p += 3;
        }
        m_store.nodes.reserve(size_t(m_end - m_p) / 16 + 4);
        skipSpace();
        if (!parseValue(0))
            return false;
        skipSpace();
        if (m_p == m_end)
            return true;
        // nlohmann ends the text at a NUL byte; what follows was never read,
        // but has always been held to the nesting limit all the same.
        return *m_p == '\0' && !nestsTooDeep(m_p, m_end);
    }

private:
    using Node = JsonValue::Node;
    using Type = JsonValue::Type;

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    quint32 addNode(Type type)
    {
        Node n;
        n.unsignedInteger = 0;
        n.size = 0;
        n.type = type;
        m_store.nodes.push_back(n);
        return quint32(m_store.nodes.size() - 1);
    }

    bool parseValue(int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"': {
            ++m_p;
            const char *text = nullptr;
            quint32 size = 0;
            if (!parseString(text, size))
                return false;
            Node &n = m_store.nodes[addNode(Type::String)];
            n.text = text;
            n.size = size;
            return true;
        }
        case 't':
            return literal("true", 4, Type::Boolean, true);
        case 'f':
            return literal("false", 5, Type::Boolean, false);
        case 'n':
            return literal("null", 4, Type::Null, false);
        default:
            return parseNumber();
        }
    }

    bool literal(const char *word, qsizetype size, Type type, bool value)
    {
        if (m_end - m_p < size || std::memcmp(m_p, word, size_t(size)) != 0)
            return false;
        m_p += size;
        m_store.nodes[addNode(type)].boolean = value;
        return true;
    }

    bool parseObject(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p; // {
        const quint32 self = addNode(Type::Object);
        const size_t mark = m_pendingMembers.size();
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        while (true) {
            if (m_p == m_end || *m_p != '"')
                return false;
            ++m_p;
            JsonValue::Member member{};
            if (!parseString(member.key, member.keySize))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                return false;
            ++m_p;
            skipSpace();
            member.value = quint32(m_store.nodes.size());
            if (!parseValue(depth))
                return false;
            m_pendingMembers.push_back(member);
            bool closed = false;
            if (!separatorOrClose('}', closed))
                return false;
            if (closed)
                break;
        }
        adopt(self, m_store.members, m_pendingMembers, mark);
        return true;
    }

    // After a member or an element: on a comma, skips it and the space after
    // it; on the closing bracket, steps over it and sets closed.
    bool separatorOrClose(char close, bool &closed)
    {
        skipSpace();
        if (m_p == m_end)
            return false;
        if (*m_p == ',') {
            ++m_p;
            skipSpace();
            return true;
        }
        if (*m_p != close)
            return false;
        ++m_p;
        closed = true;
        return true;
    }

    // A nested container's children were moved out already: this one's own
    // are the tail of the pending list from mark.
    template <typename T>
    void adopt(quint32 self, std::vector<T> &store, std::vector<T> &pending, size_t mark)
    {
        Node &n = m_store.nodes[self];
        n.first = quint32(store.size());
        n.size = quint32(pending.size() - mark);
        store.insert(store.end(), pending.begin() + qsizetype(mark), pending.end());
        pending.resize(mark);
    }

    bool parseArray(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p; // [
        const quint32 self = addNode(Type::Array);
        const size_t mark = m_pendingElements.size();
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        while (true) {
            m_pendingElements.push_back(quint32(m_store.nodes.size()));
            if (!parseValue(depth))
                return false;
            bool closed = false;
            if (!separatorOrClose(']', closed))
                return false;
            if (closed)
                break;
        }
        adopt(self, m_store.elements, m_pendingElements, mark);
        return true;
    }

    // After the opening quote. A string without escapes stays where it is in
    // the source; one with escapes is written unescaped to the side buffer.
    bool parseString(const char *&text, quint32 &size)
    {
        const char *start = m_p;
        char *out = nullptr; // set once an escape is met
        while (true) {
            skipPlain();
            if (m_p == m_end)
                return false;
            switch (kStringChars[static_cast<unsigned char>(*m_p)]) {
            case Quote:
                if (out) {
                    // The bytes since the last escape still have to be copied.
                    out = copyRun(out);
                    size = quint32(out - text);
                    m_unescapedEnd = out;
                } else {
                    text = start;
                    size = quint32(m_p - start);
                }
                ++m_p;
                return true;
            case Backslash:
                if (!out) {
                    text = out = unescapedBuffer();
                    std::memcpy(out, start, size_t(m_p - start));
                    out += m_p - start;
                } else {
                    out = copyRun(out);
                }
                if (!unescape(out))
                    return false;
                m_runStart = m_p;
                break;
            case Control:
            case Invalid:
                return false;
            case Lead2:
                // Cyrillic text is runs of these.
                do {
                    if (!continuation(1, 0x80, 0xBF))
                        return false;
                } while (m_p != m_end && kStringChars[static_cast<unsigned char>(*m_p)] == Lead2);
                break;
            case LeadE0:
                if (!continuation(2, 0xA0, 0xBF))
                    return false;
                break;
            case Lead3:
                if (!continuation(2, 0x80, 0xBF))
                    return false;
                break;
            case LeadED:
                if (!continuation(2, 0x80, 0x9F))
                    return false;
                break;
            case LeadF0:
                if (!continuation(3, 0x90, 0xBF))
                    return false;
                break;
            case Lead4:
                if (!continuation(3, 0x80, 0xBF))
                    return false;
                break;
            case LeadF4:
                if (!continuation(3, 0x80, 0x8F))
                    return false;
                break;
            default:
                return false;
            }
        }
    }

    // Moves m_p to the next byte that is not plain ASCII text.
    void skipPlain()
    {
#ifdef __SSE2__
        // Sixteen bytes at a time: stop at a quote, a backslash, a control
        // character or a byte of a multi-byte sequence.
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        while (m_end - m_p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p));
            // Signed compare: bytes >= 0x80 are negative, so below 0x20 too.
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
            const int mask = _mm_movemask_epi8(special);
            if (mask != 0) {
                m_p += __builtin_ctz(unsigned(mask));
                return;
            }
            m_p += 16;
        }
#endif
        while (m_p != m_end && kStringChars[static_cast<unsigned char>(*m_p)] == Plain)
            ++m_p;
    }

    // A lead byte at m_p followed by count continuation bytes, the first of
    // which in [lo, hi] and the rest in [0x80, 0xBF].
    bool continuation(int count, unsigned lo, unsigned hi)
    {
        if (m_end - m_p <= count || !inRange(m_p + 1, lo, hi))
            return false;
        for (int i = 2; i <= count; ++i) {
            if (!inRange(m_p + i, 0x80, 0xBF))
                return false;
        }
        m_p += count + 1;
        return true;
    }

    char *unescapedBuffer()
    {
        // Unescaped text is never longer than its source, so one buffer of
        // the source's size holds all of it and never moves.
        if (!m_store.unescaped) {
            m_store.unescaped = std::make_unique_for_overwrite<char[]>(size_t(m_store.source.size()));
            m_unescapedEnd = m_store.unescaped.get();
        }
        return m_unescapedEnd;
    }

    // Copies the plain bytes since the last escape.
    char *copyRun(char *out)
    {
        const size_t n = size_t(m_p - m_runStart);
        std::memcpy(out, m_runStart, n);
        return out + n;
    }

    // At a backslash; leaves m_p after the escape.
    bool unescape(char *&out)
    {
        ++m_p;
        if (m_p == m_end)
            return false;
        switch (*m_p++) {
        case '"':
            *out++ = '"';
            return true;
        case '\\':
            *out++ = '\\';
            return true;
        case '/':
            *out++ = '/';
            return true;
        case 'b':
            *out++ = '\b';
            return true;
        case 'f':
            *out++ = '\f';
            return true;
        case 'n':
            *out++ = '\n';
            return true;
        case 'r':
            *out++ = '\r';
            return true;
        case 't':
            *out++ = '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        int cp = codeUnit();
        if (cp < 0)
            return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            const int low = codeUnit();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        const auto u = unsigned(cp);
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
        return true;
    }

    // Four hex digits; -1 when they are not.
    int codeUnit()
    {
        if (m_end - m_p < 4)
            return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigitValue(m_p[i]);
            if (d < 0)
                return -1;
            v = v * 16 + d;
        }
        m_p += 4;
        return v;
    }

    static bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    bool parseNumber()
    {
        const char *start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        // A leading zero ends the integer part ("01" is 0 and then junk).
        if (*m_p == '0')
            ++m_p;
        else
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        bool isFloat = false;
        if (m_p != m_end && *m_p == '.') {
            isFloat = true;
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            isFloat = true;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        // Integers that do not fit become floating-point numbers.
        if (!isFloat) {
            if (negative) {
                qint64 v = 0;
                if (std::from_chars(start, m_p, v).ec == std::errc()) {
                    m_store.nodes[addNode(Type::Integer)].integer = v;
                    return true;
                }
            } else {
                quint64 v = 0;
                if (std::from_chars(start, m_p, v).ec == std::errc()) {
                    m_store.nodes[addNode(Type::Unsigned)].unsignedInteger = v;
                    return true;
                }
            }
        }
        double d = 0;
        if (std::from_chars(start, m_p, d).ec != std::errc())
            d = strtodC(start, m_p); // underflow to zero, or overflow
        if (!std::isfinite(d))
            return false;
        m_store.nodes[addNode(Type::Float)].number = d;
        return true;
    }

    JsonValue::Store &m_store;
    const char *m_p;
    const char *m_end;
    const char *m_runStart = nullptr;
    char *m_unescapedEnd = nullptr;
    // Members and elements of the containers still open; each container
    // moves its own into the store when it closes, so they end up adjacent.
    std::vector<JsonValue::Member> m_pendingMembers;
    std::vector<quint32> m_pendingElements;
};

std::optional<JsonDocument> JsonDocument::parse(const QByteArray &text)
{
    // Sizes and indices are 32 bits wide.
    if (quint64(text.size()) >= std::numeric_limits<quint32>::max())
        return std::nullopt;
    JsonDocument doc;
    doc.m_store->source = text;
    if (!JsonParser(*doc.m_store).parse())
        return std::nullopt;
    return doc;
}
