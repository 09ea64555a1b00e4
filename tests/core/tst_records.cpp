/*
 * Checks how loosely typed JSON is read into records and how JSON text is written back, as a Qt
 * Test class without a GUI. Fixtures pass through small helpers that turn single quotes into
 * double quotes, parse the text and abort on a broken one, so a failed check points at the reader
 * or writer and not at the fixture. Slots with a `_data` partner run once per table row, and the
 * row's columns are fetched by name. The writer tests come first and compare the text-editing
 * functions with the tree-based writer. The record tests then feed odd types to `fromJson`, and
 * many send the result through `toJson` and back to prove the stored form loses nothing.
 */
#include "app/admin/announcement.h"
#include "app/base/json_read.h"
#include "app/data/whatsapp_templates.h"
#include "app/debts/collection_request.h"
#include "app/debts/debts_snapshot.h"
#include "app/devices/device_alert_settings.h"
#include "app/net/pending_operation.h"
#include "app/net/session_user.h"
#include "app/session/app_settings.h"
#include "app/session/settings.h"
#include "app/subscribers/reseller_dashboard.h"
#include "app/subscribers/subscriber.h"

#include <QTest>

#include <thread>

#include <boost/json/serialize.hpp>

using namespace orvex;

namespace {
// Fixtures are written with single quotes for readability.
QByteArray quoted(const char* json)
{
    // Every single quote is replaced, inside strings too, so a fixture can't hold an apostrophe as
    // data. A double quote within a string must arrive already escaped: `'a\"b'` becomes `"a\"b"`.
    return QByteArray(json).replace('\'', '"');
}
// For fixtures that must be objects, because the records' `fromJson` functions take a
// `JsonObject`. A fixture that parses to a list or a number aborts the run just like one that
// doesn't parse.
JsonObject obj(const char* json)
{
    auto v = parseJson(quoted(json));
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", json);
    return v->get_object();
}
// Only `JsonFormatError` counts as the expected refusal. Another exception type passes through and
// fails the test, and a normal return gives false.
bool throwsFormatError(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const JsonFormatError&) {
        return true;
    }
    return false;
}
// Accepts any JSON kind, for tests of bare numbers, texts and lists. The value is copied out, so
// it outlives the parse result.
JsonValue val(const char* json)
{
    auto v = parseJson(quoted(json));
    if (!v)
        qFatal("bad fixture: %s", json);
    return *v;
}
} // namespace

