// EarthLink's loose answers: the alias readers, the three session records, the list and count
// unwrappers, both date forms, and the money, date and HTML texts.

#include "app/base/panel_json.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_texts.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The .value() call expects the parse to succeed, so a literal passed here has to be valid JSON.
// Bad input is tested inside valid JSON, such as the text "abc" where a number is read.
JsonValue json(const char* text)
{
    return parseJson(std::string_view(text)).value();
}

// Returns the object by value, because the JsonValue it is taken from is a temporary that ends
// with the return statement. The text must hold a JSON object, not a list or a bare value.
JsonObject object(const char* text)
{
    return json(text).as_object();
}

// A QDateTime made from a date and a time alone is in local time, so the expected values follow
// the zone of the machine that runs the test. The arguments go year, month, day, while the slash
// texts go day first: "5/3/2024" is local(2024, 3, 5).
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. QFETCH finds a column by name and type, so
// both must agree between the two slots.
class TestElReaders : public QObject
{
    Q_OBJECT

private slots:
    // One JSON row goes through all four readers, so the table also shows where they disagree
    // about the same value. Since -1 stands for an empty result, no row can expect a negative
    // number.
    void aliasReaders_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole"); // -1: none
        QTest::addColumn<double>("real"); // -1: none
        QTest::addColumn<bool>("flag");
        // The keys read are "a" then "A".
        QTest::newRow("absent") << QByteArray("{}") << QString() << qint64(-1) << -1.0 << false;
        // A null does not end the search: "a" is passed over and "A" is read. Its text "7"
        // converts to 7 and 7.0, but as a flag it is false.
        QTest::newRow("null skipped") << QByteArray(R"({"a":null,"A":"7"})") << u"7"_s << qint64(7) << 7.0 << false;
        // Text of spaces alone counts as absent, and the text taken from the next key comes back
        // trimmed, " 12 " as "12".
        QTest::newRow("blank text skipped")
            << QByteArray(R"({"a":"  ","A":" 12 "})") << u"12"_s << qint64(12) << 12.0 << false;
        // A JSON real loses its fraction and is not rounded: 3.9 gives 3, not 4. As a flag this
        // number counts as true.
        QTest::newRow("real truncated") << QByteArray(R"({"a":3.9})") << u"3.9"_s << qint64(3) << 3.9 << true;
        // Text is stricter than a number here: "12.5" has no whole reading at all, where the JSON
        // number 3.9 above was cut to 3.
        QTest::newRow("text with a fraction")
            << QByteArray(R"({"a":"12.5"})") << u"12.5"_s << qint64(-1) << 12.5 << false;
        // The real reader takes the comma as a thousands separator, so "1,250.5" is 1250.5, while
        // the string reader hands the text on with its comma.
        QTest::newRow("grouped text") << QByteArray(R"({"a":"1,250.5"})") << u"1,250.5"_s << qint64(-1) << 1250.5
                                      << false;
        // The choice of key comes before the conversion. "a" holds text, so it is chosen, and its
        // failure to convert does not send the number readers on to the 5 under "A".
        QTest::newRow("first present wins, unreadable")
            << QByteArray(R"({"a":"abc","A":5})") << u"abc"_s << qint64(-1) << -1.0 << false;
        // Zero is a value and not an absence: both number readers return a filled optional holding
        // 0, and the flag is false.
        QTest::newRow("zero") << QByteArray(R"({"A":0})") << u"0"_s << qint64(0) << 0.0 << false;
        // A JSON true has the text "true" but no number; it is not turned into 1.
        QTest::newRow("bool") << QByteArray(R"({"a":true})") << u"true"_s << qint64(-1) << -1.0 << true;
        QTest::newRow("text Active") << QByteArray(R"({"a":"Active"})") << u"Active"_s << qint64(-1) << -1.0 << true;
        // The trailing space is dropped from the text result, yet the flag is false for the value
        // as it was sent.
        QTest::newRow("text yes untrimmed") << QByteArray(R"({"a":"yes "})") << u"yes"_s << qint64(-1) << -1.0 << false;
        QTest::newRow("text online") << QByteArray(R"({"a":"ONLINE"})") << u"ONLINE"_s << qint64(-1) << -1.0 << true;
    }

    void aliasReaders()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        QFETCH(double, real);
        QFETCH(bool, flag);
        const JsonObject o = object(row.constData());
        QCOMPARE(readJsonString(o, {"a", "A"}), text);
        // Turns the table's -1 into an empty optional, so that "no value" and 0 stay apart: -1
        // becomes nullopt and 0 becomes an optional holding 0.
        QCOMPARE(readJsonInt(o, {"a", "A"}), whole < 0 ? std::nullopt : std::optional<qint64>(whole));
        QCOMPARE(readJsonDouble(o, {"a", "A"}), real < 0 ? std::nullopt : std::optional<double>(real));
        // The flag reader has no empty result, so an absent key and a false value look the same to
        // its caller.
        QCOMPARE(readJsonBool(o, {"a", "A"}), flag);
    }

    void subscriberRows()
    {
        // The user id from the user object when the row's own is blank; indexes as text and reals.
        ElSubscriber s
            = readElSubscriber(object(R"({"userID":" ","userObject":{"userId":"a1","UserIndex":9},"UserIndex":"17"})"));
        QCOMPARE(s.userId, u"a1"_s);
        // The row's own index wins over the one in the user object, so 17 is taken and not 9, and
        // its text form is converted.
        QCOMPARE(s.userIndex, 17);
        QCOMPARE(readElSubscriber(object(R"({"userIndex":3.9})")).userIndex, 3);
        // With no index on the row itself, the one in the user object is used.
        QCOMPARE(readElSubscriber(object(R"({"userObject":{"userIndex":4}})")).userIndex, 4);
        // The name falls back to the customer's, then to the user object's.
        QCOMPARE(readElSubscriber(object(R"({"CustomerFullName":"Ali Hasan"})")).displayName, u"Ali Hasan"_s);
        QCOMPARE(readElSubscriber(object(R"({"UserObject":{"DisplayName":"Zaid"}})")).displayName, u"Zaid"_s);

        // The two flags are read from one status text and do not exclude each other:
        // "Online_NoInternet" sets both, "no-net" sets only the second, and "Offline" sets neither
        // although it contains "line".
        const struct
        {
            const char* status;
            bool online;
            bool noInternet;
        } statuses[] = {{"Online_NoInternet", true, true}, {"Offline", false, false}, {"no-net", false, true},
            {"On line", true, false}};
        for (const auto& c : statuses) {
            // The status is pasted into the JSON as it stands, so a new entry in the table must
            // not contain a quote or a backslash.
            const QByteArray row = QByteArray(R"({"onlineStatus":")") + c.status + "\"}";
            const ElSubscriber r = readElSubscriber(object(row.constData()));
            // The third value of the macro is printed on failure, which tells the entries of this
            // loop apart.
            QVERIFY2(r.online == c.online && r.noInternet == c.noInternet, c.status);
        }

        // Here an absent key and a null differ: without the key the subscriber counts as active,
        // with a null he does not. The alias readers skip a null as if it were absent, so they
        // alone could not tell these two cases apart.
        const struct
        {
            const char* row;
            bool active;
        } actives[] = {{"{}", true}, {R"({"userActive":"Active"})", true}, {R"({"userActive":0})", false},
            {R"({"userActive":null})", false}, {R"({"UserActive":true})", true}};
        for (const auto& c : actives)
            QVERIFY2(readElSubscriber(object(c.row)).active == c.active, c.row);

        s = readElSubscriber(object(R"({"ExpirationDate":"5/3/2024 1:07:09 PM","activeDaysLeft":"12","IsBlocked":1})"));
        // The date is read day first and on the 12-hour clock: 5 March, and 1:07:09 PM becomes
        // 13:07:09.
        QCOMPARE(s.expiresAt, std::optional<QDateTime>(local(2024, 3, 5, 13, 7, 9)));
        QCOMPARE(s.activeDaysLeft, std::optional<qint64>(12));
        QVERIFY(s.blocked);
        // The row holds no refill date, so the field stays an empty optional and does not become
        // some default date.
        QVERIFY(!s.lastRefill);
    }

    void sessionAndPlanRows()
    {
        // The user object's index when it is 1 or more, else the row's, else the object's own.
        QCOMPARE(readElActiveSession(object(R"({"userObject":{"userIndex":5},"userIndex":2})")).userIndex, 5);
        QCOMPARE(readElActiveSession(object(R"({"userObject":{"userIndex":0},"userIndex":2})")).userIndex, 2);
        QCOMPARE(readElActiveSession(object(R"({"userObject":{"userIndex":0}})")).userIndex, 0);
        const ElActiveSession a
            = readElActiveSession(object(R"({"IPAddress":"10.0.0.7","CallerMAC":"AA:BB","HasNoInternet":"true"})"));
        QCOMPARE(a.ip, u"10.0.0.7"_s);
        QCOMPARE(a.mac, u"AA:BB"_s);
        // The flag came as the text "true" and not as a JSON boolean.
        QVERIFY(a.noInternet);

        QCOMPARE(readElAccountType(object(R"({"Price":"1,250.5"})")).price, 1250.5);
        // The price is a plain number without an empty state, so text that is no number gives 0.0
        // and looks the same as a price of zero.
        QCOMPARE(readElAccountType(object(R"({"price":"free"})")).price, 0.0);
        const ElAccountType t
            = readElAccountType(object(R"({"AccountIndex":"3","accountName":"Fiber 50","CanTest":1})"));
        QCOMPARE(t.accountIndex, 3);
        QCOMPARE(t.accountName, u"Fiber 50"_s);
        QVERIFY(t.canTest);
    }

    // The same value goes through a narrow and a wide unwrapper. The narrow one takes a bare list
    // or the list under itemsList or ItemsList; the wide one also finds lists under other keys.
    void listsAndCounts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("anyList");
        // With both keys present itemsList is taken, which the size shows: 2 entries and not the 1
        // of "items".
        QTest::newRow("itemsList") << QByteArray(R"({"itemsList":[{"a":1},{"a":2}],"items":[{}]})") << 2 << 2;
        QTest::newRow("ItemsList") << QByteArray(R"({"ItemsList":[{"a":1}]})") << 1 << 1;
        QTest::newRow("items only") << QByteArray(R"({"items":[{"a":1}]})") << 0 << 1;
        // The wide unwrapper passes over the number under "n" and takes the list under "rows".
        QTest::newRow("another list key") << QByteArray(R"({"n":1,"rows":[{"a":1},{"a":2},{"a":3}]})") << 0 << 3;
        // An object without a list counts as one record for the wide unwrapper, and as nothing for
        // the narrow one.
        QTest::newRow("no list: the object itself") << QByteArray(R"({"a":1})") << 0 << 1;
        // Only objects are kept from a list: the 5 is dropped and one entry remains in both
        // results.
        QTest::newRow("bare list, number skipped") << QByteArray(R"([5,{"a":1}])") << 1 << 1;
        QTest::newRow("text") << QByteArray(R"("x")") << 0 << 0;
    }

    void listsAndCounts()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, items);
        QFETCH(int, anyList);
        const JsonValue v = json(value.constData());
        // Only sizes are compared, so a row that must show which list was chosen needs lists of
        // different lengths.
        QCOMPARE(unwrapItemsList(v).size(), items);
        QCOMPARE(unwrapEarthlinkList(v).size(), anyList);
    }

    // The second argument is the count to fall back on when the answer has no numeric total.
    void totals()
    {
        // A real total is cut to a whole number, 1200.7 to 1200.
        QCOMPARE(totalCountOf(json(R"({"totalCount":1200.7})"), 5), 1200);
        QCOMPARE(totalCountOf(json(R"({"TotalCount":9})"), 5), 9);
        // A total sent as text is not converted, unlike in readJsonInt, so the fallback of 5 is
        // returned and not 9.
        QCOMPARE(totalCountOf(json(R"({"totalCount":"9"})"), 5), 5);
        QCOMPARE(totalCountOf(json(R"([1,2])"), 2), 2);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: none
        QTest::newRow("12-hour with seconds") << u"5/3/2024 1:07:09 PM"_s << local(2024, 3, 5, 13, 7, 9);
        // On the 12-hour clock 12 AM is hour 0 and 12 PM stays 12; only the hours 1 to 11 gain
        // twelve in the afternoon. This row and the next hold both ends of that rule.
        QTest::newRow("midnight hour") << u"5/3/2024 12:30 AM"_s << local(2024, 3, 5, 0, 30);
        QTest::newRow("noon stays") << u"5/3/2024 12:30 pm"_s << local(2024, 3, 5, 12, 30);
        QTest::newRow("T separator") << u"05/03/2024T12:30"_s << local(2024, 3, 5, 12, 30);
        // Spaces around the text are ignored, and a date without a time means midnight, which is
        // what local() gives by default.
        QTest::newRow("date alone") << u" 5/3/2024 "_s << local(2024, 3, 5);
        // April has 30 days, so the 31st becomes 1 May; the date is carried over and not refused.
        QTest::newRow("day rolls over") << u"31/4/2024"_s << local(2024, 5, 1);
        // A month above 12 carries into the year: month 13 of 2024 is January 2025.
        QTest::newRow("month rolls over") << u"1/13/2024"_s << local(2025, 1, 1);
        // The Z marks the time as UTC, so the expected value is built in UTC and then converted to
        // local time. The ISO rows below have no zone and are read as local time.
        QTest::newRow("ISO in UTC") << u"2024-03-05T10:00:00Z"_s
                                    << QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC).toLocalTime();
        // The fraction counts as a part of a second: .250 adds 250 ms.
        QTest::newRow("ISO with a space and a fraction")
            << u"2024-03-05 10:00:00.250"_s << local(2024, 3, 5, 10).addMSecs(250);
        QTest::newRow("ISO date") << u"2024-03-05"_s << local(2024, 3, 5);
        QTest::newRow("a word") << u"soon"_s << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = parseEarthlinkDate(text);
        // Checked before the value is read: a failed QCOMPARE leaves the function, and the test
        // below dereferences got only when it holds a date.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected);
    }

    // Amounts are shown without a fraction. A half is rounded away from zero, and the thousands
    // are grouped with commas in both languages.
    void money_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped, English") << u"en"_s << 1234567.0 << u"1,234,567 IQD"_s;
        QTest::newRow("grouped, Arabic") << u"ar"_s << 1234567.0 << u"1,234,567 د.ع"_s;
        QTest::newRow("zero") << u"ar"_s << 0.0 << u"0 د.ع"_s;
        QTest::newRow("negative") << u"en"_s << -2500.0 << u"-2,500 IQD"_s;
        QTest::newRow("only ar is Arabic") << u"ku"_s << 5000.0 << u"5,000 IQD"_s;
        // Rounding comes before grouping: 999.5 becomes 1000 and only then gets its comma.
        QTest::newRow("half up") << u"en"_s << 999.5 << u"1,000 IQD"_s;
        QTest::newRow("fraction") << u"en"_s << 1234.5 << u"1,235 IQD"_s;
        // Rounding halves upward would give -2 here; away from zero gives -3.
        QTest::newRow("negative half away from zero") << u"en"_s << -2.5 << u"-3 IQD"_s;
    }

    void money()
    {
        QFETCH(QString, lang);
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(formatIqdForLang(lang, amount), text);
    }

    // A balance may come as a number, as an object with a number under "value", or as text. The
    // function takes a pointer, so that a null pointer can stand for no balance.
    void balanceValues()
    {
        const QString expected = u"15,000 IQD"_s;
        const JsonValue number = json("15000");
        const JsonValue wrapped = json(R"({"value":15000})");
        const JsonValue text = json(R"(" 15000 ")");
        QCOMPARE(formatIqdValue(u"en"_s, &number), expected);
        QCOMPARE(formatIqdValue(u"en"_s, &wrapped), expected);
        QCOMPARE(formatIqdValue(u"en"_s, &text), expected);
        const JsonValue decimal = json(R"("12.6")");
        QCOMPARE(formatIqdValue(u"en"_s, &decimal), u"13 IQD"_s);
        const JsonValue word = json(R"("abc")");
        // Inside the wrapper only a number counts: "15000" as text gives the dash here, although
        // the same text without the wrapper is accepted above.
        const JsonValue noValue = json(R"({"value":"15000"})");
        QCOMPARE(formatIqdValue(u"en"_s, &word), u"—"_s);
        QCOMPARE(formatIqdValue(u"en"_s, &noValue), u"—"_s);
        QCOMPARE(formatIqdValue(u"en"_s, nullptr), u"—"_s);
    }

    void dateTexts()
    {
        QCOMPARE(formatElDate(local(2024, 3, 5, 14, 7)), u"2024/03/05"_s);
        // With the second argument the time follows after two spaces, on the 12-hour clock without
        // a leading zero: 14:07 becomes 2:07 PM.
        QCOMPARE(formatElDate(local(2024, 3, 5, 14, 7), true), u"2024/03/05  2:07 PM"_s);
        QCOMPARE(formatElDate(std::nullopt), u"—"_s);
    }

    // The expected texts depend on the order of the steps: tags go first, then the references are
    // decoded, and then spaces and blank lines are tidied.
    void html_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraph and list")
            << u"<p>Hello&nbsp;<b>all</b></p><ul><li>One</li><li>Two</li></ul>"_s << u"Hello all\n\n•  One\n\n•  Two"_s;
        QTest::newRow("breaks either case") << u"A<br>B<BR/>C"_s << u"A\nB\nC"_s;
        // A script goes with its content, even when the tag has attributes and the content runs
        // over a line break.
        QTest::newRow("script dropped") << u"<script type=\"x\">alert(1)\n</script>word"_s << u"word"_s;
        QTest::newRow("numeric reference") << u"&#1576;"_s << u"ب"_s;
        // Decoded twice: "&amp;lt;" becomes "&lt;" and then "<". The result looks like a tag but
        // stays, so no tags may be stripped after decoding.
        QTest::newRow("double-escaped lt") << u"&amp;lt;b&amp;gt;"_s << u"<b>"_s;
        QTest::newRow("quotes") << u"&quot;it&#39;s&rsquo;"_s << u"\"it's’"_s;
        // Each line is trimmed, and the run of four line breaks shrinks to one blank line.
        QTest::newRow("blank runs and trimmed lines") << u"  a  \n\n\n\n  b "_s << u"a\n\nb"_s;
        // Unicode ends at 1114111 (hexadecimal 10FFFF), so 99999999 names no character and the
        // reference is left as it was written.
        QTest::newRow("no such character stays") << u"x&#99999999;"_s << u"x&#99999999;"_s;
    }

    void html()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(htmlToPlainText(html), text);
    }

    // arOrEn takes no language and goes by the one set last, so the order of these calls matters.
    // The setting stays "ar" when this test ends, so a test that needs a language must set it
    // itself.
    void textLanguage()
    {
        setEarthlinkUiLanguage(u"en"_s);
        QCOMPARE(arOrEn(u"نعم"_s, u"yes"_s), u"yes"_s);
        setEarthlinkUiLanguage(u"ar"_s);
        QCOMPARE(arOrEn(u"نعم"_s, u"yes"_s), u"نعم"_s);
    }
};

// Runs with a QCoreApplication, so no display is needed, but tests in this class cannot create
// widgets.
QTEST_GUILESS_MAIN(TestElReaders)
#include "tst_el_readers.moc"
