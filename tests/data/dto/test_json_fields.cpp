/*
 * Sends JSON through a field table into a record and back out, then compares the bytes that
 * result. A data row names an input, one output key and that key's expected compact JSON, so a
 * single row pins a reading rule and a writing rule together. kProbeFields drives both directions,
 * and written() joins them for most of the tests. Modes that work in one direction are seen by a
 * key that is missing or by a member left at its default. The tests share no state, so their order
 * does not matter.
 */
#include "data/dto/json_fields.h"
#include "parse_json.h"

#include <QTest>

using namespace jsonfields;

namespace {

// The nested record, used in Probe plainly, as an optional and in a list. A defaulted one is
// written as {"name":""}, which is how the rows recognise a record that was made from a missing or
// wrong value.
struct Inner {
    QString name;

    static Inner fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const Inner &) const = default;
};

// The table takes a pointer to Inner's member, so it follows the struct, and the two methods that
// use the table are defined after it.
constexpr auto kInnerFields = std::tuple{field("name", &Inner::name)};

Inner Inner::fromJson(JsonValue map)
{
    return readFields(map, kInnerFields);
}

Json Inner::toJson() const
{
    return writeFields(*this, kInnerFields);
}

// One member of every kind the table reads and writes, and every mode.
struct Probe {
    // Not empty, so that a kept default can be told from text that was read as empty.
    QString text = QStringLiteral("dflt");
    std::optional<QString> maybeText;
    // Not zero for the same reason: unreadable input must give 30, and a reset to 0 would show.
    qint64 number = 30;
    std::optional<qint64> id;
    bool flag = false;
    QStringList words;
    Inner inner;
    std::optional<Inner> maybeInner;
    QList<Inner> inners;
    qint64 local = 0;
    QString derived;
    bool both = false;
    std::optional<QString> token;
    std::optional<QString> note;
};

// Where a field lists several keys, reading takes the first listed one that is present and not
// null, and writing uses the first listed one unless everyKey() or writtenAs() says otherwise. So
// {"number":null,"num":5} gives 5, but {"number":"x","num":5} gives 30: an unreadable value ends
// the search and leaves the default.
constexpr auto kProbeFields = std::tuple{
    field("text", &Probe::text),
    field("maybe_text", &Probe::maybeText),
    field({"number", "num"}, &Probe::number),
    field("id", &Probe::id).omitNone(),
    field("flag", &Probe::flag),
    field("words", &Probe::words),
    field("inner", &Probe::inner),
    field("maybe_inner", &Probe::maybeInner),
    field("inners", &Probe::inners),
    field("local", &Probe::local).readOnly(),
    field("derived", &Probe::derived).writeOnly(),
    field({"both", "both_too"}, &Probe::both).everyKey(),
    field({"tokenA", "token", "tok"}, &Probe::token).writtenAs("token"),
    field("note", &Probe::note).omitNone(),
};

// Returns the tree and not its bytes, so a caller can look up one key and tell an absent key from
// one that holds null.
Json written(const QByteArray &input)
{
    return writeFields(readFields(parse(input), kProbeFields), kProbeFields);
}

} // namespace