// The lenient readers and the records' JSON forms: each reader rule is one table, each record its
// odd inputs and a round trip through its cache form.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void writerKeepsRealsAndOrder()
    {
        // Members must come out in the order given, not sorted. The real 7.0 keeps its `.0` so
        // that it reads back as a real, while the whole 7 stays whole; 1e300 gains a plus sign in
        // its exponent, and the slash is not escaped.
        QCOMPARE(writeJson(val("{'b':7.0,'a':25000.5,'c':7,'d':[1e300,-0.5,'x/y'],'e':null}")),
            quoted("{'b':7.0,'a':25000.5,'c':7,'d':[1e+300,-0.5,'x/y'],'e':null}"));
        // Broken text is reported by an empty result, which callers have to test before they
        // dereference it.
        QVERIFY(!parseJson(std::string_view("{bad")));
    }

    // Strings are escaped as boost::json::serialize escapes them (peers and stored caches read
    // them back), numbers at their limits keep their kind, and an arena parse reads the same.
    void writerEscapesAndLimits()
    {
        std::string every;
        // Covers every ASCII character but NUL: the control characters, the quote, the backslash
        // and DEL. The loop counter is an int, so it can reach 128 and end the loop even where
        // char is signed.
        for (int c = 1; c < 128; ++c)
            every += char(c);
        every += "\xd9\x85\xd8\xb4 \xf0\x9f\x98\x80"; // Arabic letters and an emoji, as UTF-8
        const JsonValue text = boost::json::string(every);
        QCOMPARE(writeJson(text), QByteArray::fromStdString(boost::json::serialize(text)));
        // The length 3 is passed explicitly because a string built from the bare literal would end
        // at the NUL. The byte has to come out as a six-character escape and not cut the text
        // short.
        QCOMPARE(writeJson(JsonValue(boost::json::string(std::string("a\0b", 3)))), QByteArray("\"a\\u0000b\""));

        // The first two numbers are the lowest signed and the highest unsigned 64-bit values.
        // Going through a double would round the second one, so both have to stay integers to keep
        // their digits.
        const JsonValue numbers = val("[-9223372036854775808,18446744073709551615,-0.5,7.0,0.1,1e21,0]");
        QCOMPARE(writeJson(numbers), QByteArray("[-9223372036854775808,18446744073709551615,-0.5,7.0,0.1,1e+21,0]"));
        const auto back = parseJsonInArena(writeJson(numbers));
        QVERIFY(back && *back == numbers);
        // Checks the kind as well as the value: 7.0 must still be a real after the round trip,
        // since some readers treat 12.0 and 12 differently.
        QVERIFY(back->get_array()[3].is_double());
        QVERIFY(!parseJsonInArena(QByteArray("[1,")));
    }

    // The writer reuses its buffer only once the last text has been let go: a text still held keeps
    // its bytes while others are written (on this thread and on another), also past a short estimate
    // (escapes) and for texts larger than the buffer it keeps.
    void writerBuffersStayWithTheirHolders()
    {
        const JsonValue small = val("{'a':'x','b':[1,2,3]}");
        // `first` and `second` are held to the end of the test on purpose. Were the buffer reused
        // while `first` still refers to it, the second write would change the bytes compared
        // below.
        const QByteArray first = writeJson(small);
        const QByteArray second = writeJson(val("{'c':'yyyyyyyy'}"));
        QCOMPARE(first, quoted("{'a':'x','b':[1,2,3]}"));
        QCOMPARE(second, quoted("{'c':'yyyyyyyy'}"));
        // Each 0x01 byte becomes a six-character escape, so 5000 bytes grow to 5000 * 6 + 2 =
        // 30002 with the two quotes. A size estimate based on the raw length is far too small
        // here, and the writer has to grow without touching the texts still held.
        std::string escapes(5000, '\x01');
        const QByteArray escaped = writeJson(JsonValue(boost::json::string(escapes)));
        QCOMPARE(escaped.size(), 5000 * 6 + 2);
        QCOMPARE(first, quoted("{'a':'x','b':[1,2,3]}"));
        const JsonValue large = JsonValue(boost::json::string(std::string(20 << 20, 'z')));
        // 20 << 20 is 20971520 characters, plus two for the quotes. The result is a temporary, so
        // this large text is released as soon as its size has been read.
        QCOMPARE(writeJson(large).size(), (20 << 20) + 2);
        QByteArray fromWorker;
        std::thread worker([&] { fromWorker = writeJson(val("{'w':1}")); });
        // The join has to come before `fromWorker` is read. The text is also used after its thread
        // has ended, so it must not depend on storage that goes away with the thread.
        worker.join();
        QCOMPARE(fromWorker, quoted("{'w':1}"));
        // Writing the first value again after all the other writes must give the same bytes as the
        // text kept since the start, which checks the reuse and the held text at once.
        QCOMPARE(writeJson(small), first);
        QCOMPARE(second, quoted("{'c':'yyyyyyyy'}"));
    }

    // A cache entry written in place reads as the same assignment made on the tree: replaced in its
    // place or added at the end, merged member by member, a dropped member gone.
    void writerSetsOneMember_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QByteArray>("drop");
        QTest::addColumn<QByteArray>("expected");
        // The new entry takes the old one's position, between `a` and `b`, and the neighbours keep
        // their number kinds (`2.0` stays a real).
        QTest::newRow("replaced in place")
            << quoted("{'a':1,'7':{'x':1},'b':2.0}") << QByteArray("7") << quoted("{'y':2}") << false << QByteArray()
            << quoted("{'a':1,'7':{'y':2},'b':2.0}");
        QTest::newRow("added at the end") << quoted("{'a':1}") << QByteArray("7") << quoted("[7.0]") << false
                                          << QByteArray() << quoted("{'a':1,'7':[7.0]}");
        QTest::newRow("into the empty map")
            << quoted("{}") << QByteArray("7") << quoted("{'v':1}") << true << QByteArray() << quoted("{'7':{'v':1}}");
        // Merging goes one level deep: `online` is replaced as a whole, so `{'n':2}` becomes
        // `{'n':5}`. Members missing from the value stay, and new ones go to the end of the entry.
        QTest::newRow("merged: kept, replaced, added")
            << quoted("{'6':{},'7':{'users':1,'online':{'n':2},'expired':3}}") << QByteArray("7")
            << quoted("{'online':{'n':5},'new':[]}") << true << QByteArray()
            << quoted("{'6':{},'7':{'users':1,'online':{'n':5},'expired':3,'new':[]}}");
        // There is nothing to merge into when the stored entry is the number 5, so the value
        // replaces it in its place.
        QTest::newRow("merged over a non-object") << quoted("{'7':5,'z':0}") << QByteArray("7") << quoted("{'a':1}")
                                                  << true << QByteArray() << quoted("{'7':{'a':1},'z':0}");
        QTest::newRow("a non-object is set, not merged")
            << quoted("{'7':{'a':1}}") << QByteArray("7") << quoted("9") << true << QByteArray() << quoted("{'7':9}");
        // Moves an entry from an old key to a new one in a single write. `7` disappears, while
        // `u|7` is a different key and is replaced where it stands; keys match whole, not by their
        // ending.
        QTest::newRow("old entry dropped")
            << quoted("{'7':{'old':1},'u|7':{'x':1},'8':{}}") << QByteArray("u|7") << quoted("{'new':1}") << false
            << QByteArray("7") << quoted("{'u|7':{'new':1},'8':{}}");
        // The key is passed raw and the writer escapes it: the line break turns into `\n` and the
        // Arabic letter stays as UTF-8. Dropping a key that isn't in the map changes nothing.
        QTest::newRow("escaped keys") << quoted("{'a\\\"b':1}") << QByteArray("\xd9\x85\n") << quoted("'\\u0001'")
                                      << false << QByteArray("absent")
                                      << quoted("{'a\\\"b':1,'\xd9\x85\\n':'\\u0001'}");
    }
    void writerSetsOneMember()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, merge);
        QFETCH(QByteArray, drop);
        QFETCH(QByteArray, expected);
        const JsonObject map = parseJson(stored)->get_object();
        // The view carries the key's length and points into `key`, which lives until the end of
        // the slot.
        const std::string_view k(key.constData(), size_t(key.size()));
        // An empty `drop` column stands for no key to drop, so this table can't express dropping a
        // member whose name is empty.
        const auto dropped = drop.isEmpty() ? std::nullopt : std::optional(std::string_view(drop.constData()));
        const QByteArray written = writeJsonWithMember(map, k, *parseJson(value), merge, dropped);
        QCOMPARE(written, expected);
        QVERIFY(parseJson(written));
    }

    // The merge made from the text writes what the merge through the tree writes (byte for byte
    // for the writer's own text; what it copies keeps its spacing and escapes), or declines where
    // it cannot match keys as written.
    void mergeInTextMatchesTheTree_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expect"); // same bytes, equal JSON, or declined
        // Puts the texts through `quoted`, so rows can use single quotes. `expect` picks the
        // check: `same` for equal bytes, `equal` for equal JSON, `declined` for an empty result.
        const auto row = [](const char* name, const char* stored, const char* value, const char* expect) {
            QTest::newRow(name) << quoted(stored) << quoted(value) << QString::fromLatin1(expect);
        };
        row("kept, replaced, added", "{'6':{},'7':{'users':1,'online':{'n':2},'expired':3}}",
            "{'online':{'n':5},'new':[]}", "same");
        row("into the empty map", "{}", "{'v':1}", "same");
        row("added at the end", "{'a':1,'b':{'7':{}}}", "{'v':1}", "same");
        row("over a non-object", "{'7':5,'z':0}", "{'a':1}", "same");
        row("into an empty entry", "{'7':{},'z':{'7':1}}", "{'a':1,'b':2}", "same");
        row("only replaced", "{'7':{'a':1,'b':2}}", "{'b':7.0,'a':'x'}", "same");
        // Braces, brackets, colons and commas inside strings must not be taken for structure, nor
        // an escaped quote or a trailing `\\` misread at a string's end. The escaped key sits
        // deeper, inside `w`, where no key has to be matched, so the merge goes ahead. That key is
        // copied as written while the tree writes a plain `A`, hence `equal` and not `same`.
        row("texts that look like structure", "{'6':'}{\\\"','7':{'u':['{',']',':,'],'v':'a\\\\','w':{'\\u0041':1}}}",
            "{'u':'\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7','x':null}", "equal");
        // The copied parts keep their blanks, tabs and line breaks, which the tree writer doesn't
        // produce, so only the parsed values can be compared.
        row("spaced", " {\n '7' : { 'users' : 1 , 'online' : [ 2 ] } ,\t'x' : [ ] }\n", "{'online':3,'n':{}}", "equal");
        row("spaced, added", " { 'x' : 1 } ", "{'a':1}", "equal");
        row("spaced, empty", " {  } ", "{'a':1}", "equal");
        row("not an object", "[1]", "{'a':1}", "declined");
        row("broken", "{'7':{'a':1}", "{'a':1}", "declined");
        // The fault lies in entry `6`, which the merge would merely copy. It still has to be
        // noticed, or broken text would be written back as if it were valid.
        row("bad literal inside", "{'6':[tru],'7':{}}", "{'a':1}", "declined");
        row("empty text", "", "{'a':1}", "declined");
        row("trailing bytes", "{'1':{'users':[]}} x", "{'a':1}", "declined");
        row("two objects in a row", "{'1':{}}{'7':{}}", "{'a':1}", "declined");
        row("two objects with space between", "{'1':{}} \n {'7':{}}", "{'a':1}", "declined");
        // With a key given twice, the text alone doesn't say which one a merge should change, so
        // the function declines. The next row asks the same for a member inside the entry.
        row("entry twice", "{'7':{'a':1},'7':{}}", "{'a':1}", "declined");
        row("member twice", "{'7':{'a':1,'a':2}}", "{'a':1}", "declined");
        row("escaped key at the top", "{'\\u0037':{'a':1}}", "{'a':1}", "declined");
        row("escaped key in the entry", "{'7':{'\\u0061':1}}", "{'a':2}", "declined");
    }
    void mergeInTextMatchesTheTree()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, value);
        QFETCH(QString, expect);
        const JsonObject changes = parseJson(value)->get_object();
        const std::optional<QByteArray> merged
            = mergeJsonMemberInText(std::string_view(stored.constData(), size_t(stored.size())), "7", changes);
        // A declined merge has no text to compare, and some of these fixtures don't parse at all,
        // so the slot must return before it builds the tree version from `stored`.
        if (expect == u"declined") {
            QVERIFY(!merged);
            return;
        }
        QVERIFY(merged);
        // The tree writer gives the reference result, with merging switched on. It parses `stored`
        // again, so it shares nothing with the text-based path.
        const QByteArray tree = writeJsonWithMember(parseJson(stored)->get_object(), "7", changes, true);
        if (expect == u"same")
            QCOMPARE(*merged, tree);
        const auto read = parseJson(*merged);
        QVERIFY2(read, merged->constData());
        // Comparing parsed objects ignores the order of their members. Only the `same` rows, which
        // compare bytes, also pin the order.
        QCOMPARE(*read, *parseJson(tree));
    }

    // A whole entry set in the text writes what the tree writes with the same entry set and the
    // dropped one left out, or declines where it cannot match the top level's keys as written.
    void replaceInTextMatchesTheTree_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("drop");
        QTest::addColumn<QString>("expect"); // same bytes, equal JSON, or declined
        // Unlike the merge table, this one has a key to drop, passed without `quoted` because it
        // is a bare name and not JSON. An empty one means nothing is dropped.
        const auto row = [](const char* name, const char* stored, const char* value, const char* drop,
                             const char* expect) {
            QTest::newRow(name) << quoted(stored) << quoted(value) << QByteArray(drop) << QString::fromLatin1(expect);
        };
        row("replaced in place", "{'a':1,'7':{'x':1},'b':2.0}", "{'y':[2]}", "", "same");
        row("added at the end", "{'a':1}", "[7.0]", "", "same");
        row("into the empty map", "{}", "{'v':1}", "", "same");
        // The dropped entry comes first here and last in the next row, so the comma on either side
        // has to go with it. Here the result is `{'7':{'new':1},'8':{}}`.
        row("old entry dropped before", "{'6':{'old':1},'7':{'x':1},'8':{}}", "{'new':1}", "6", "same");
        row("old entry dropped after", "{'7':{'x':1},'8':{},'6':{'old':1}}", "{'new':1}", "6", "same");
        // Dropping the only entry leaves an empty map, so the new entry must be written without a
        // leading comma.
        row("only the dropped one", "{'6':{'old':1}}", "{'new':1}", "6", "same");
        row("dropped, absent", "{'8':{}}", "{'new':1}", "6", "same");
        row("texts that look like structure", "{'6':'}{\\\"','7':{'u':['{',']',':,'],'v':'a\\\\'},'8':'7'}",
            "{'u':'\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7'}", "6", "equal");
        row("spaced", " {\n '6' : 1 ,\t'7' : { 'users' : 1 } , 'x' : [ ] }\n", "{'online':3}", "6", "equal");
        // A whole entry is either replaced or copied, so the names inside it are never matched and
        // an escape there does no harm. In the merge table the same escape inside entry `7` leads
        // to a decline.
        row("escaped key in the entry", "{'7':{'\\u0061':1},'8':{'\\u0062':2}}", "{'a':2}", "", "equal");
        row("not an object", "[1]", "{'a':1}", "", "declined");
        row("broken", "{'7':{'a':1}", "{'a':1}", "", "declined");
        row("trailing bytes", "{'1':{'users':[]}} x", "{'a':1}", "", "declined");
        row("entry twice", "{'7':{'a':1},'7':{}}", "{'a':1}", "", "declined");
        row("escaped key at the top", "{'\\u0036':{'a':1},'7':{}}", "{'a':1}", "6", "declined");
    }
    void replaceInTextMatchesTheTree()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, drop);
        QFETCH(QString, expect);
        const JsonValue entry = *parseJson(value);
        const auto dropped = drop.isEmpty() ? std::nullopt : std::optional(std::string_view(drop.constData()));
        const std::optional<QByteArray> replaced
            = replaceJsonMemberInText(std::string_view(stored.constData(), size_t(stored.size())), "7", entry, dropped);
        if (expect == u"declined") {
            QVERIFY(!replaced);
            return;
        }
        QVERIFY(replaced);
        // Merging is off and the same key is dropped, so the reference differs from the merge
        // test's in just those two arguments.
        const QByteArray tree = writeJsonWithMember(parseJson(stored)->get_object(), "7", entry, false, dropped);
        if (expect == u"same")
            QCOMPARE(*replaced, tree);
        const auto read = parseJson(*replaced);
        QVERIFY2(read, replaced->constData());
        QCOMPARE(*read, *parseJson(tree));
    }

    void readers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("numberOrText");
        QTest::addColumn<qint64>("wholeOrText");
        QTest::addColumn<qint64>("truncated");
        // Five digits, one per reader, in the order named here and joined in that order by
        // `readers()`; a change to one must be made in both. From left to right the readers accept
        // more, so `00111` for the text `1` means that the last three take it.
        QTest::addColumn<QString>("flags"); // isJsonTrue, isTrueOrOne, ..OrTextOne, isTrueLike, flexibleBool
        // A null `QString` marks a missing member, which is not the same as the JSON text `null`
        // in the next row. Both have to read as empty, zero and false.
        QTest::newRow("absent") << QString() << "" << 0ll << 0ll << 0ll << "00000";
        QTest::newRow("null") << "null"
                              << "" << 0ll << 0ll << 0ll << "00000";
        QTest::newRow("whole") << "12"
                               << "12" << 12ll << 12ll << 12ll << "00001";
        QTest::newRow("one") << "1"
                             << "1" << 1ll << 1ll << 1ll << "01111";
        // A real is cut toward zero by two of the number readers, giving 7, while the whole-number
        // reader gives 0. As a flag only `flexibleBool` accepts it, because it is not zero.
        QTest::newRow("real") << "7.9"
                              << "7.9" << 7ll << 0ll << 7ll << "00001";
        // The kind decides, not the value: 12.0 has no fraction, yet the whole-number reader still
        // gives 0 because it is a real.
        QTest::newRow("real whole") << "12.0"
                                    << "12.0" << 12ll << 0ll << 12ll << "00001";
        // Blanks around a number in text are ignored by the two readers that take text, but
        // `textOf` keeps them. The truncating reader takes numbers alone and gives 0.
        QTest::newRow("numeric text") << "\" 12 \""
                                      << " 12 " << 12ll << 12ll << 0ll << "00000";
        QTest::newRow("word") << "\"abc\""
                              << "abc" << 0ll << 0ll << 0ll << "00000";
        QTest::newRow("text one") << "\"1\""
                                  << "1" << 1ll << 1ll << 0ll << "00111";
        QTest::newRow("text true") << "\"true\""
                                   << "true" << 0ll << 0ll << 0ll << "00011";
        // Upper case separates the last two readers: `isTrueLike` wants exactly `true`, while
        // `flexibleBool` also takes `TRUE` and `Yes`.
        QTest::newRow("text TRUE") << "\"TRUE\""
                                   << "TRUE" << 0ll << 0ll << 0ll << "00001";
        QTest::newRow("text yes") << "\"Yes\""
                                  << "Yes" << 0ll << 0ll << 0ll << "00001";
        QTest::newRow("true") << "true"
                              << "true" << 0ll << 0ll << 0ll << "11111";
        QTest::newRow("false") << "false"
                               << "false" << 0ll << 0ll << 0ll << "00000";
        // `textOf` gives a list as compact JSON, so the blank after the comma is gone.
        QTest::newRow("list") << "[1, 2]"
                              << "[1,2]" << 0ll << 0ll << 0ll << "00000";
    }

    // Numbers beyond the 64-bit range clamp to its ends instead of converting out of range.
    void hugeNumbersClamp()
    {
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        constexpr qint64 bottom = std::numeric_limits<qint64>::min();
        // 9223372036854775808 is one more than the signed maximum, and the next number is the
        // unsigned maximum, so integers need clamping as well as reals. The exact ends of the
        // range must pass unchanged, and 4.5e15 shows that a real within the range is converted
        // exactly.
        const std::pair<const char*, qint64> cases[] = {{"1e300", top}, {"-1e300", bottom},
            {"9223372036854775808", top}, {"18446744073709551615", top}, {"9.3e18", top}, {"-9.3e18", bottom},
            {"9223372036854775807", top}, {"-9223372036854775808", bottom}, {"4.5e15", 4'500'000'000'000'000}};
        for (const auto& [text, expected] : cases) {
            const JsonValue v = val(text);
            QCOMPARE(truncatedNumberOr(&v), expected);
        }
    }

    void readers()
    {
        QFETCH(QString, json);
        std::optional<JsonValue> v;
        if (!json.isNull())
            v = val(json.toUtf8().constData());
        // The readers take a pointer, and null stands for a member that is absent. It points into
        // `v`, which has to stay alive for the checks below.
        const JsonValue* p = v ? &*v : nullptr;
        QTEST(textOf(p), "text");
        QTEST(intFromNumberOrText(p), "numberOrText");
        QTEST(intFromWholeOrText(p), "wholeOrText");
        QTEST(truncatedNumberOr(p), "truncated");
        // `QString::number` turns each bool into 0 or 1, so one string shows all five answers and
        // a failure tells which reader is off.
        const QString flags = QString::number(isJsonTrue(p)) + QString::number(isTrueOrOne(p))
            + QString::number(isTrueOrOneOrTextOne(p)) + QString::number(isTrueLike(p))
            + QString::number(flexibleBool(p));
        QTEST(flags, "flags");
    }

    void subscriberFlagsAndTexts()
    {
        const Subscriber s = Subscriber::fromJson(
            obj("{'id':5,'disabled':'1','is_online':1,'is_expired':'yes','is_manually_disabled':'TRUE',\n"
                "                    'is_truly_expired':'true','phone':null,'caller_id':7701234567}"));
        // These flags take true, the number 1 and the texts `1` and `true`. `yes` and `TRUE` stay
        // false, so a looser reader here would change which subscribers count as expired or
        // disabled.
        QVERIFY(s.disabled && s.isOnline && s.isTrulyExpired);
        QVERIFY(!s.isExpired && !s.isManuallyDisabled);
        QCOMPARE(s.id, QStringLiteral("5"));
        QCOMPARE(s.phone, QString());
        QCOMPARE(s.callerId, QStringLiteral("7701234567"));
        QCOMPARE(Subscriber::fromJson(s.toJson()), s);
    }

    void subscriberView()
    {
        const SubscriberView v
            = SubscriberView::fromJson(obj("{'view':'online','total':'37','users':[{'username':'a'},'x',null]}"));
        // The text 37 is accepted as a count, while the real 12.0 below gives 0. Entries of
        // `users` that are not objects are skipped, which leaves one of three.
        QCOMPARE(v.total, 37);
        QCOMPARE(v.users.size(), 1);
        QCOMPARE(SubscriberView::fromJson(obj("{'total':12.0}")).total, 0);
        QVERIFY(SubscriberView::fromJson(obj("{'users':{}}")).users.isEmpty());
        QCOMPARE(SubscriberView::fromJson(v.toJson()), v);
    }

    // A damaged dashboard is mostly read with defaults: a null or a real count gives 0, a list of
    // the wrong kind is empty, and list entries that aren't objects are skipped. The router is the
    // exception, since a text in its place throws.
    void resellerDashboard()
    {
        const ResellerDashboard d = ResellerDashboard::fromJson(
            obj("{\n"
                "            'router':{'id':12},\n"
                "            'stats':{'total':'25','online':7,'online_ratio':'0.28','offline':null,'expired':12.0},\n"
                "            'expiring_soon':{'a':1},\n"
                "            'interfaces':[{'name':'e1','running':'true'},'x',null,{'name':'e2','running':1}]}"));
        QCOMPARE(d.router.id, QStringLiteral("12"));
        QCOMPARE(d.stats.total, 25);
        QCOMPARE(d.stats.online, 7);
        QCOMPARE(d.stats.offline, 0);
        QCOMPARE(d.stats.expired, 0);
        // The ratio may come as text, as a real or as the whole number 1. Text that is no number
        // gives 0.0.
        QCOMPARE(d.stats.onlineRatio, 0.28);
        QVERIFY(d.expiringSoon.isEmpty());
        QCOMPARE(d.interfaces.size(), 2);
        QVERIFY(d.interfaces[0].running);
        // An interface counts as running for the text `true` but not for the number 1, the reverse
        // of `collectors_enabled` in the session user. The flag readers can't be swapped between
        // records.
        QVERIFY(!d.interfaces[1].running);
        QCOMPARE(ResellerDashboard::fromJson(obj("{'stats':{'online_ratio':1}}")).stats.onlineRatio, 1.0);
        QCOMPARE(ResellerDashboard::fromJson(obj("{'stats':{'online_ratio':'n/a'}}")).stats.onlineRatio, 0.0);
        QCOMPARE(ResellerDashboard::fromJson(obj("{}")), ResellerDashboard{});
        QVERIFY(throwsFormatError([&] { ResellerDashboard::fromJson(obj("{'router':'r1'}")); }));
        // Reals stay reals through the cache text.
        const auto back = parseJson(writeJson(d.toJson()));
        QCOMPARE(ResellerDashboard::fromJson(back->get_object()), d);
    }

    void debtsSnapshot()
    {
        const DebtsSnapshot s = DebtsSnapshot::fromJson(obj(
            "{\n"
            "            'router':{'id':'el-3','name':'EL'},\n"
            "            'summary':{'debtors_count':2,'total_debts_k':'5','total_debts_full':15000.9},\n"
            "            'debts':[{'username':'u1','total_debt_full':'15000','total_debt_k':15.5,'partial_locked':1,\n"
            "                      "
            "'unpaid_items':[{'type':'monthly','id':7,'row_username':'','plan':'Plus','amount_k':25.0}]},\n"
            "                     3,\n"
            "                     {'username':'u2','partial_locked':true}],\n"
            "            'pending_collections':2.7,\n"
            "            'pending_by_user':{'u1':5000,'u2':'7000'}}"));
        QCOMPARE(s.router.id, QStringLiteral("el-3"));
        // Amounts here have to be numbers: the texts 5 and 15000 both give 0, while the real
        // 15000.9 is cut to 15000 and not rounded up.
        QCOMPARE(s.summary.totalDebtsK, 0.0);
        QCOMPARE(s.summary.totalDebtsFull, 15000);
        QCOMPARE(s.debts.size(), 2);
        QCOMPARE(s.debts[0].totalDebtFull, 0);
        // Only a JSON true locks a debt; the number 1 does not.
        QVERIFY(!s.debts[0].partialLocked);
        QVERIFY(s.debts[1].partialLocked);
        const DebtItem& item = s.debts[0].unpaidItems.at(0);
        QCOMPARE(item.id, std::optional<QString>(QStringLiteral("7")));
        // An empty text and an absent member both read as no value, so code using these fields has
        // one case to handle. The numeric id, by contrast, becomes the text 7.
        QCOMPARE(item.rowUsername, std::nullopt);
        QCOMPARE(item.note, std::nullopt);
        QCOMPARE(s.pendingCollections, 2);
        // A pending amount given as text is left out altogether and not stored as 0, so `u2` has
        // no entry in the map.
        QCOMPARE(s.pendingByUser, (QMap<QString, qint64>{{QStringLiteral("u1"), 5000}}));

        // The cache form keeps everything, the pending collections too.
        const auto back = parseJson(writeJson(s.toJson()));
        QCOMPARE(DebtsSnapshot::fromJson(back->get_object()), s);
        // A wrong kind for the list itself throws, also one level down in `unpaid_items`, while a
        // single bad entry such as the 3 above is just skipped.
        QVERIFY(throwsFormatError([&] { DebtsSnapshot::fromJson(obj("{'debts':'x'}")); }));
        QVERIFY(throwsFormatError([&] { DebtsSnapshot::fromJson(obj("{'debts':[{'unpaid_items':'x'}]}")); }));
    }

    void outboxAndAccounts()
    {
        const PendingOperation op = PendingOperation::fromJson(
            obj("{'op_id':'a','kind':'markMonthPaid',\n"
                "            'args':[1],'created_at':'5','attempts':2.9,'replay_safe':1}"));
        // A list in place of the arguments gives an empty object. The texts and numbers around it
        // follow the strict rules: `'5'` gives 0, 2.9 is cut to 2, and the number 1 does not mark
        // an operation as safe to replay.
        QCOMPARE(op.args.size(), 0u);
        QCOMPARE(op.createdAt, 0);
        QCOMPARE(op.attempts, 2);
        QVERIFY(!op.replaySafe);
        // The copy gets real arguments and a true flag because `op` has those at their defaults,
        // and a round trip of defaults would not show whether they are stored.
        PendingOperation full = op;
        full.args = obj("{'month_key':'2024-05','amount_full':25000}");
        full.replaySafe = true;
        QCOMPARE(PendingOperation::fromJson(parseJson(writeJson(full.toJson()))->get_object()), full);

        // A saved account's time must be a number: text throws instead of giving 0, unlike
        // `created_at` above, and a real such as 12.5 is cut to 12.
        QVERIFY(throwsFormatError([&] { SavedAccount::fromJson(obj("{'last_used_at':'123'}")); }));
        QCOMPARE(SavedAccount::fromJson(obj("{'user_id':9,'last_used_at':12.5}")).userId, QStringLiteral("9"));
        QCOMPARE(SavedAccount::fromJson(obj("{'last_used_at':12.5}")).lastUsedAt, 12);

        const PendingCollections pc = PendingCollections::fromJson(
            obj("{'collections':[{'id':12,'amount':'25000','username':'u'}],'server_time':'t'}"));
        QCOMPARE(pc.collections.at(0).id, QStringLiteral("12"));
        // The amount of a collection may arrive as text, unlike the amounts in the debts snapshot.
        // With just a username in the record, the label falls back to it.
        QCOMPARE(pc.collections.at(0).amount, 25000);
        QCOMPARE(pc.collections.at(0).subscriberLabel(), QStringLiteral("u"));
    }

    void sessionUser()
    {
        const SessionUser u = SessionUser::fromJson(
            obj("{'id':15,'role':'collector','collectors_limit':7.9,\n"
                "            'collectors_enabled':1,'permissions':{'a':'1','b':1,'c':true,'d':'true','e':0}}"));
        QCOMPARE(u.id, QStringLiteral("15"));
        QCOMPARE(u.collectorsLimit, 7);
        QVERIFY(u.collectorsEnabled);
        QCOMPARE(u.lang, QStringLiteral("ar"));
        QCOMPARE(u.themeMode, QStringLiteral("dark"));
        // All five permissions are kept, the refused ones too. `keys(true)` then lists the granted
        // ones in key order: the text 1, the number 1 and true grant a right, while the text
        // `true` does not.
        QCOMPARE(u.permissions.size(), 5);
        QCOMPARE(
            u.permissions.keys(true), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(SessionUser::fromJson(parseJson(writeJson(u.toJson()))->get_object()), u);

        // The number 1 enables collectors but the text 1 does not, though the same text grants a
        // permission above.
        QVERIFY(!SessionUser::fromJson(obj("{'collectors_enabled':'1'}")).collectorsEnabled);
        QCOMPARE(SessionUser::fromJson(obj("{'collectors_limit':'12'}")).collectorsLimit, 12);
        QCOMPARE(SessionUser::fromJson(obj("{'collectors_limit':'many'}")).collectorsLimit, 0);
        QVERIFY(SessionUser::fromJson(obj("{'permissions':['a']}")).permissions.isEmpty());
    }

    void permissions_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("expected");
        // Both admin roles hold every right asked for here without an entry in the permission map;
        // a collector needs the entry.
        QTest::newRow("admin") << "admin" << false << true;
        QTest::newRow("super admin") << "super_admin" << false << true;
        QTest::newRow("collector granted") << "collector" << true << true;
        QTest::newRow("collector without") << "collector" << false << false;
        // A reply without a user must not grant every right.
        QTest::newRow("empty role") << "" << true << false;
        // An unknown role is refused even with the permission set, so a new role gets nothing
        // until the check knows it.
        QTest::newRow("unknown role") << "guest" << true << false;
    }

    void permissions()
    {
        QFETCH(QString, role);
        QFETCH(bool, granted);
        SessionUser u;
        u.role = role;
        if (granted)
            u.permissions.insert(QStringLiteral("view_logs"), true);
        QTEST(hasPermission(u, QStringLiteral("view_logs")), "expected");
    }

    void accountReplies()
    {
        const CurrentAccount a = CurrentAccount::fromJson(obj("{'routers':[{'id':3,'name':'R'}]}"));
        // A missing or null user gives an empty one, and missing or null routers an empty list.
        // Any other kind throws, as does a router that isn't an object, whereas other records skip
        // such entries.
        QCOMPARE(a.user.id, QString());
        QCOMPARE(a.routers.at(0).id, QStringLiteral("3"));
        const SignInResult s = SignInResult::fromJson(obj("{'token':'t','user':null,'routers':null,'expires_at':1}"));
        QCOMPARE(s.token, QStringLiteral("t"));
        QVERIFY(s.routers.isEmpty());
        QVERIFY(throwsFormatError([&] { CurrentAccount::fromJson(obj("{'user':'x'}")); }));
        QVERIFY(throwsFormatError([&] { CurrentAccount::fromJson(obj("{'routers':{}}")); }));
        QVERIFY(throwsFormatError([&] { CurrentAccount::fromJson(obj("{'routers':[1]}")); }));
    }

    void appSettings_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("lastTab");
        QTest::addColumn<QString>("hero");
        QTest::addColumn<QString>("chart");
        // The chart style depends on the hero style when it isn't given: `pulse` brings `ecg`,
        // `orbital` brings `capped`, `cockpit` brings `wave`, and the others here fall back to
        // `bars`. A null chart style counts as not given, and a stated one wins.
        QTest::newRow("empty") << "{}" << false << true << "classic"
                               << "bars";
        QTest::newRow("pulse") << "{'hero_style':'pulse'}" << false << true << "pulse"
                               << "ecg";
        QTest::newRow("orbital") << "{'hero_style':'orbital'}" << false << true << "orbital"
                                 << "capped";
        QTest::newRow("cockpit") << "{'hero_style':'cockpit','chart_style':null}" << false << true << "cockpit"
                                 << "wave";
        QTest::newRow("neon") << "{'hero_style':'neon'}" << false << true << "neon"
                              << "bars";
        QTest::newRow("own chart") << "{'hero_style':'pulse','chart_style':'matrix'}" << false << true << "pulse"
                                   << "matrix";
        // Only JSON booleans are taken for these two flags. The text `true` and the number 0 are
        // passed over and the defaults stay, false for the notice and true for the last tab.
        QTest::newRow("loose flags") << "{'notify_subscriber_expiry':'true','open_on_last_tab':0}" << false << true
                                     << "classic"
                                     << "bars";
        QTest::newRow("strict flags") << "{'notify_subscriber_expiry':true,'open_on_last_tab':false}" << true << false
                                      << "classic"
                                      << "bars";
    }

    void appSettings()
    {
        QFETCH(QString, json);
        const AppSettings s = AppSettings::fromJson(obj(json.toUtf8().constData()));
        QTEST(s.notifySubscriberExpiry, "notify");
        QTEST(s.openOnLastTab, "lastTab");
        QTEST(s.heroStyle, "hero");
        QTEST(s.chartStyle, "chart");
        // The stored form holds for each row, so a chart style filled in from the hero style must
        // read back as the same one.
        QCOMPARE(AppSettings::fromJson(s.toJson()), s);
    }

    void smallerRecords()
    {
        const DeviceAlertSettings d = DeviceAlertSettings::fromJson(obj(
            "{'enabled':1,'notify_via_app':'true','notify_on_recovery':true,\n"
            "                                                  'whatsapp_phone':7701,'offline_threshold_sec':'60'}"));
        QVERIFY(!d.enabled && !d.notifyViaApp && !d.notifyViaWhatsapp && d.notifyOnRecovery);
        // A threshold given as text is ignored and the default of 180 used, not the 60 it spells.
        QCOMPARE(d.offlineThresholdSec, 180);
        QCOMPARE(d.whatsappPhone, QStringLiteral("7701"));
        QVERIFY(!d.toJson().contains("updated_at"));
        // The built-in defaults turn the messages on, but a stored record without that member
        // reads as off, as checked above. The two must not be taken for each other.
        QVERIFY(defaultDeviceAlertSettings.notifyViaWhatsapp);

        const WhatsAppTemplates w = WhatsAppTemplates::fromJson(
            obj("{'send_on_clear':'Yes','send_on_partial':2,'clear_template':null,'reminder_template':'r'}"));
        // These flags are the loosest of the records here: `Yes` and the number 2 both switch
        // sending on, and `no` leaves it off.
        QVERIFY(w.sendOnClear && w.sendOnPartial);
        QCOMPARE(w.reminderTemplate, QStringLiteral("r"));
        QVERIFY(!WhatsAppTemplates::fromJson(obj("{'send_on_clear':'no'}")).sendOnClear);

        const Announcement a = Announcement::fromJson(obj("{'id':'12','pinned':'1','version':0}"));
        QCOMPARE(a.id, 12);
        QVERIFY(a.pinned && a.dismissible);
        // A version of 0 is raised to 1. The other absent members take their defaults: the type is
        // `info` and the notice can be dismissed.
        QCOMPARE(a.version, 1);
        QCOMPARE(a.type, QStringLiteral("info"));
        QVERIFY(!Announcement::fromJson(obj("{'dismissible':0}")).dismissible);
        QVERIFY(!Announcement::fromJson(obj("{'dismissible':'false'}")).dismissible);
        // Null keeps the default of true, while the number 0 and the text `false` do switch it
        // off, so absent and refused have to be told apart.
        QVERIFY(Announcement::fromJson(obj("{'dismissible':null}")).dismissible);

        const AnnouncementBoard b = AnnouncementBoard::fromJson(obj("{'orvex':[{'id':1}],'sas4':{},'earthlink':[]}"));
        // Three keys go in and two items come out: an object where a list belongs doesn't throw,
        // but a list entry that isn't an object does.
        QCOMPARE(b.items.size(), 2);
        QCOMPARE(AnnouncementBoard::fromJson(b.toJson()), b);
        QVERIFY(throwsFormatError([&] { AnnouncementBoard::fromJson(obj("{'orvex':[1]}")); }));
    }
};

// Gives the program a main with a core application and no GUI. The generated moc code is included
// below because the `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
