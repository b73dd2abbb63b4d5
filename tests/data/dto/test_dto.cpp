/*
 * Checks that JSON records decode, encode and fall back to defaults as the application expects,
 * with each text case fed through a tree parser, a compact document parser or both. The helpers in
 * the unnamed namespace turn text or fixture files into those two forms and compare trees and key
 * lists. Qt Test runs each slot ending in _data before the slot of the same base name and calls
 * the latter once per row, with QFETCH picking the columns by name. Slots share no state, so their
 * order does not matter.
 */
#include "await_task.h"
#include "parse_json.h"
#include "data/dto/models.h"
#include "data/prefs/preferences.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <limits>
#include <set>

using namespace lenient;

namespace {

JsonDocument document(const QByteArray &text)
{
    // A parse failure ends the whole test program through qFatal instead of failing one row, so
    // texts that are meant to be refused must go to JsonDocument::parse directly.
    auto d = JsonDocument::parse(text);
    if (!d)
        qFatal("bad JSON in test: %s", text.constData());
    // The dereferenced optional is an lvalue, so without std::move the return would ask for a copy
    // instead of handing over the parsed document.
    return std::move(*d);
}

QByteArray fixtureBytes(const char *name)
{
    // The directory macro has to expand to a string literal, because it is joined with the path by
    // literal concatenation inside QStringLiteral.
    QFile f(QStringLiteral(VYX_TEST_DATA_DIR "/dto/fixtures/") + QLatin1String(name));
    // Opened without the Text flag, so line endings are not translated and comparisons on exact
    // bytes stay meaningful.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

Json fixture(const char *name)
{
    return parse(fixtureBytes(name));
}

// Equal down to the kind of number and the bits of a double (== would take
// 5 and 5u, or 0.0 and -0.0, for the same).
bool sameTree(const Json &a, const Json &b)
{
    // The kind is compared first because the library's own equality converts between number kinds.
    // After this check, both sides can be read with the same accessor.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        // Comparing the bytes tells -0.0 from 0.0, which differ in the sign bit only.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Json::value_t::array:
    case Json::value_t::object: {
        // Equal sizes are a precondition of the loop below: it tests only i against the end, so a
        // shorter b would let j run past its last element.
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            // The key is read for objects only, since asking an array iterator for its key throws.
            // Walking both objects in step works because their keys are kept sorted, so equal
            // objects list their members in the same order.
            if ((a.is_object() && i.key() != j.key()) || !sameTree(*i, *j))
                return false;
        }
        return true;
    }
    default:
        // Null, booleans, text and both integer kinds end up here, where equality is exact because
        // the kinds already match.
        return a == b;
    }
}

// A record decoded from the compact document and from the tree.
template <typename T>
bool readsAlike(const QByteArray &text)
{
    // Both temporaries live until the end of the full expression, so the root obtained from the
    // document stays valid while the record is decoded. Splitting this into statements would
    // require a named document.
    return T::fromJson(_map(document(text).root())) == T::fromJson(_map(parse(text)));
}

std::set<std::string> keysOf(const Json &j)
{
    // Expects an object, as key() throws on array elements. A null value has no elements and gives
    // an empty set.
    std::set<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.insert(it.key());
    return keys;
}

QStringList sortedKeys(const Json &j)
{
    // The set yields keys in byte order, which for plain ASCII names is also the order
    // QStringList::sort gives, so the result can be compared directly with split().
    QStringList out;
    for (const auto &k : keysOf(j))
        out << QString::fromStdString(k);
    return out;
}

QStringList split(const char *keys)
{
    // Expected keys can be written in any readable order, since they are sorted here. A failing
    // QCOMPARE on the lists then reports the first index that differs.
    QStringList l = QString::fromLatin1(keys).split(QLatin1Char(','), Qt::SkipEmptyParts);
    l.sort();
    return l;
}

} // namespace

// Lets std::optional travel through QTest::addColumn and QFETCH, so a row can say that no value is
// expected. The macro specialises a template of Qt's and must therefore stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestDto : public QObject {
    Q_OBJECT