class TestJsonFields : public QObject {
    Q_OBJECT

private slots:
    // What one key holds after reading the input and writing the record;
    // an empty "expected" means the key is not written at all.
    void readThenWrite_data()
    {
        // The key column names an output key, which may differ from the key in the input, as in
        // the rows for "num" and "both_too".
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");

        QTest::addRow("text missing keeps the default") << QByteArray("{}") << QByteArray("text") << QByteArray("\"dflt\"");
        QTest::addRow("text null keeps the default")
            << QByteArray("{\"text\":null}") << QByteArray("text") << QByteArray("\"dflt\"");
        // The number turns into text with its decimal part: 7.0 must give "7.0" and not "7".
        QTest::addRow("text from a float keeps its form")
            << QByteArray("{\"text\":7.0}") << QByteArray("text") << QByteArray("\"7.0\"");
        // An object read as text becomes its own compact JSON, so its quotes come out escaped
        // inside the string.
        QTest::addRow("text from an object")
            << QByteArray("{\"text\":{\"a\":1}}") << QByteArray("text") << QByteArray("\"{\\\"a\\\":1}\"");
        // Without omitNone() an empty optional is written as null. The note field further down has
        // the same type with omitNone(), and there the key is left out.
        QTest::addRow("optional text missing is null") << QByteArray("{}") << QByteArray("maybe_text") << QByteArray("null");
        QTest::addRow("optional text from a number")
            << QByteArray("{\"maybe_text\":2020}") << QByteArray("maybe_text") << QByteArray("\"2020\"");
        QTest::addRow("optional empty text stays empty")
            << QByteArray("{\"maybe_text\":\"\"}") << QByteArray("maybe_text") << QByteArray("\"\"");

        QTest::addRow("number missing keeps the default") << QByteArray("{}") << QByteArray("number") << QByteArray("30");
        QTest::addRow("number from text") << QByteArray("{\"number\":\" 12 \"}") << QByteArray("number") << QByteArray("12");
        QTest::addRow("number unreadable keeps the default")
            << QByteArray("{\"number\":\"abc\"}") << QByteArray("number") << QByteArray("30");
        // Truncation goes toward zero; rounding down would give -8.
        QTest::addRow("number truncates") << QByteArray("{\"number\":-7.9}") << QByteArray("number") << QByteArray("-7");
        QTest::addRow("second key read") << QByteArray("{\"num\":5}") << QByteArray("number") << QByteArray("5");
        QTest::addRow("null first key passes on")
            << QByteArray("{\"number\":null,\"num\":5}") << QByteArray("number") << QByteArray("5");
        // The input has "num" first, yet 1 from "number" is taken: the order in the table decides,
        // not the order in the input.
        QTest::addRow("first key wins") << QByteArray("{\"num\":5,\"number\":1}") << QByteArray("number") << QByteArray("1");
        QTest::addRow("unreadable first key does not pass on")
            << QByteArray("{\"number\":\"x\",\"num\":5}") << QByteArray("number") << QByteArray("30");
        QTest::addRow("second key not written") << QByteArray("{\"num\":5}") << QByteArray("num") << QByteArray();

        QTest::addRow("optional number missing is left out") << QByteArray("{}") << QByteArray("id") << QByteArray();
        QTest::addRow("optional number null is left out") << QByteArray("{\"id\":null}") << QByteArray("id") << QByteArray();
        QTest::addRow("optional number from text") << QByteArray("{\"id\":\"4\"}") << QByteArray("id") << QByteArray("4");
        // A boolean does not count as a number here, so the optional stays empty and omitNone()
        // drops the key.
        QTest::addRow("optional number unreadable is left out")
            << QByteArray("{\"id\":true}") << QByteArray("id") << QByteArray();
        // Zero is a value, so omitNone() must look at whether the optional is set, not at whether
        // its content is zero.
        QTest::addRow("optional number zero is written") << QByteArray("{\"id\":0}") << QByteArray("id") << QByteArray("0");

        QTest::addRow("flag missing") << QByteArray("{}") << QByteArray("flag") << QByteArray("false");
        QTest::addRow("flag from yes") << QByteArray("{\"flag\":\"yes\"}") << QByteArray("flag") << QByteArray("true");
        QTest::addRow("flag from a number") << QByteArray("{\"flag\":2}") << QByteArray("flag") << QByteArray("true");

        // Elements are converted one by one and none is dropped: three go in and three come out,
        // with null as the text "null".
        QTest::addRow("words from mixed elements")
            << QByteArray("{\"words\":[\"a\",1,null]}") << QByteArray("words") << QByteArray("[\"a\",\"1\",\"null\"]");
        QTest::addRow("words from text") << QByteArray("{\"words\":\"a\"}") << QByteArray("words") << QByteArray("[]");

        QTest::addRow("record missing") << QByteArray("{}") << QByteArray("inner") << QByteArray("{\"name\":\"\"}");
        QTest::addRow("record not an object")
            << QByteArray("{\"inner\":[1]}") << QByteArray("inner") << QByteArray("{\"name\":\"\"}");
        QTest::addRow("record") << QByteArray("{\"inner\":{\"name\":3}}") << QByteArray("inner")
                                << QByteArray("{\"name\":\"3\"}");
        QTest::addRow("optional record missing is null") << QByteArray("{}") << QByteArray("maybe_inner") << QByteArray("null");
        QTest::addRow("optional record null is null")
            << QByteArray("{\"maybe_inner\":null}") << QByteArray("maybe_inner") << QByteArray("null");
        // Null leaves the optional empty, but a wrong type such as 7 still sets it, to a defaulted
        // record.
        QTest::addRow("optional record not an object is an empty one")
            << QByteArray("{\"maybe_inner\":7}") << QByteArray("maybe_inner") << QByteArray("{\"name\":\"\"}");
        QTest::addRow("optional record") << QByteArray("{\"maybe_inner\":{\"name\":\"n\"}}") << QByteArray("maybe_inner")
                                         << QByteArray("{\"name\":\"n\"}");
        // The 7 becomes a defaulted record instead of being skipped, so the list keeps its length
        // and positions.
        QTest::addRow("records with a non-object") << QByteArray("{\"inners\":[{\"name\":\"a\"},7]}") << QByteArray("inners")
                                                   << QByteArray("[{\"name\":\"a\"},{\"name\":\"\"}]");
        QTest::addRow("records not a list") << QByteArray("{\"inners\":{}}") << QByteArray("inners") << QByteArray("[]");

        QTest::addRow("read-only not written") << QByteArray("{\"local\":5}") << QByteArray("local") << QByteArray();
        // The input value is ignored and the member stays empty, but its key is still written.
        QTest::addRow("write-only not read") << QByteArray("{\"derived\":\"x\"}") << QByteArray("derived") << QByteArray("\"\"");
        QTest::addRow("every key: read from the second")
            << QByteArray("{\"both_too\":true}") << QByteArray("both") << QByteArray("true");
        QTest::addRow("every key: written under the second")
            << QByteArray("{\"both\":true}") << QByteArray("both_too") << QByteArray("true");
        QTest::addRow("written as: first read key wins")
            << QByteArray("{\"tok\":\"x\",\"tokenA\":\"a\"}") << QByteArray("token") << QByteArray("\"a\"");
        QTest::addRow("written as: null passes on")
            << QByteArray("{\"tokenA\":null,\"token\":\"t\",\"tok\":\"x\"}") << QByteArray("token") << QByteArray("\"t\"");
        // The name given to writtenAs() is the one key written, even when the value was read from
        // another.
        QTest::addRow("written as: first read key not written")
            << QByteArray("{\"tokenA\":\"a\"}") << QByteArray("tokenA") << QByteArray();
        QTest::addRow("optional text missing is left out") << QByteArray("{}") << QByteArray("note") << QByteArray();
        QTest::addRow("optional empty text is written")
            << QByteArray("{\"note\":\"\"}") << QByteArray("note") << QByteArray("\"\"");
    }