private slots:
    // --- lenient readers -------------------------------------------------

    void strReader_data()
    {
        // Text is kept as it is, and other values are rendered as compact JSON. Floats keep a
        // fraction part and are spelled without an exponent in these rows: 7.0 stays "7.0", 1e2
        // becomes "100.0" and 2.5e-3 becomes "0.0025".
        QTest::addColumn<QByteArray>("value"); // JSON of the value
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addRow("null") << QByteArray("null") << std::optional<QString>();
        QTest::addRow("text") << QByteArray("\"abc\"") << std::optional<QString>(u"abc"_qs);
        QTest::addRow("integer") << QByteArray("2020") << std::optional<QString>(u"2020"_qs);
        QTest::addRow("negative integer") << QByteArray("-15") << std::optional<QString>(u"-15"_qs);
        QTest::addRow("fraction") << QByteArray("7.5") << std::optional<QString>(u"7.5"_qs);
        QTest::addRow("whole float") << QByteArray("7.0") << std::optional<QString>(u"7.0"_qs);
        QTest::addRow("exponent") << QByteArray("1e2") << std::optional<QString>(u"100.0"_qs);
        QTest::addRow("shortest form") << QByteArray("0.1") << std::optional<QString>(u"0.1"_qs);
        QTest::addRow("small exponent") << QByteArray("2.5e-3") << std::optional<QString>(u"0.0025"_qs);
        QTest::addRow("huge integer") << QByteArray("18446744073709551615") << std::optional<QString>(u"18446744073709551615"_qs);
        QTest::addRow("true") << QByteArray("true") << std::optional<QString>(u"true"_qs);
        QTest::addRow("false") << QByteArray("false") << std::optional<QString>(u"false"_qs);
        QTest::addRow("array") << QByteArray("[1, \"a\"]") << std::optional<QString>(u"[1,\"a\"]"_qs);
        // The second "a" replaces the first, so 2 is gone. The object is written again from its
        // parsed form, which also turns 3.50 into 3.5 and puts "a" before "b".
        QTest::addRow("object, last repeated key wins, keys sorted")
            << QByteArray("{\"b\":1,\"a\":2,\"a\":[3.50]}") << std::optional<QString>(u"{\"a\":[3.5],\"b\":1}"_qs);
        QTest::addRow("escaped text") << QByteArray("\"\\u0410\\\"\\ud83d\\ude00\"") << std::optional<QString>(u"А\"😀"_qs);
        // Without a fraction or exponent this is an integer, which has no negative zero. The next
        // row is a double and keeps its sign.
        QTest::addRow("integer minus zero") << QByteArray("-0") << std::optional<QString>(u"0"_qs);
        QTest::addRow("float minus zero") << QByteArray("-0.0") << std::optional<QString>(u"-0.0"_qs);
        QTest::addRow("underflow") << QByteArray("1e-400") << std::optional<QString>(u"0.0"_qs);
        // One below the lowest 64-bit signed integer, so the number falls back to a double. The
        // nearest double is -2^63, which is why the last digit changes from 9 to 8 and ".0"
        // appears.
        QTest::addRow("below the integers") << QByteArray("-9223372036854775809")
                                            << std::optional<QString>(u"-9223372036854775808.0"_qs);
        // 2^64 is one more than the unsigned range holds, so it is read as a double. The "huge
        // integer" row, 2^64 - 1, still fits and stays an integer.
        QTest::addRow("beyond the unsigned")
            << QByteArray("18446744073709551616") << std::optional<QString>(u"18446744073709551616.0"_qs);
    }

    void strReader()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<QString>, expected);
        const Json v = parse(value);
        QCOMPARE(_str(v), expected);
        // The fallback replaces null alone: false, 0 or an array have a text of their own and must
        // not turn into "dflt".
        QCOMPARE(_strOr(v, u"dflt"_qs), expected.value_or(u"dflt"_qs));
        // The document is kept in a variable because both checks below read from its storage
        // through root().
        const JsonDocument doc = document(value);
        QCOMPARE(_str(doc.root()), expected);
        QCOMPARE(_strOr(doc.root(), u"dflt"_qs), expected.value_or(u"dflt"_qs));
    }

    void intReader_data()
    {
        // Numbers are cut towards zero, so 7.9 gives 7 and -7.9 gives -7. Text must hold a whole
        // number, blanks around it allowed: " 12 " gives 12 but "12.5" gives nothing. Booleans are
        // not taken as 0 or 1.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::addRow("null") << QByteArray("null") << std::optional<qint64>();
        QTest::addRow("integer") << QByteArray("42") << std::optional<qint64>(42);
        QTest::addRow("7.9 truncates") << QByteArray("7.9") << std::optional<qint64>(7);
        QTest::addRow("-7.9 truncates") << QByteArray("-7.9") << std::optional<qint64>(-7);
        QTest::addRow("text 12") << QByteArray("\"12\"") << std::optional<qint64>(12);
        QTest::addRow("text 12.5") << QByteArray("\"12.5\"") << std::optional<qint64>();
        QTest::addRow("text abc") << QByteArray("\"abc\"") << std::optional<qint64>();
        QTest::addRow("true") << QByteArray("true") << std::optional<qint64>();
        QTest::addRow("object") << QByteArray("{}") << std::optional<qint64>();
        QTest::addRow("float beyond range") << QByteArray("1e300") << std::optional<qint64>();
        // 2^64 - 1 is beyond the signed range and must give no value. A plain cast would wrap it
        // to -1.
        QTest::addRow("unsigned beyond range") << QByteArray("18446744073709551615") << std::optional<qint64>();
        // The text is read as the double -2^63, which is exactly the lowest qint64. The range
        // check therefore has to include its lower end.
        QTest::addRow("lowest as float") << QByteArray("-9223372036854775809")
                                         << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::addRow("text with blanks") << QByteArray("\" 12 \"") << std::optional<qint64>(12);
    }

    void intReader()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, expected);
        const Json v = parse(value);
        QCOMPARE(_int(v), expected);
        // Without a second argument the fallback is 0. The next check passes 30 to show that a
        // given fallback is used instead.
        QCOMPARE(_intOr(v), expected.value_or(0));
        QCOMPARE(_intOr(v, 30), expected.value_or(30));
        const JsonDocument doc = document(value);
        QCOMPARE(_int(doc.root()), expected);
        QCOMPARE(_intOr(doc.root(), 30), expected.value_or(30));
    }

    void boolReader_data()
    {
        // Words are matched without regard to case or surrounding blanks. Text holding a finite
        // number counts as true when the number is not zero, so "-1", "2.5" and "1e3" are true.
        // "NaN" and "-Infinity" are false, and so is an array even when it has elements.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::addRow("Yes") << QByteArray("\"Yes\"") << true;
        QTest::addRow("ON with spaces") << QByteArray("\" ON \"") << true;
        QTest::addRow("text 2.5") << QByteArray("\"2.5\"") << true;
        QTest::addRow("text -1") << QByteArray("\"-1\"") << true;
        QTest::addRow("number 2") << QByteArray("2") << true;
        QTest::addRow("number 0.5") << QByteArray("0.5") << true;
        QTest::addRow("true") << QByteArray("true") << true;
        QTest::addRow("off") << QByteArray("\"off\"") << false;
        QTest::addRow("abc") << QByteArray("\"abc\"") << false;
        QTest::addRow("text 0.0") << QByteArray("\"0.0\"") << false;
        QTest::addRow("empty text") << QByteArray("\"\"") << false;
        QTest::addRow("number 0") << QByteArray("0") << false;
        QTest::addRow("number 0.0") << QByteArray("0.0") << false;
        QTest::addRow("null") << QByteArray("null") << false;
        QTest::addRow("array") << QByteArray("[1]") << false;
        QTest::addRow("nan text") << QByteArray("\"NaN\"") << false;
        QTest::addRow("infinity text") << QByteArray("\"-Infinity\"") << false;
        QTest::addRow("exponent text") << QByteArray("\"1e3\"") << true;
    }

    void boolReader()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        QCOMPARE(_bool(parse(value)), expected);
        QCOMPARE(_bool(document(value).root()), expected);
    }

    void mapPickAndLists()
    {
        const Json m = parse("{\"a\": null, \"b\": 0, \"c\": \"x\", \"l\": [1, null, \"t\", 2.0]}");
        QVERIFY(_pick(m, {"a", "b", "c"}) == Json(0)); // 0 is a value, only null is skipped
        // When no listed key has a value, the result is a null value, so callers can pass it
        // straight on to the readers.
        QVERIFY(_pick(m, {"a", "zz"}).is_null());
        // A value that is not an object is replaced by an empty object, which lets decoders look
        // up keys without checking the type first.
        QVERIFY(_map(parse("[1]")).is_object() && _map(parse("[1]")).empty());
        // An object is handed back by reference, not copied, so the result is valid only as long
        // as the argument is.
        QVERIFY(&_map(m) == &m);
        // Inside a list, null becomes the text "null", unlike _str on a lone null, which gives no
        // value. The positions of the other elements are thus preserved.
        QCOMPARE(_strList(_at(m, "l")), (QStringList{u"1"_qs, u"null"_qs, u"t"_qs, u"2.0"_qs}));
        // A lone text is not wrapped into a list of one element.
        QVERIFY(_strList(_at(m, "c")).isEmpty());
        QVERIFY(_at(parse("[]"), "a").is_null());

        // The same on the compact document.
        const JsonDocument doc = document("{\"a\": null, \"b\": 0, \"c\": \"x\", \"l\": [1, null, \"t\", 2.0]}");
        const JsonValue d = doc.root();
        // The type is checked because it proves that "b" was picked: 0 is stored as an unsigned
        // number, whereas falling through to "c" would give text.
        QCOMPARE(_pick(d, {"a", "b", "c"}).type(), JsonValue::Type::Unsigned);
        QVERIFY(_pick(d, {"a", "zz"}).isNull());
        QVERIFY(_map(document("[1]").root()).isObject());
        QCOMPARE(_map(document("[1]").root()).size(), 0);
        QCOMPARE(_strList(_at(d, "l")), (QStringList{u"1"_qs, u"null"_qs, u"t"_qs, u"2.0"_qs}));
        QVERIFY(_strList(_at(d, "c")).isEmpty());
        // Looking up a key in an array gives null, the same as the tree version does.
        QVERIFY(_at(_at(d, "l"), "a").isNull());
        QVERIFY(_at(d, "").isNull());
        QCOMPARE(_intOr(_at(document("{\"\":5}").root(), "")), 5);
    }

    void documentViewsOutliveMoves()
    {
        auto doc = JsonDocument::parse("{\"k\": [\"v\\n\"]}");
        QVERIFY(doc);
        // The order matters here: the view is taken first, then its document is moved and the
        // source destroyed. The later reads work only if views refer to storage that keeps its
        // address when the owning document moves.
        const JsonValue list = _at(doc->root(), "k");
        auto moved = std::move(doc);
        doc.reset();
        QCOMPARE(_str(list.at(0)), u"v\n"_qs);
        // An index past the end gives a null value, so readers need no bounds check. The list has
        // one element, hence index 1 is the first one outside.
        QVERIFY(list.at(1).isNull());
    }

    void parseJsonRefusesBadInput_data()
    {
        // The rows cover nesting depth, blanks and NUL, escapes, UTF-8, number syntax and
        // structure. Several have an accepted neighbour in documentReadsLikeNlohmann_data, and the
        // two tables together fix where the boundary lies.
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("not JSON") << QByteArray("{oops");
        QTest::addRow("empty") << QByteArray("");
        QTest::addRow("trailing junk") << QByteArray("{} x");
        // Overflow is refused, while underflow is accepted and read as zero, as the row "1e-400"
        // of strReader_data shows.
        QTest::addRow("number overflow") << QByteArray("1e400");
        // Depth has to be limited while reading: a parser that calls itself for each bracket could
        // exhaust the stack on this input before noticing that nothing is closed.
        QTest::addRow("deep nesting") << QByteArray(100000, '[');
        QTest::addRow("deep closed nesting") << (QByteArray(5000, '[') + QByteArray(5000, ']'));
        // The limit is 256 levels for arrays and for objects. These texts are well formed and are
        // refused for their depth alone, as the same shapes with 256 levels are accepted.
        QTest::addRow("257 arrays") << (QByteArray(257, '[') + QByteArray(257, ']'));
        QTest::addRow("257 objects") << (QByteArray("{\"a\":").repeated(257) + "1" + QByteArray(257, '}'));
        // Brackets behind the NUL still count towards the depth, so 300 of them are refused
        // although the value ended earlier. When a quote comes before them they count as text and
        // the input passes. The explicit length is needed because the constructor would otherwise
        // stop at the NUL.
        QTest::addRow("deep after NUL") << (QByteArray("0\0", 2) + QByteArray(300, '['));
        QTest::addRow("only blanks") << QByteArray(" \t\r\n");
        // JSON knows four blanks: space, tab, line feed and carriage return. Checking with isspace
        // would wrongly let the form feed through.
        QTest::addRow("form feed is no blank") << QByteArray("[1]\f");
        QTest::addRow("partial byte-order mark") << QByteArray("\xEF\xBB{}");
        QTest::addRow("byte-order mark after blank") << QByteArray(" \xEF\xBB\xBF{}");
        QTest::addRow("only NUL") << QByteArray("\0", 1);
        // A NUL ends the text, so the array is still open at that point and the closing bracket
        // behind it does not help.
        QTest::addRow("NUL before the value ends") << QByteArray("[1,\0]", 5);
        QTest::addRow("NUL in text") << QByteArray("\"a\0b\"", 5);
        QTest::addRow("raw control character") << QByteArray("\"\x01\"");
        QTest::addRow("raw tab") << QByteArray("\"\t\"");
        // A code unit from the surrogate range is valid only as a pair, high half first. The next
        // two rows leave out the high half and follow it with an ordinary character.
        QTest::addRow("lone high surrogate") << QByteArray("\"\\ud83d\"");
        QTest::addRow("lone low surrogate") << QByteArray("\"\\ude00\"");
        QTest::addRow("high surrogate then letter") << QByteArray("\"\\ud83d\\u0041\"");
        QTest::addRow("short code unit") << QByteArray("\"\\u123\"");
        QTest::addRow("bad hex digit") << QByteArray("\"\\u12g4\"");
        QTest::addRow("unknown escape") << QByteArray("\"\\x\"");
        // C0 80 would spell U+0000 in two bytes. UTF-8 demands the shortest form, so this and the
        // longer spellings below are refused.
        QTest::addRow("overlong two bytes") << QByteArray("\"\xC0\x80\"");
        QTest::addRow("overlong three bytes") << QByteArray("\"\xE0\x80\x80\"");
        QTest::addRow("overlong four bytes") << QByteArray("\"\xF0\x8F\xBF\xBF\"");
        // ED A0 80 would be U+D800, the first surrogate. ED 9F BF, just below it, is accepted in
        // the other table.
        QTest::addRow("encoded surrogate") << QByteArray("\"\xED\xA0\x80\"");
        // F4 90 80 80 would be U+110000, one past the last code point.
        QTest::addRow("beyond U+10FFFF") << QByteArray("\"\xF4\x90\x80\x80\"");
        QTest::addRow("lead byte F5") << QByteArray("\"\xF5\x80\x80\x80\"");
        QTest::addRow("lone continuation byte") << QByteArray("\"\x80\"");
        // The first two bytes form a complete letter. The second D0 then promises a continuation
        // byte, but the closing quote follows.
        QTest::addRow("cut sequence") << QByteArray("\"\xD0\xB0\xD0\"");
        QTest::addRow("unterminated text") << QByteArray("\"abc");
        QTest::addRow("leading zero") << QByteArray("01");
        QTest::addRow("no fraction digits") << QByteArray("1.");
        QTest::addRow("no integer digits") << QByteArray(".5");
        QTest::addRow("no exponent digits") << QByteArray("1e+");
        QTest::addRow("lone minus") << QByteArray("-");
        QTest::addRow("plus sign") << QByteArray("+1");
        // The largest double is 1.7976931348623157e308, which the other table accepts. This number
        // lies more than half a step above it and rounds to infinity.
        QTest::addRow("just beyond the doubles") << QByteArray("1.7976931348623159e308");
        QTest::addRow("negative overflow") << QByteArray("[-1e400]");
        QTest::addRow("cut literal") << QByteArray("tru");
        QTest::addRow("literal case") << QByteArray("trUE");
        QTest::addRow("number then literal") << QByteArray("[1true]");
        QTest::addRow("trailing comma in array") << QByteArray("[1,]");
        QTest::addRow("trailing comma in object") << QByteArray("{\"a\":1,}");
        QTest::addRow("missing colon") << QByteArray("{\"a\" 1}");
        QTest::addRow("number as key") << QByteArray("{1:2}");
    }

    void parseJsonRefusesBadInput()
    {
        QFETCH(QByteArray, text);
        // Both entry points have to refuse the same inputs, as callers may use either one.
        QVERIFY(!parseJson(text));
        QVERIFY(!JsonDocument::parse(text));
    }

    // Whatever is accepted reads exactly as nlohmann's own parser reads it.
    void documentReadsLikeNlohmann_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
        // The 16 bytes are nine of JSON, the NUL, and six of junk. What follows the NUL is not
        // parsed, so the junk does no harm.
        QTest::addRow("NUL ends the text") << QByteArray("{\"a\":[1]}\0junk[[", 16);
        // The quote behind the NUL makes the 300 brackets count as text, so the depth limit does
        // not apply to them.
        QTest::addRow("NUL, then an open text") << (QByteArray("0\0\"", 3) + QByteArray(300, '['));
        QTest::addRow("blanks") << QByteArray(" \t\r\n[ 1 , 2 ]\n ");
        QTest::addRow("scalar") << QByteArray("  7  ");
        QTest::addRow("escapes") << QByteArray("\"\\/\\b\\f\\n\\r\\t\\\"\\\\\\u0000\\u00e9\\uD83D\\uDE00x\"");
        QTest::addRow("escapes among text") << QByteArray("[\"a\\\"\xD0\x91\\u0410b\\\\\", \"\", \"\\\"\"]");
        // These are the first or last code points of each encoded length: U+007F, U+0080, U+07FF,
        // U+0800, U+D7FF just before the surrogates, U+FFFF, U+10000 and U+10FFFF.
        QTest::addRow("UTF-8 limits") << QByteArray("[\"\x7F\", \"\xC2\x80\", \"\xDF\xBF\", \"\xE0\xA0\x80\", \"\xED\x9F\xBF\", "
                                                    "\"\xEF\xBF\xBF\", \"\xF0\x90\x80\x80\", \"\xF4\x8F\xBF\xBF\"]");
        QTest::addRow("long Cyrillic text") << (QByteArray("\"") + QByteArray("Тёмный лес, 2020 — драма; ").repeated(20) + "\"");
        // The values sit on both sides of the limits where a number changes its kind, for example
        // 2^64 - 1 as an integer and 2^64 as a double. 4.9e-324 is the smallest double above zero,
        // and 2.4703282292062327e-324 is just under half of it, so it rounds to zero.
        QTest::addRow("numbers kept apart") << QByteArray(
            "[0, -0, -0.0, 1E+2, 1e-2, 9223372036854775807, 9223372036854775808, -9223372036854775808, "
            "-9223372036854775809, 18446744073709551615, 18446744073709551616, 1e-400, -1e-400, 4.9e-324, "
            "2.4703282292062327e-324, 1.7976931348623157e308, 0.1, 123456789012345678901234567890]");
        // The last value of a repeated key replaces the earlier one completely: "b" ends as [2]
        // with nothing left of the object, and "a" ends as 1.
        QTest::addRow("repeated keys") << QByteArray("{\"b\":{\"x\":1},\"b\":[2],\"a\":null,\"a\":1,\"\":true}");
        QTest::addRow("256 arrays") << (QByteArray(256, '[') + QByteArray(256, ']'));
        QTest::addRow("256 objects") << (QByteArray("{\"a\":").repeated(256) + "1" + QByteArray(256, '}'));
        QTest::addRow("full film") << fixtureBytes("movie_full.json");
    }

    void documentReadsLikeNlohmann()
    {
        QFETCH(QByteArray, text);
        // The iterators pass the full length, so bytes behind a NUL reach the reference parser
        // too. With exceptions off, a failure comes back as a discarded value.
        const Json expected = Json::parse(text.cbegin(), text.cend(), nullptr, /*allow_exceptions=*/false);
        // Guards the table itself: a row the reference parser refuses would leave nothing
        // meaningful to compare with.
        QVERIFY(!expected.is_discarded());
        const auto doc = JsonDocument::parse(text);
        QVERIFY(doc);
        // Uses sameTree rather than ==, which would not notice a changed number kind or a lost
        // minus on zero.
        QVERIFY(sameTree(doc->root().toJson(), expected));
        const auto tree = parseJson(text);
        QVERIFY(tree);
        QVERIFY(sameTree(*tree, expected));
    }

    void parseTvDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: none
        // Without a time spec QDateTime means local time, so texts that carry no offset are
        // expected to be read as local.
        const QDateTime local(QDate(2026, 12, 14), QTime(9, 30));
        const QDateTime utc(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
        QTest::addRow("T separator") << u"2026-12-14T09:30:00"_qs << local;
        QTest::addRow("space separator") << u"2026-12-14 09:30:00"_qs << local;
        QTest::addRow("surrounding blanks") << u"  2026-12-14 09:30:00 "_qs << local;
        QTest::addRow("Z") << u"2026-12-14T09:30:00Z"_qs << utc.toLocalTime();
        // 12:30 at three hours ahead is 09:30 UTC, the same instant as in the row above.
        // Converting the expected value with toLocalTime() keeps the test independent of the
        // machine's time zone.
        QTest::addRow("space and offset") << u"2026-12-14 12:30:00+03:00"_qs << utc.toLocalTime();
        QTest::addRow("blank") << u"   "_qs << QDateTime();
        QTest::addRow("garbage") << u"tomorrow"_qs << QDateTime();
    }

    void parseTvDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // The leading :: is needed because the test slot has the same name and would be found
        // first.
        const auto got = ::parseTvDate(text);
        QCOMPARE(got.has_value(), expected.isValid());
        if (got) {
            QCOMPARE(*got, expected);
            // Equality of QDateTime compares instants, so a result left in UTC would pass the
            // check above. This one makes sure it was converted.
            QCOMPARE(got->timeSpec(), Qt::LocalTime);
        }
    }

    void normalizeHttpUrl_data()
    {
        // Blanks at both ends are removed, and a second slash is added after "http:/" or "https:/"
        // in lower case. Other schemes and upper-case spellings are left as they are.
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("https single slash") << u" https:/a.b/c "_qs << u"https://a.b/c"_qs;
        QTest::addRow("http single slash") << u"http:/a.b/c"_qs << u"http://a.b/c"_qs;
        QTest::addRow("already fine") << u"  https://a.b/c\t"_qs << u"https://a.b/c"_qs;
        QTest::addRow("other scheme") << u" ftp:/a.b "_qs << u"ftp:/a.b"_qs;
        QTest::addRow("upper case scheme") << u"HTTPS:/a.b"_qs << u"HTTPS:/a.b"_qs;
        QTest::addRow("empty") << u"  "_qs << QString();
    }

    void normalizeHttpUrl()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(::normalizeHttpUrl(in), out);
    }

    // --- film records --------------------------------------------------

    void movieFromFullRecord()
    {
        const MovieDto m = MovieDto::fromJson(fixture("movie_full.json"));
        QCOMPARE(m.id, u"4521"_qs);
        QCOMPARE(m.year, u"2020"_qs);
        QCOMPARE(m.season, u"2"_qs);
        QCOMPARE(m.rating, u"7.0"_qs);
        QCOMPARE(m.ratingVyx, u"7.5"_qs);
        QCOMPARE(m.ratingImdb, u"100.0"_qs);
        QCOMPARE(m.ratingTmdb, std::nullopt);
        QCOMPARE(m.collapseQuality, u"1080p"_qs);
        QCOMPARE(m.collapseId, u"42"_qs);
        QCOMPARE(m.premiereRussia, u"2020-03-01"_qs);
        // A failed QCOMPARE leaves the slot, so checking the size first keeps the indexing below
        // within bounds.
        QCOMPARE(m.actors.size(), 3);
        QCOMPARE(m.actors[0], (CastBaseDto{7, u"Иван"_qs, u"a.jpg"_qs}));
        QCOMPARE(m.actors[1], CastBaseDto{}); // a non-object element becomes an empty entry
        QCOMPARE(m.actors[2].id, 8);
        QCOMPARE(m.actorsDubbing.size(), 1);
        QVERIFY(m.directors.isEmpty());
        // value(0) returns a default record when the list is empty, so a wrong decode fails the
        // comparison instead of reading outside the list.
        QCOMPARE(m.operator_.value(0).name, u"O"_qs);
        QCOMPARE(m.sequels.value(0).id, 77);
        QCOMPARE(m.sequels.value(0).overlRating, u"6.5"_qs);
        QVERIFY(m.canceled); // "canceled" null, "series_canceled" "1"
        QVERIFY(!m.finished); // "finished" "no" wins over "series_finished"
        QVERIFY(!m.lgbt);
        QVERIFY(m.adver);
        QCOMPARE(m.seasons.size(), 2);
        QCOMPARE(m.seasons[0].series.value(0).episode, u"1"_qs);
        QCOMPARE(m.seasons[0].series.value(1).episode, u"?"_qs);
        QCOMPARE(m.seasons[1].season, u"?"_qs);
        QCOMPARE(m.watchedTimestamp, 1700000000000LL);
        // Must come before the lines that dereference playerUrls, since reading through an empty
        // optional is undefined.
        QVERIFY(m.playerUrls);
        QCOMPARE(m.playerUrls->voices, (QStringList{u"Оригинал"_qs, u"5"_qs}));
        QCOMPARE(m.playerUrls->seasons.value(0).episodes.value(0).episode, u"2"_qs);
        QCOMPARE(m.playerUrls->trailers.size(), 1);
        QCOMPARE(m.playerUrls->trailers.first().name, u"T"_qs);
        QCOMPARE(m.torrentUrls.size(), 2);
        QCOMPARE(m.torrentUrls[0].link, u"magnet:?xt=urn:btih:ABCDEF&dn=x"_qs);
        QCOMPARE(m.torrentUrls[0].name, u"A"_qs);
        QCOMPARE(m.torrentUrls[0].size, u"1.5"_qs);
        QCOMPARE(m.torrentUrls[1].link, u"???"_qs);
    }

    void recordsReadAlikeFromDocumentAndTree()
    {
        QVERIFY(readsAlike<MovieDto>(fixtureBytes("movie_full.json")));
        QVERIFY(readsAlike<PlayerInfo>(fixtureBytes("player_info.json")));
        QVERIFY(readsAlike<TvChannel>(fixtureBytes("tv_channel.json")));
        // The fixture is spliced in as the first of three items, followed by a number and an empty
        // object, so both readers must also agree on elements that are no film records.
        QVERIFY(readsAlike<MoviesPage>("{\"next_page\":2.0,\"items\":[" + fixtureBytes("movie_full.json") + ",7,{}]}"));
        QVERIFY(readsAlike<CollectionItems>("{\"items\":[{\"id\":1},{\"playerUrls\":\"{bad\"},{\"id\":3}]}"));
    }

    // The database keeps these bytes in its JSON columns.
    void movieWritesTheSameBytes()
    {
        const QByteArray written = fixtureBytes("movie_full_written.json");
        // Comparing bytes rather than trees also fixes key order, number spelling and escaping, so
        // a change in any of them shows up here.
        QCOMPARE(jsonBytes(MovieDto::fromJson(fixture("movie_full.json")).toJson()), written);
        QCOMPARE(jsonBytes(MovieDto::fromJson(document(fixtureBytes("movie_full.json")).root()).toJson()), written);
    }

    void movieDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("empty object") << QByteArray("{}");
        QTest::addRow("not an object") << QByteArray("[1,2]");
        // Besides nulls this row has text where a list belongs. Wrong types fall back to the
        // default just as null does and raise no error.
        QTest::addRow("nulls") << QByteArray(
            "{\"id\":null,\"title\":null,\"seasons\":null,\"actors\":\"x\",\"playerUrls\":null}");
    }

    void movieDefaults()
    {
        QFETCH(QByteArray, json);
        const MovieDto m = MovieDto::fromJson(parse(json));
        QCOMPARE(m, MovieDto{});
        QCOMPARE(m.id, u""_qs);
        QCOMPARE(m.title, u""_qs);
        QVERIFY(m.seasons.isEmpty());
        QVERIFY(!m.playerUrls);
    }

    void movieRoundTripsThroughToJson()
    {
        const MovieDto m = MovieDto::fromJson(fixture("movie_full.json"));
        const Json written = m.toJson();
        QCOMPARE(sortedKeys(written),
                 split("id,title,title_en,year,genres,country,season,series,poster,age,duration,overl_rating,"
                       "vyx_rating,kp_rating,imdb_rating,tmdb_rating,collapse_quality,collapse_id,vyx_votes,"
                       "kinopoisk_votes,imdb_votes,tmdb_votes,description,premiere_russia,premiere_world,actors,"
                       "actors_dubl,directors,scenario,producer,operator,composer,sequels,canceled,series_canceled,"
                       "finished,series_finished,next_episode,lgbt,adver,seasons"));
        // 7.0 is written as the text it was read as, not as a number 7.
        QVERIFY(written["overl_rating"] == Json("7.0"));
        // Goes through real bytes and a fresh parse, so faults in writing or escaping would
        // surface here as well as faults in the field mapping.
        const MovieDto back = MovieDto::fromJson(parse(jsonBytes(written)));
        MovieDto expected = m;
        // toJson leaves out the watched timestamp, the player URLs and the torrent list, as the
        // key list above shows. They are reset in the expected record because they cannot come
        // back.
        expected.watchedTimestamp = 0;
        expected.playerUrls.reset();
        expected.torrentUrls.clear();
        QCOMPARE(back, expected);
    }

    void playerUrlsAsTextOrObject()
    {
        const Json inner =
            parse("{\"iframe_url\":\"u\",\"voices\":[\"a\",1],\"seasons\":[{\"episodes\":[{\"voiceActing\":[\"v\"]}]}]}");
        Json asObject = Json::object();
        asObject["playerUrls"] = inner;
        Json asText = Json::object();
        // dump() turns the object into text, so here playerUrls is a string that itself contains
        // JSON. Both forms must decode to equal records.
        asText["playerUrls"] = inner.dump();
        const MovieDto a = MovieDto::fromJson(asObject);
        QVERIFY(a.playerUrls);
        QCOMPARE(a, MovieDto::fromJson(asText));
        QCOMPARE(a.playerUrls->seasons.value(0).season, u"?"_qs);
        QCOMPARE(a.playerUrls->seasons.value(0).episodes.value(0).voices, QStringList{u"v"_qs});

        Json notJson = Json::object();
        notJson["playerUrls"] = "{broken";
        // fromJson reports broken embedded JSON by throwing, while tryFromJson returns an empty
        // result for the same input. Callers choose between them by how they want to handle a bad
        // record.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, MovieDto::fromJson(notJson));
        QVERIFY(!MovieDto::tryFromJson(notJson));
        // A text holding a non-object decodes to an empty record.
        Json scalar = Json::object();
        scalar["playerUrls"] = "5";
        QCOMPARE(MovieDto::fromJson(scalar).playerUrls, MoviePlayerUrls{});
    }

    void playerUrlsStringCodec_data()
    {
        // Text that does not parse gives no record and, unlike the nested case in
        // MovieDto::fromJson, no exception. Valid JSON of the wrong shape, such as [], still gives
        // a record.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("present");
        QTest::addRow("none") << std::optional<QString>() << false;
        QTest::addRow("empty") << std::optional<QString>(u""_qs) << false;
        QTest::addRow("not JSON") << std::optional<QString>(u"{x"_qs) << false;
        QTest::addRow("array") << std::optional<QString>(u"[]"_qs) << true;
        QTest::addRow("object") << std::optional<QString>(u"{\"iframe_url\":\"u\"}"_qs) << true;
    }

    void playerUrlsStringCodec()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, present);
        const auto urls = MoviePlayerUrls::fromJsonString(text);
        QCOMPARE(urls.has_value(), present);
        if (urls)
            QCOMPARE(MoviePlayerUrls::fromJsonString(urls->toJsonString()), urls);
    }

    void copyWithReplacesOnlyGivenFields()
    {
        const MovieDto m = MovieDto::fromJson(fixture("movie_full.json"));
        // An argument with no fields set must change nothing, which also shows that unset fields
        // are not taken as defaults.
        const MovieDto same = m.copyWith({});
        QCOMPARE(same, m);
        // An empty list counts as a given value and clears the torrents, as opposed to leaving the
        // field out. Designated initialisers have to follow the order in which the members are
        // declared.
        const MovieDto changed = m.copyWith({.ratingVyx = u"8.1"_qs, .votesVyx = u"121"_qs, .torrentUrls = QList<TorrentUrl>{}});
        QCOMPARE(changed.ratingVyx, u"8.1"_qs);
        QCOMPARE(changed.votesVyx, u"121"_qs);
        QVERIFY(changed.torrentUrls.isEmpty());
        QCOMPARE(changed.playerUrls, m.playerUrls);
        QCOMPARE(changed.title, m.title);
        QCOMPARE(changed.watchedTimestamp, m.watchedTimestamp);
    }

    void sequelMapsToMovie()
    {
        const SequelDto s =
            SequelDto::fromJson(parse("{\"id\":\"77\",\"title\":\"T\",\"genres\":\"g\",\"overl_rating\":6,\"poster\":\"p\"}"));
        // Fields not set here stay at their defaults, so the comparison also proves that the
        // mapping fills in nothing else. The rating arrives as the number 6 and becomes the text
        // "6".
        MovieDto expected;
        expected.id = u"77"_qs;
        expected.title = u"T"_qs;
        expected.genres = u"g"_qs;
        expected.poster = u"p"_qs;
        expected.rating = u"6"_qs;
        QCOMPARE(s.mapToMovieDto(), expected);
    }

    void torrentLinks_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<QString>>("hash");
        QTest::addRow("capitalised Link") << QByteArray("{\"Link\":\"magnet:?xt=urn:btih:ABCDEF&dn=a\"}")
                                          << u"magnet:?xt=urn:btih:ABCDEF&dn=a"_qs << std::optional<QString>(u"abcdef"_qs);
        QTest::addRow("lower-case wins") << QByteArray("{\"link\":\"btih:12ab\",\"Link\":\"btih:ff\"}") << u"btih:12ab"_qs
                                         << std::optional<QString>(u"12ab"_qs);
        QTest::addRow("null falls back") << QByteArray("{\"link\":null,\"Link\":\"x btih:Zq\"}") << u"x btih:Zq"_qs
                                         << std::optional<QString>();
        QTest::addRow("case-sensitive marker")
            << QByteArray("{\"link\":\"BTIH:abc\"}") << u"BTIH:abc"_qs << std::optional<QString>();
        QTest::addRow("no link") << QByteArray("{\"name\":\"n\"}") << u"???"_qs << std::optional<QString>();
    }

    void torrentLinks()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, link);
        QFETCH(std::optional<QString>, hash);
        const TorrentUrl t = TorrentUrl::fromJson(parse(json));
        QCOMPARE(t.link, link);
        QCOMPARE(TorrentUrl::hashFromMagnetLink(t.link), hash);
        QCOMPARE(sortedKeys(t.toJson()), split("link,name,format,video,audio,size,parser"));
    }

    void moviesPage()
    {
        const MoviesPage p =
            MoviesPage::fromJson(parse("{\"next_page\":\"/p/2\",\"items\":[{\"id\":1},\"x\",{\"title\":\"b\"}]}"));
        QCOMPARE(p.nextPage, u"/p/2"_qs);
        // The text element is kept as a default film, so the page has as many items as the JSON
        // array and the positions match.
        QCOMPARE(p.items.size(), 3);
        QCOMPARE(p.items[0].id, u"1"_qs);
        QCOMPARE(p.items[1], MovieDto{});
        QVERIFY(MoviesPage::fromJson(parse("{\"items\":{\"a\":1}}")).items.isEmpty());
        QCOMPARE(sortedKeys(p.toJson()), split("next_page,items"));
        // One undecodable film makes the whole page throw. CollectionItems differs here and skips
        // such a film.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, MoviesPage::fromJson(parse("{\"items\":[{\"playerUrls\":\"{bad\"}]}")));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError,
                                 MoviesPage::fromJson(document("{\"items\":[{\"playerUrls\":\"{bad\"}]}").root()));
    }

    void listCodecs()
    {
        const MovieDto m = MovieDto::fromJson(fixture("movie_full.json"));
        QCOMPARE(decodeCastList(encodeCastList(m.actors)), m.actors);
        QCOMPARE(decodeSequelList(encodeSequelList(m.sequels)), m.sequels);
        QCOMPARE(decodeSeasonList(encodeSeasonList(m.seasons)), m.seasons);
        QCOMPARE(encodeCastList({}), u"[]"_qs);
        // Absent text, broken JSON and a value that is not an array each decode to an empty list,
        // without an exception.
        for (const std::optional<QString> &bad : {std::optional<QString>(), std::optional<QString>(u""_qs),
                                                  std::optional<QString>(u"[{"_qs), std::optional<QString>(u"{}"_qs)}) {
            QVERIFY(decodeCastList(bad).isEmpty());
            QVERIFY(decodeSequelList(bad).isEmpty());
            QVERIFY(decodeSeasonList(bad).isEmpty());
        }
    }

    void categories_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("apiValue");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<QString>("text");
        QTest::addRow("ALL") << 0 << u"Главная"_qs << u"all"_qs << false << u"Category.ALL"_qs;
        QTest::addRow("MOVIES") << 1 << u"Фильмы"_qs << u"movies"_qs << false << u"Category.MOVIES"_qs;
        QTest::addRow("SERIES") << 2 << u"Сериалы"_qs << u"series"_qs << false << u"Category.SERIES"_qs;
        QTest::addRow("TOONS") << 3 << u"Мультфильмы"_qs << u"toons"_qs << false << u"Category.TOONS"_qs;
        QTest::addRow("ANIME") << 4 << u"Аниме"_qs << u"anime"_qs << false << u"Category.ANIME"_qs;
        QTest::addRow("DOCUMENTARY") << 5 << u"Документальные"_qs << u"documentary"_qs << false << u"Category.DOCUMENTARY"_qs;
        QTest::addRow("TV_SHOW") << 6 << u"ТВ-Шоу"_qs << u"show"_qs << false << u"Category.TV_SHOW"_qs;
        QTest::addRow("ADULT") << 7 << u"Для взрослых"_qs << u"adult"_qs << true << u"Category.ADULT"_qs;
    }

    void categories()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, apiValue);
        QFETCH(bool, adult);
        QFETCH(QString, text);
        // The index fixes the order of kAllCategories, so reordering that array fails here even if
        // names and titles still agree.
        const Category c = kAllCategories[size_t(index)];
        QCOMPARE(categoryTitle(c), title);
        QCOMPARE(categoryApiValue(c), apiValue);
        QCOMPARE(categoryIsAdult(c), adult);
        QCOMPARE(categoryToString(c), text);
        // The lookup takes the prefixed form that categoryToString produces, such as
        // "Category.ALL", so the two functions undo each other.
        QCOMPARE(categoryFromName(text), c);
    }

    // --- configuration and account records -------------------------------

    void playerInfoFromFixture()
    {
        const PlayerInfo p = PlayerInfo::fromJson(fixture("player_info.json"));
        QCOMPARE(p.timeout, 30);
        QCOMPARE(p.watchLink, u"https://127.0.0.3/video.watch.php"_qs);
        QCOMPARE(p.adverDomain, u"https://127.0.0.9/ad"_qs);
        QCOMPARE(p.domainCcdn, u""_qs); // "" stays as it is
        QCOMPARE(p.tvAlert, std::nullopt);
        QCOMPARE(p.proLink, u"http://127.0.0.1/pro?ref=app"_qs);
        QCOMPARE(p.servers.size(), 3);
        QCOMPARE(p.servers[1].id, 29);
        QCOMPARE(p.servers[1].name, u"???"_qs);
        QCOMPARE(p.servers[2].id, 35);
        // The flag extends the common entries: false gives a.test and b.test, and true gives the
        // same two in the same order with c.test appended.
        QCOMPARE(p.videoBlockedDomains(false), (QStringList{u"a.test"_qs, u"b.test"_qs}));
        QCOMPARE(p.videoBlockedDomains(true), (QStringList{u"a.test"_qs, u"b.test"_qs, u"c.test"_qs}));
        QCOMPARE(p.videoBlockedUrls(false), QStringList{u"https://127.0.0.1/x"_qs});
        QCOMPARE(p.videoBlockedUrls(true), (QStringList{u"https://127.0.0.1/x"_qs, u"https://127.0.0.1/p"_qs}));
        // The fixture's link already has a query, so the user id is joined with "&". When no link
        // is set, the next check expects no value rather than a partial URL.
        QCOMPARE(p.createPremiumLink(17), u"http://127.0.0.1/pro?ref=app&user_id=17"_qs);
        QCOMPARE(PlayerInfo{}.createPremiumLink(17), std::nullopt);
        QCOMPARE(PlayerInfo::fromJson(parse(jsonBytes(p.toJson()))), p);
        // A single object in place of the servers array is not taken as a one-element list.
        QCOMPARE(PlayerInfo::fromJson(parse("{\"servers\":{\"_id\":1}, \"timeout\":\"12\"}")).servers.size(), 0);
        QCOMPARE(PlayerInfo::fromJson(parse("{\"timeout\":\"12\"}")).timeout, 12);
    }

    void queryParams_data()
    {
        // The separator is "&" as soon as the URL contains a question mark anywhere, even behind
        // "#", and "?" otherwise. In the value, a space becomes "+", letters outside ASCII are
        // written as percent-encoded UTF-8 bytes, and ~ . _ - stay as they are.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("no query") << u"https://h/p"_qs << u"a b"_qs << u"https://h/p?k=a+b"_qs;
        QTest::addRow("has query") << u"https://h/p?x=1"_qs << u"v"_qs << u"https://h/p?x=1&k=v"_qs;
        QTest::addRow("question mark anywhere") << u"https://h/p#?"_qs << u"v"_qs << u"https://h/p#?&k=v"_qs;
        QTest::addRow("reserved and unicode") << u"u"_qs << u"Дуб+&=~._-!"_qs << u"u?k=%D0%94%D1%83%D0%B1%2B%26%3D~._-%21"_qs;
    }

    void queryParams()
    {
        QFETCH(QString, url);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(PlayerInfo::appendQueryParam(url, u"k"_qs, value), expected);
    }

    void downloadLinks_data()
    {
        QTest::addColumn<std::optional<QString>>("downloadLink");
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("voice");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        QTest::addRow("prefix, no voice") << std::optional<QString>(u"https://dl/?u="_qs) << u"https://p/a b?x=1"_qs << none
                                          << u"https://dl/?u=https%3A%2F%2Fp%2Fa+b%3Fx%3D1"_qs;
        // The voice is encoded twice: once when it is added to the video URL as oneSound, and
        // again when that URL is appended to the prefix. The first letter becomes %D0%94 and then
        // %25D0%2594, and the space becomes "+" and then %2B.
        QTest::addRow("prefix with voice") << std::optional<QString>(u"https://dl/?u="_qs) << u"https://p/v"_qs
                                           << std::optional<QString>(u"Дубляж (2)"_qs)
                                           << u"https://dl/?u=https%3A%2F%2Fp%2Fv%3FoneSound%3D%25D0%2594%25D1%2583"
                                              "%25D0%25B1%25D0%25BB%25D1%258F%25D0%25B6%2B%25282%2529"_qs;
        // The prefix has its single slash repaired. The characters !*'()~ remain unescaped in this
        // step, whereas appendQueryParam turns "!" into %21.
        QTest::addRow("java-safe characters")
            << std::optional<QString>(u"https:/dl/"_qs) << u"a!*'()~b"_qs << none << u"https://dl/a!*'()~b"_qs;
        QTest::addRow("no prefix") << none << u" https:/p/v "_qs << std::optional<QString>(u""_qs) << u"https://p/v"_qs;
        QTest::addRow("no prefix, voice") << none << u"https://p/v"_qs << std::optional<QString>(u"A"_qs)
                                          << u"https://p/v?oneSound=A"_qs;
    }

    void downloadLinks()
    {
        QFETCH(std::optional<QString>, downloadLink);
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, voice);
        QFETCH(QString, expected);
        PlayerInfo p;
        p.downloadLink = downloadLink;
        QCOMPARE(p.createDownloadLink(url, voice), expected);
    }

    void preferredTvServer_data()
    {
        // A saved id wins if it is in the list. Otherwise 35 is tried, then 29, then the first
        // server. So {5, 29, 35} with 7 saved gives 35, {5, 29} gives 29, and {1, 2} gives 1.
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::addRow("no saved choice") << QList<qint64>{5, 29, 35} << qint64(-1) << qint64(35);
        QTest::addRow("saved choice") << QList<qint64>{5, 29, 35} << qint64(5) << qint64(5);
        QTest::addRow("saved choice gone") << QList<qint64>{5, 29, 35} << qint64(7) << qint64(35);
        QTest::addRow("29 without 35") << QList<qint64>{5, 29} << qint64(-1) << qint64(29);
        QTest::addRow("neither") << QList<qint64>{1, 2} << qint64(-1) << qint64(1);
        QTest::addRow("single server") << QList<qint64>{8} << qint64(35) << qint64(8);
        QTest::addRow("no servers") << QList<qint64>{} << qint64(35) << qint64(-1);
    }

    void preferredTvServer()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(qint64, saved);
        QFETCH(qint64, expected);
        PlayerInfo p;
        for (const qint64 id : ids)
            p.servers.append(TvServer{id, u"s"_qs, u"d"_qs});
        const auto got = p.getPreferredTvServer(saved);
        // -1 stands for an empty result, which is what the row without servers expects.
        QCOMPARE(got ? got->id : -1, expected);
    }

    void preferredTvServerFromSettings()
    {
        // Declared before the preferences so that it is destroyed after them, which keeps the
        // directory in place for as long as they exist.
        QTemporaryDir tmp;
        auto prefs = awaitTask(Preferences::open(tmp.filePath(u"settings.json"_qs), std::make_unique<MemorySecretStore>()));
        PlayerInfo p;
        for (const qint64 id : {5, 29, 35})
            p.servers.append(TvServer{id, u"s"_qs, u"d"_qs});
        QCOMPARE(p.getPreferredTvServer(*prefs)->id, 35);
        prefs->setPreferredTvServerId(5);
        QCOMPARE(p.getPreferredTvServer(*prefs)->id, 5);
        // Awaited while the temporary directory still exists, so that no write to the settings
        // file is left pending when it is removed.
        awaitTask(prefs->flush());
    }

    void accountRecords()
    {
        // A null tvToken is passed over and tv_token is taken before tvtoken, which gives "tt".
        // The user key comes from the second argument, not from the JSON.
        const UserDto u = UserDto::fromJson(parse("{\"id\":\"3\",\"name\":\"N\",\"group\":3,\"notif_email\":\"yes\",\"tvToken\":"
                                                  "null,\"tv_token\":\"tt\",\"tvtoken\":\"x\"}"),
                                            u"key"_qs);
        QVERIFY(u.isPremium());
        QCOMPARE(u.tvToken, u"tt"_qs);
        QCOMPARE(u.userKey, u"key"_qs);
        QVERIFY(u.notifEmail && !u.notifTg);
        QCOMPARE(sortedKeys(u.toJson()), split("id,name,group,mail,telegram_id,notif_email,notif_tg,user_key,tv_token"));
        // Groups 4 and 0 and an absent group are not premium, while 3 above and "1" below are. The
        // last one also shows that the group may arrive as text.
        for (const char *group : {"{\"group\":4}", "{\"group\":0}", "{}"})
            QVERIFY(!UserDto::fromJson(parse(group), {}).isPremium());
        QVERIFY(UserDto::fromJson(parse("{\"group\":\"1\"}"), {}).isPremium());

        const CommentDto c = CommentDto::fromJson(parse("{\"author\":\"A\",\"text\":\"t\"}"), u"m1"_qs);
        // The record's field is spelled autor. The key "author" is accepted as a fallback, and
        // "autor" wins when both are present.
        QCOMPARE(c.autor, u"A"_qs);
        QCOMPARE(c.movieId, u"m1"_qs);
        QCOMPARE(CommentDto::fromJson(parse("{\"autor\":\"B\",\"author\":\"A\"}"), {}).autor, u"B"_qs);
    }

    void listRatings_data()
    {
        // The two records read the same keys with opposite preference: with overl_rating 7 and
        // rating 8, the notification takes 7 and the favourite takes 8. A null rating makes the
        // favourite fall back to overl_rating.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("notification");
        QTest::addColumn<std::optional<QString>>("favorite");
        const std::optional<QString> none;
        QTest::addRow("both") << QByteArray("{\"overl_rating\":\"7\",\"rating\":\"8\"}") << std::optional<QString>(u"7"_qs)
                              << std::optional<QString>(u"8"_qs);
        QTest::addRow("empty overl_rating") << QByteArray("{\"overl_rating\":\"\",\"rating\":8.0}")
                                            << std::optional<QString>(u"8.0"_qs) << std::optional<QString>(u"8.0"_qs);
        QTest::addRow("only empty") << QByteArray("{\"rating\":\"\"}") << none << std::optional<QString>(u""_qs);
        QTest::addRow("null rating") << QByteArray("{\"rating\":null,\"overl_rating\":5}") << std::optional<QString>(u"5"_qs)
                                     << std::optional<QString>(u"5"_qs);
        QTest::addRow("none") << QByteArray("{}") << none << none;
    }

    void listRatings()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, notification);
        QFETCH(std::optional<QString>, favorite);
        QCOMPARE(NotificationDto::fromJson(parse(json)).rating, notification);
        QCOMPARE(FavoriteDto::fromJson(parse(json)).rating, favorite);
    }

    void rowRecordsRoundTrip()
    {
        const FavoriteDto f = FavoriteDto::fromJson(
            parse("{\"id\":\"1\",\"title\":\"t\",\"genres\":\"g\",\"poster\":\"p\",\"listId\":2,\"timestamp\":1700000000000}"));
        QCOMPARE(f.listId, 2);
        QCOMPARE(FavoriteDto::fromJson(f.toJson()), f);
        QCOMPARE(sortedKeys(f.toJson()), split("id,title,genres,rating,poster,listId,timestamp"));

        // A record without an id is written without the id key, rather than with a null one.
        // PlaylistItem and WatchedPart follow the same rule below.
        const HistoryDto fresh{std::nullopt, u"q"_qs};
        QCOMPARE(sortedKeys(fresh.toJson()), split("query"));
        QCOMPARE(HistoryDto::fromJson(parse("{\"id\":\"4\",\"query\":\"q\"}")), (HistoryDto{4, u"q"_qs}));

        const PlaylistItem p = PlaylistItem::fromJson(parse("{\"id\":3,\"movieId\":\"m\",\"url\":\"u\",\"season\":1}"));
        QCOMPARE(p.season, u"1"_qs);
        QCOMPARE(p.episode, std::nullopt);
        QCOMPARE(sortedKeys(p.toJson()), split("id,movieId,url,season,episode,voice"));
        // Only the id is left out when absent. The optional season, episode and voice keep their
        // keys even though nothing is set.
        QCOMPARE(sortedKeys(PlaylistItem{}.toJson()), split("movieId,url,season,episode,voice"));

        const WatchedPart w = WatchedPart::fromJson(parse("{\"movieId\":\"m\",\"season\":2,\"episode\":\"3\"}"));
        QCOMPARE(w, (WatchedPart{std::nullopt, u"m"_qs, u"2"_qs, u"3"_qs}));
        QCOMPARE(sortedKeys(w.toJson()), split("movieId,season,episode"));

        const NotificationDto n = NotificationDto::fromJson(parse("{\"id\":5,\"title\":\"t\"}"));
        QCOMPARE(n.id, u"5"_qs);
        QCOMPARE(sortedKeys(n.toJson()), split("id,title,genres,rating,poster"));
    }

    void collectionsAndCast()
    {
        // "movies" is null here, so the list is taken from "items". Of its four elements, films 1
        // and 3 remain, which is why index 1 holds id "3".
        const CollectionItems items = CollectionItems::fromJson(
            parse("{\"movies\":null,\"items\":[{\"id\":1},7,{\"id\":2,\"playerUrls\":\"{bad\"},{\"id\":3}]}"));
        QCOMPARE(items.movies.size(), 2); // the non-object and the undecodable film are skipped
        QCOMPARE(items.movies[1].id, u"3"_qs);
        QCOMPARE(sortedKeys(items.toJson()), split("movies"));

        const CollectionsRoot root = CollectionsRoot::fromJson(parse("{\"collections\":[{\"id\":\"4\",\"title\":\"T\"},null]}"));
        // The null element is kept as an entry here, unlike in the film list above, where elements
        // that are not objects are dropped.
        QCOMPARE(root.collections.size(), 2);
        QCOMPARE(root.collections[0], (CollectionOverview{4, u"T"_qs, std::nullopt}));

        const CastFullDto cast = CastFullDto::fromJson(
            parse("{\"title\":\"P\",\"height\":180,\"producers\":[{\"id\":1}],\"operator\":[{\"id\":2}],\"actors\":\"x\"}"));
        // The number 180 is stored as text. The keys differ from those of a film: this record uses
        // "producers", whereas MovieDto writes "producer".
        QCOMPARE(cast.height, u"180"_qs);
        QCOMPARE(cast.producers.value(0).id, u"1"_qs);
        QCOMPARE(cast.operator_.value(0).id, u"2"_qs);
        QVERIFY(cast.actors.isEmpty());
        QCOMPARE(sortedKeys(cast.toJson()),
                 split("title,title_orig,poster,description,height,dateofbirth,placeofbirth,actors,actors_dubl,"
                       "directors,scenario,operator,producers,composer"));
    }

    void ratingAndUpdateRecords()
    {
        const MovieRatingResponse r =
            MovieRatingResponse::fromJson(parse("{\"new_rating\":{\"rating\":{\"global\":8.0},\"vote_num\":12}}"));
        QCOMPARE(r.newRating.rating.global, u"8.0"_qs);
        QCOMPARE(r.newRating.voteNum, u"12"_qs);
        // An array where an object is expected decodes to the default response instead of failing.
        QCOMPARE(MovieRatingResponse::fromJson(parse("{\"new_rating\":[]}")), MovieRatingResponse{});
        QVERIFY(MovieRatingRequest{4}.toJson() == parse("{\"rating\":4}"));

        const UpdateCheckResult u = UpdateCheckResult::fromJson(parse("{\"version\":\"20600\",\"url\":\"https://h/i.zip\"}"));
        QCOMPARE(u.version, 20600);
        QCOMPARE(u.sha256, std::nullopt);
        QCOMPARE(u.signature, std::nullopt);
        // sha256 and signature are written as keys even when they have no value, and the next
        // check shows that they read back as absent.
        QCOMPARE(sortedKeys(u.toJson()), split("version,changelog,url,sha256,signature"));
        QCOMPARE(UpdateCheckResult::fromJson(u.toJson()), u);
    }

    void simpleRecordsKeys()
    {
        // Default records are enough to fix the key set, because unset fields still get their
        // keys. Renaming or dropping a key on the writing side fails here.
        QCOMPARE(sortedKeys(RegistrationInfo{}.toJson()), split("qrpic,qrlink"));
        QCOMPARE(sortedKeys(RequestDto{}.toJson()), split("date,text,approved,movie_id,movie_title"));
        QCOMPARE(sortedKeys(CommentDto{}.toJson()), split("movie_id,date,autor,text"));
        QCOMPARE(sortedKeys(TvServer{}.toJson()), split("_id,name,domain"));
        QCOMPARE(sortedKeys(MoviePlayerUrls{}.toJson()), split("iframe_url,voices,trailers,seasons"));
        QCOMPARE(sortedKeys(PlayerEpisode{}.toJson()),
                 split("episode,iframe_poster,name,iframe_url,voices,release_world,release_ru"));
        QCOMPARE(sortedKeys(PlayerInfo{}.toJson()),
                 split("main_domain,adver_domain,timeout,api_ccdn,domain_ccdn,blocked_domains,blocked_adver,"
                       "prem_block,adv_block,watch_link,download_link,tv_alert,tv_alert_link,pro_link,servers"));
        // Values are converted to the field's own type in both directions: the text "1" becomes
        // the number 1, and the number 12 becomes the text "12".
        const RequestDto r = RequestDto::fromJson(parse("{\"approved\":\"1\",\"movie_id\":12}"));
        QCOMPARE(r.approved, 1);
        QCOMPARE(r.movieId, u"12"_qs);
    }
};

// Generates a main() that runs the slots under QCoreApplication, so no display is needed. The
// include after it brings in the meta-object code, which has to be compiled here because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDto)
#include "test_dto.moc"