    void readThenWrite()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        const Json out = written(input);
        const auto it = out.find(key.toStdString());
        // Empty bytes can mark an absent key because no JSON value has an empty text; an empty
        // string is still two quotes.
        if (expected.isEmpty()) {
            QVERIFY2(it == out.end(), jsonBytes(out).constData());
            return;
        }
        QVERIFY2(it != out.end(), jsonBytes(out).constData());
        // As bytes, so 7 and 7.0 or "7" and 7 differ.
        QCOMPARE(jsonBytes(*it), expected);
        // A compact document reads as the parsed tree does.
        const auto doc = JsonDocument::parse(input);
        QVERIFY(doc);
        // Compares the whole record and not just the row's key, so a difference between the two
        // ways of reading shows up in other members too.
        QCOMPARE(jsonBytes(writeFields(readFields(doc->root(), kProbeFields), kProbeFields)), jsonBytes(out));
    }

    void writesEveryKeyOfTheTable()
    {
        // An empty object shows which keys are written without any input: id and note are left out
        // as empty optionals, local as read-only, and num, tokenA and tok as keys for reading.
        QCOMPARE(jsonBytes(written("{}")),
                 QByteArray("{\"both\":false,\"both_too\":false,\"derived\":\"\",\"flag\":false,\"inner\":{\"name\":\"\"},"
                            "\"inners\":[],\"maybe_inner\":null,\"maybe_text\":null,\"number\":30,\"text\":\"dflt\","
                            "\"token\":null,\"words\":[]}"));
    }

    // A round trip cannot show a read-only member, so this one is looked at in the record itself.
    void readOnlyFieldIsRead() { QCOMPARE(readFields(parse("{\"local\":\"5\"}"), kProbeFields).local, 5); }

    void notAnObjectReadsAsDefaults()
    {
        // A root that is not an object must behave like an empty object, not fail.
        for (const char *text : {"[1,2]", "null", "\"x\"", "7"})
            QCOMPARE(jsonBytes(written(text)), jsonBytes(written("{}")));
    }
};

QTEST_GUILESS_MAIN(TestJsonFields)
#include "test_json_fields.moc"
