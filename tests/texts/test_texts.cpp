/*
 * Checks language and theme codes, text lookup, whole-number parsing, name isolation, permissions
 * and the table of interface texts. The checks are mostly data-driven: a slot ending in _data
 * fills rows, and the slot of the same name then runs once for each row. Lookup and parsing are
 * tried on small tables built here, while the compiled-in table is compared with a key list read
 * from a fixture file and with wordings written out below. The process-wide language is the one
 * piece of state the tests share, so a test that sets it holds a guard that puts the old code
 * back.
 */
#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/net/session_user.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Restores the process language after a test that changes it.
struct LanguageGuard
{
    // Read when the guard is constructed, so the guard has to be declared before the first setCode
    // of a test; declared later, it would save the test's own language.
    QString saved = LanguageScope::current().code();
    // Runs on a failed check too, because QCOMPARE and QVERIFY leave the test function with a
    // plain return.
    ~LanguageGuard() { LanguageScope::current().setCode(saved); }
};

// One key has both languages and two keys have just one, so each step of the fallback can be
// reached. All three stand in keys, while en and ar hold two entries each.
AppTextTable smallTable()
{
    // Built by hand and passed to lookupText directly, which keeps the fallback test independent
    // of the wording in the compiled-in table.
    AppTextTable t;
    t.keys = {QStringLiteral("both"), QStringLiteral("english_only"), QStringLiteral("arabic_only")};
    t.en.insert(QStringLiteral("both"), QStringLiteral("Both"));
    t.ar.insert(QStringLiteral("both"), QStringLiteral("كلاهما"));
    t.en.insert(QStringLiteral("english_only"), QStringLiteral("English"));
    t.ar.insert(QStringLiteral("arabic_only"), QStringLiteral("عربي"));
    return t;
}

// Gives one key per line in file order. A file that can't be opened gives an empty list instead of
// a failure here; the size check in tableHoldsExactlyTheKeys is what reports it.
QStringList fixtureKeys()
{
    // The macro comes from the build and must expand to a string literal, since QStringLiteral
    // works on literals alone.
    QFile file(QStringLiteral(ORVEX_TEXT_KEYS_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts keeps the final newline from producing an empty key. The split is on
    // the line feed only, so a carriage return would stay at the end of a key.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The placeholders of a text, sorted: printf-like and named with "%", and named in braces.
QStringList placeholdersOf(const QString& text)
{
    // Only ASCII letters and underscores continue a name, so an Arabic question mark or letter
    // right after it ends the match: "%name؟" gives "%name". Latin letters written directly after
    // "%s" would be taken into the name, and "%1" isn't found at all. Being static, the pattern is
    // compiled once for the thousands of calls.
    static const QRegularExpression pattern(QStringLiteral("%[A-Za-z_]+|\\{[A-Za-z_]+\\}"));
    QStringList found;
    for (const auto& match : pattern.globalMatch(text))
        found << match.captured();
    // Sorting lets the two languages use their placeholders in different word order. Repeats are
    // kept, so a text with {currency} four times needs a translation that has it four times too.
    found.sort();
    return found;
}

// A placeholder misspelled the same way in both languages passes the comparison between them and
// is caught by this list alone. A text that brings in a new placeholder needs an entry here.
const QStringList kKnownPlaceholders = {u"%s"_s, u"%d"_s, u"%name"_s, u"%item"_s, u"%plan"_s, u"%sent"_s, u"%skipped"_s,
    u"%total"_s, u"%a"_s, u"%b"_s, u"{n}"_s, u"{total}"_s, u"{name}"_s, u"{amount}"_s, u"{currency}"_s, u"{details}"_s,
    u"{old_end}"_s, u"{new_end}"_s, u"{expired}"_s, u"{disabled}"_s, u"{unlimited}"_s, u"{queued}"_s, u"{waiting}"_s,
    u"{nophone}"_s, u"{on}"_s, u"{all}"_s, u"{months_count}"_s, u"{paid}"_s, u"{date}"_s, u"{paid_total}"_s,
    u"{remaining}"_s};

// The only keys whose text is the same in both languages.
const QStringList kSameInBothLanguages
    = {u"login_playstore_label"_s, u"wa_pair_phone_hint"_s, u"mikrotik_username_placeholder"_s, u"queues"_s};

} // namespace

// Qt Test calls the private slots in the order they are declared and pairs each one with its _data
// slot by name, so renaming one of a pair means renaming both.
class TestTexts : public QObject
{
    Q_OBJECT

private slots:
    void normalizeLanguage_data();
    void normalizeLanguage();
    void normalizeThemeMode_data();
    void normalizeThemeMode();
    void lookupFallsBack_data();
    void lookupFallsBack();
    void languageByCode_data();
    void languageByCode();
    void translateFollowsScope();
    void parseIntText_data();
    void parseIntText();
    void intFromTextField();
    void isolatedName_data();
    void isolatedName();
    void userHasPermission_data();
    void userHasPermission();
    void parseTable_data();
    void parseTable();
    void builtInTableIsCompiledIn();
    void tableHoldsExactlyTheKeys();
    void everyKeyInBothLanguages_data();
    void everyKeyInBothLanguages();
    void tellingRows_data();
    void tellingRows();
    void defaultTemplates_data();
    void defaultTemplates();
};

// After trimming and lower-casing, just "ar" itself counts as Arabic; the other codes in the rows,
// the empty one included, end as "en".
void TestTexts::normalizeLanguage_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ar") << QStringLiteral("ar") << QStringLiteral("ar");
    QTest::newRow("upper case, trailing blank") << QStringLiteral("AR ") << QStringLiteral("ar");
    QTest::newRow("leading blank, mixed case") << QStringLiteral(" aR") << QStringLiteral("ar");
    QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("en");
    QTest::newRow("fa") << QStringLiteral("fa") << QStringLiteral("en");
    QTest::newRow("tr") << QStringLiteral("tr") << QStringLiteral("en");
    QTest::newRow("ku") << QStringLiteral("ku") << QStringLiteral("en");
    QTest::newRow("empty") << QString() << QStringLiteral("en");
    // The region isn't stripped, so "ar-IQ" becomes "en" here. Compare languageByCode, where the
    // same code, used without normalizing, still reads from right to left.
    QTest::newRow("regional arabic") << QStringLiteral("ar-IQ") << QStringLiteral("en");
}

void TestTexts::normalizeLanguage()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The orvex:: is needed: inside this member function the bare name would find the test slot,
    // which takes no arguments. The same holds for the other slots named after the function they
    // test.
    QCOMPARE(orvex::normalizeLanguage(input), expected);
}

// "light" is the one value recognised, after trimming and lower-casing. "system" and the empty
// text land on "dark" like an unknown mode.
void TestTexts::normalizeThemeMode_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("light") << QStringLiteral("light") << QStringLiteral("light");
    QTest::newRow("blanks, capital") << QStringLiteral(" Light ") << QStringLiteral("light");
    QTest::newRow("system") << QStringLiteral("system") << QStringLiteral("dark");
    QTest::newRow("empty") << QString() << QStringLiteral("dark");
    QTest::newRow("dark") << QStringLiteral("DARK") << QStringLiteral("dark");
}

void TestTexts::normalizeThemeMode()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(orvex::normalizeThemeMode(input), expected);
}

// The rows walk the lookup in its order: the text of the asked language, then that of the other
// language, then the key itself. A caller therefore gets something to show even for a key that
// exists nowhere.
void TestTexts::lookupFallsBack_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("arabic") << QStringLiteral("ar") << QStringLiteral("both") << QStringLiteral("كلاهما");
    // The code is normalized inside the lookup: "AR " with its capital letters and blank finds the
    // Arabic text.
    QTest::newRow("arabic spelled loosely")
        << QStringLiteral("AR ") << QStringLiteral("both") << QStringLiteral("كلاهما");
    QTest::newRow("other code reads english")
        << QStringLiteral("ku") << QStringLiteral("both") << QStringLiteral("Both");
    QTest::newRow("arabic missing, english used")
        << QStringLiteral("ar") << QStringLiteral("english_only") << QStringLiteral("English");
    QTest::newRow("english missing, arabic used")
        << QStringLiteral("en") << QStringLiteral("arabic_only") << QStringLiteral("عربي");
    QTest::newRow("missing everywhere gives the key")
        << QStringLiteral("ar") << QStringLiteral("no_such_key") << QStringLiteral("no_such_key");
}

void TestTexts::lookupFallsBack()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(lookupText(smallTable(), language, key), expected);
}

// Each code is put to three functions whose fallbacks differ, so one row can give three unlike
// answers. None of them normalizes the code first, as the upper case row shows.
void TestTexts::languageByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("picksArabic");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    // The staff's announcement screens fall back the other way: English only for "en".
    QTest::addColumn<bool>("staffPicksEnglish");
    QTest::newRow("ar") << QStringLiteral("ar") << true << Qt::RightToLeft << false;
    // For "ar-IQ" pickByLanguage gives the English text and englishOrArabic the Arabic one, while
    // the direction is right to left. Text choice compares the whole code, but the direction
    // accepts a regional form.
    QTest::newRow("regional arabic") << QStringLiteral("ar-IQ") << false << Qt::RightToLeft << false;
    QTest::newRow("en") << QStringLiteral("en") << false << Qt::LeftToRight << true;
    QTest::newRow("tr") << QStringLiteral("tr") << false << Qt::LeftToRight << false;
    // "AR" isn't equal to "ar" here, so it reads as a foreign code: English text, left to right,
    // and Arabic on the staff screens.
    QTest::newRow("upper case AR") << QStringLiteral("AR") << false << Qt::LeftToRight << false;
    QTest::newRow("empty") << QString() << false << Qt::LeftToRight << false;
}

void TestTexts::languageByCode()
{
    QFETCH(QString, code);
    QFETCH(bool, picksArabic);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, staffPicksEnglish);
    const QString ar = QStringLiteral("نعم");
    const QString en = QStringLiteral("yes");
    // First the overloads that are given a code. They run before the scope is touched, so their
    // results can't come from the language set below.
    QCOMPARE(pickByLanguage(code, ar, en), picksArabic ? ar : en);
    QCOMPARE(englishOrArabic(code, ar, en), staffPicksEnglish ? en : ar);
    QCOMPARE(textDirectionOf(code), direction);

    // From here the same expectations are put to the overloads without a code, which read the
    // process language.
    LanguageGuard guard;
    LanguageScope::current().setCode(code);
    // The scope keeps the code exactly as it was set: "AR" comes back as "AR" and an empty code as
    // empty. Normalizing is left to those who read it.
    QCOMPARE(languageCodeOf(), code);
    QCOMPARE(pickByLanguage(ar, en), picksArabic ? ar : en);
    QCOMPARE(englishOrArabic(ar, en), staffPicksEnglish ? en : ar);
    QCOMPARE(textDirectionOf(), direction);
}

void TestTexts::translateFollowsScope()
{
    LanguageGuard guard;
    LanguageScope& scope = LanguageScope::current();
    // Arabic is set before the spy is attached, so the change from whatever language the process
    // started with isn't counted.
    scope.setCode(QStringLiteral("ar"));
    QSignalSpy spy(&scope, &LanguageScope::codeChanged);

    QCOMPARE(translate("login_title"), QStringLiteral("تسجيل الدخول"));
    // The one real change the spy should see, from "ar" to "en". The next translate call has to
    // follow it at once, with no event loop turn in between.
    scope.setCode(QStringLiteral("en"));
    QCOMPARE(translate("login_title"), QStringLiteral("Sign in"));
    // The overload for QString must agree with the one for a plain character literal.
    QCOMPARE(translate(QStringLiteral("login_title")), QStringLiteral("Sign in"));
    // Setting the language that is already in force must not emit codeChanged, which is why the
    // count below stays at 1.
    scope.setCode(QStringLiteral("en"));
    QCOMPARE(spy.count(), 1);
    // The signal carries the new code as its first argument.
    QCOMPARE(spy.first().first().toString(), QStringLiteral("en"));
    QCOMPARE(translate("not_a_key"), QStringLiteral("not_a_key"));
}

// The digits column is the text with everything but digits removed and other digit forms turned
// into ASCII; the expected column is the number read from it. An empty optional means no number,
// which is different from 0.
void TestTexts::parseIntText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<std::optional<qint64>>("expected");
    using V = std::optional<qint64>;
    QTest::newRow("ascii") << QStringLiteral("42") << QStringLiteral("42") << V(42);
    QTest::newRow("arabic-indic") << QStringLiteral("١٢٣") << QStringLiteral("123") << V(123);
    // The zero in front survives in the digits, "0459", and disappears only in the number, 459.
    QTest::newRow("extended arabic-indic") << QStringLiteral("۰۴۵۹") << QStringLiteral("0459") << V(459);
    QTest::newRow("grouped with commas") << QStringLiteral("1,250,000") << QStringLiteral("1250000") << V(1250000);
    // The Arabic thousands separator, the blank, the letters and the dot of the currency unit all
    // drop out, leaving 1250.
    QTest::newRow("arabic separators and unit") << QStringLiteral("١٬٢٥٠ د.ع") << QStringLiteral("1250") << V(1250);
    // The sign isn't a digit and goes the same way as a separator, so "-5" is read as 5.
    QTest::newRow("minus sign dropped") << QStringLiteral("-5") << QStringLiteral("5") << V(5);
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << QStringLiteral("7") << V(7);
    QTest::newRow("letters only") << QStringLiteral("abc") << QString() << V();
    QTest::newRow("empty") << QString() << QString() << V();
    QTest::newRow("largest 64-bit") << QStringLiteral("9223372036854775807") << QStringLiteral("9223372036854775807")
                                    << V(std::numeric_limits<qint64>::max());
    // One above the largest qint64 gives no value instead of wrapping round or stopping at the
    // maximum. The digits are still returned in full, since that step has no limit.
    QTest::newRow("one past 64-bit") << QStringLiteral("9223372036854775808") << QStringLiteral("9223372036854775808")
                                     << V();
    QTest::newRow("25 digits") << QStringLiteral("1234567890123456789012345")
                               << QStringLiteral("1234567890123456789012345") << V();
    // The limit applies to the value and not to the count of digits: this text is longer than the
    // largest qint64, yet it is read as 7.
    QTest::newRow("zeros in front fit") << QStringLiteral("0000000000000000000000007")
                                        << QStringLiteral("0000000000000000000000007") << V(7);
}

void TestTexts::parseIntText()
{
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QFETCH(std::optional<qint64>, expected);
    // The digit step is checked by itself first, so a failure shows whether the filtering or the
    // conversion went wrong.
    QCOMPARE(toAsciiDigits(text), digits);
    QCOMPARE(orvex::parseIntText(text), expected);
}

// A shown name is wrapped in a first-strong isolate and its closing mark, so its direction can't
// reorder the words around it. In front stands a left-to-right mark for a Latin name or a
// right-to-left mark for an Arabic one.
void TestTexts::isolatedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), lrm(QChar(0x200E)), rlm(QChar(0x200F));
    QTest::newRow("latin") << u"Ali"_s << lrm + fsi + u"Ali"_s + pdi;
    QTest::newRow("arabic") << u"علي حسن"_s << rlm + fsi + u"علي حسن"_s + pdi;
    // Digits have no strong direction, so there is nothing to choose a mark by and the isolate
    // stands alone.
    QTest::newRow("digits only") << u"0770"_s << fsi + u"0770"_s + pdi;
    // Each break character becomes a blank of its own, so a carriage return with its line feed
    // leaves two blanks and the name stays on one line.
    QTest::newRow("line breaks") << u"Ali\r\nHassan"_s << lrm + fsi + u"Ali  Hassan"_s + pdi;
    // The tab, the control character and the Unicode line separator count as breaks too and give
    // one blank each.
    QTest::newRow("controls and separators") << u"A\tB\u0007C\u2028D"_s << lrm + fsi + u"A B C D"_s + pdi;
    // An override would force the letters of the name into reverse order. It is removed without a
    // blank in its place.
    QTest::newRow("unclosed override") << u"\u202Eevil"_s << lrm + fsi + u"evil"_s + pdi;
    // A closing mark inside the name would end the outer isolate early and leave the rest of the
    // name unprotected, so isolates the name brings along are taken out.
    QTest::newRow("isolates of its own") << u"a\u2069b\u2067c"_s << lrm + fsi + u"abc"_s + pdi;
    // The joiner decides how neighbouring Arabic letters connect, so removing it would change how
    // the name is written. It is kept, and so is a plain direction mark.
    QTest::newRow("joiners and marks kept") << u"لا\u200Dم\u200F"_s << rlm + fsi + u"لا\u200Dم\u200F"_s + pdi;
    // An empty name stays empty, without invisible marks, so an isEmpty check on the result still
    // works.
    QTest::newRow("empty") << QString() << QString();
}

void TestTexts::isolatedName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(orvex::isolatedName(name), shown);
}

void TestTexts::intFromTextField()
{
    // A type with just a text() method is enough for the function, so the test needs no widget and
    // no GUI application.
    struct Field
    {
        QString value;
        QString text() const { return value; }
    };
    // Arabic-Indic digits grouped with an ASCII comma: both forms are handled in one text, and the
    // result is 25000.
    QCOMPARE(orvex::intFromTextField(Field{QStringLiteral("٢٥,٠٠٠")}), std::optional<qint64>(25000));
    QCOMPARE(orvex::intFromTextField(Field{}), std::nullopt);
}

void TestTexts::userHasPermission_data()
{
    QTest::addColumn<std::optional<SessionUser>>("user");
    QTest::addColumn<std::optional<QString>>("permission");
    QTest::addColumn<bool>("allowed");
    // Every user built here has the same map: one key granted, one stored as false, and others
    // absent. Rows with the same key thus differ by role alone.
    const auto userWithRole = [](const QString& role) {
        SessionUser user;
        user.role = role;
        user.permissions.insert(u"activate"_s, true);
        user.permissions.insert(u"send_messages"_s, false);
        return std::optional<SessionUser>(user);
    };
    // Typed as the column is, because Qt Test stores a cell under its own type and a bare
    // std::nullopt wouldn't match.
    const std::optional<QString> none;
    QTest::newRow("signed out") << std::optional<SessionUser>() << none << true;
    QTest::newRow("manager without a key") << userWithRole(u"admin"_s) << none << true;
    // For a manager the map isn't decisive: he is allowed although the key is stored as false.
    QTest::newRow("manager, key he lacks") << userWithRole(u"admin"_s) << std::optional(u"send_messages"_s) << true;
    QTest::newRow("super admin") << userWithRole(u"super_admin"_s) << none << true;
    // With no key named, the question is about the role alone, and a collector isn't enough for
    // that.
    QTest::newRow("collector without a key") << userWithRole(u"collector"_s) << none << false;
    QTest::newRow("collector, granted") << userWithRole(u"collector"_s) << std::optional(u"activate"_s) << true;
    // The key is in the map but holds false, so its value is what counts and not its presence.
    QTest::newRow("collector, refused") << userWithRole(u"collector"_s) << std::optional(u"send_messages"_s) << false;
    // The role is needed besides the key: "activate" is granted in the map, yet a user with no
    // role is refused.
    QTest::newRow("empty role") << userWithRole(QString()) << std::optional(u"activate"_s) << false;
    QTest::newRow("unknown role") << userWithRole(u"guest"_s) << none << false;
    // A key the map doesn't hold counts as refused, so a new permission is off for collectors
    // until it is granted.
    QTest::newRow("collector, unknown key") << userWithRole(u"collector"_s) << std::optional(u"delete_all"_s) << false;
}

void TestTexts::userHasPermission()
{
    QFETCH(std::optional<SessionUser>, user);
    QFETCH(std::optional<QString>, permission);
    QFETCH(bool, allowed);
    QCOMPARE(orvex::userHasPermission(user, permission), allowed);
}

// A table is a header line and then one line per key with the key, English and Arabic separated by
// tabs. Bad lines are skipped and counted while the good ones around them are still read.
void TestTexts::parseTable_data()
{
    QTest::addColumn<QString>("tsv");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("firstEnglish");
    QTest::addColumn<QString>("firstArabic");
    QTest::addColumn<int>("errors");
    const QString header = QStringLiteral("key\ten\tar\n");
    QTest::newRow("plain") << header + QStringLiteral("a\tA\tأ\nb\tB\tب\n") << QStringList{u"a"_s, u"b"_s}
                           << QStringLiteral("A") << QStringLiteral("أ") << 0;
    // In the table a backslash with n is a line break and a doubled backslash is a single one.
    // Arabic text ending in two backslashes and n must therefore end in a backslash and the letter
    // n, which works only if the escapes are read from left to right in one pass.
    QTest::newRow("line breaks and backslashes")
        << header + QStringLiteral("a\tone\\ntwo\tو\\\\ن\\\\n\n") << QStringList{u"a"_s} << QStringLiteral("one\ntwo")
        << QStringLiteral("و\\ن\\n") << 0;
    // The carriage return must not end up in the last column, and the last line counts even
    // without a newline after it.
    QTest::newRow("crlf, no final newline")
        << QStringLiteral("key\ten\tar\r\na\tA\tأ\r\nb\tB\tب") << QStringList{u"a"_s, u"b"_s} << QStringLiteral("A")
        << QStringLiteral("أ") << 0;
    // Four errors: "b" has two columns, the next line has an empty key, "c" has four columns, and
    // the second "a" is a duplicate. The first "a" keeps its texts, so English is "A" and not
    // "A2".
    QTest::newRow("malformed rows skipped")
        << header + QStringLiteral("a\tA\tأ\nb\tonly english\n\tX\tY\nc\tC\tج\textra\na\tA2\tأ2\n")
        << QStringList{u"a"_s} << QStringLiteral("A") << QStringLiteral("أ") << 4;
    // A missing header is one error, but the first line is then read as data and not thrown away.
    QTest::newRow("header missing") << QStringLiteral("a\tA\tأ\n") << QStringList{u"a"_s} << QStringLiteral("A")
                                    << QStringLiteral("أ") << 1;
}

void TestTexts::parseTable()
{
    QFETCH(QString, tsv);
    QFETCH(QStringList, keys);
    QFETCH(QString, firstEnglish);
    QFETCH(QString, firstArabic);
    QFETCH(int, errors);
    const AppTextParseResult parsed = parseAppTextTable(tsv);
    QCOMPARE(parsed.table.keys, keys);
    // first() needs a non-empty list, so each row has to expect at least one key.
    QCOMPARE(parsed.table.en.value(keys.first()), firstEnglish);
    QCOMPARE(parsed.table.ar.value(keys.first()), firstArabic);
    QCOMPARE(parsed.errors.size(), errors);
}

void TestTexts::builtInTableIsCompiledIn()
{
    const AppTextTable& table = appTextTable();
    QVERIFY(!table.keys.isEmpty());
    QCOMPARE(table.keys.first(), QStringLiteral("app_title"));
    // Both calls must return the same object. Callers can hold the reference, and the table isn't
    // built again for each lookup.
    QCOMPARE(&appTextTable(), &table);
}

void TestTexts::tableHoldsExactlyTheKeys()
{
    const QStringList keys = fixtureKeys();
    // Guards the comparisons below against a list that is empty or cut short, and gives the real
    // reason for the failure.
    QVERIFY2(keys.size() > 1000, "the key list of the fixture was not read");
    const AppTextTable& table = appTextTable();
    // The lists are compared in order, so a new key has to stand at the same place in the table
    // and in the fixture file.
    QCOMPARE(table.keys, keys);
    // Equal sizes, along with the check of each key in everyKeyInBothLanguages, leave no room for
    // a text whose key isn't listed.
    QCOMPARE(table.ar.size(), keys.size());
    QCOMPARE(table.en.size(), keys.size());
}

// One row for each key, named after it, so a failure names the text at fault and the other keys
// are still checked.
void TestTexts::everyKeyInBothLanguages_data()
{
    QTest::addColumn<QString>("key");
    for (const QString& key : fixtureKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void TestTexts::everyKeyInBothLanguages()
{
    QFETCH(QString, key);
    const AppTextTable& table = appTextTable();
    // Asked of the two maps directly, because a lookup falls back to the other language and would
    // hide a missing translation.
    QVERIFY(table.ar.contains(key));
    QVERIFY(table.en.contains(key));
    const QString ar = table.ar.value(key);
    const QString en = table.en.value(key);
    // A text of blanks alone counts as missing.
    QVERIFY(!ar.trimmed().isEmpty());
    QVERIFY(!en.trimmed().isEmpty());
    QCOMPARE(placeholdersOf(ar), placeholdersOf(en));
    for (const QString& placeholder : placeholdersOf(en))
        QVERIFY2(kKnownPlaceholders.contains(placeholder), qPrintable(placeholder));
    // Works both ways: equal texts fail unless the key is listed, which catches a text left
    // untranslated, and a listed key fails once its two texts differ.
    QCOMPARE(ar == en, kSameInBothLanguages.contains(key));
    QCOMPARE(appText(u"ar", key), ar);
    QCOMPARE(appText(u"en", key), en);
}

// A sample of exact wordings, compared letter for letter, down to the long dashes, the ellipsis
// character and the final full stops. A change of wording in the table has to be made here as
// well.
void TestTexts::tellingRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("arabic");
    QTest::newRow("app_title") << QStringLiteral("app_title") << QStringLiteral("MikroTik Velmora")
                               << QStringLiteral("المركز الرئيسي للتحكم");
    QTest::newRow("offline_message") << QStringLiteral("offline_message") << QStringLiteral("Your phone is offline")
                                     << QStringLiteral("هاتفك غير متصل بالإنترنت");
    QTest::newRow("subscriber_state_changed")
        << QStringLiteral("subscriber_state_changed") << QStringLiteral("Subscriber state changed — list refreshed")
        << QStringLiteral("تغيّرت حالة المشترك — حُدّثت القائمة");
    QTest::newRow("login_title") << QStringLiteral("login_title") << QStringLiteral("Sign in")
                                 << QStringLiteral("تسجيل الدخول");
    QTest::newRow("login") << QStringLiteral("login") << QStringLiteral("Login") << QStringLiteral("دخول");
    QTest::newRow("username") << QStringLiteral("username") << QStringLiteral("Username")
                              << QStringLiteral("يوزر المستخدم");
    QTest::newRow("password") << QStringLiteral("password") << QStringLiteral("Password")
                              << QStringLiteral("كلمة المرور");
    QTest::newRow("remember_me") << QStringLiteral("remember_me") << QStringLiteral("Remember me")
                                 << QStringLiteral("تذكرني");
    QTest::newRow("logout") << QStringLiteral("logout") << QStringLiteral("Logout") << QStringLiteral("تسجيل الخروج");
    QTest::newRow("select_router") << QStringLiteral("select_router") << QStringLiteral("Back to Routers")
                                   << QStringLiteral("العودة إلى أجهزة الراوتر");
    QTest::newRow("no_routers") << QStringLiteral("no_routers") << QStringLiteral("You haven't added any routers yet.")
                                << QStringLiteral("لم تقم بإضافة أي راوتر حتى الآن.");
    QTest::newRow("debts") << QStringLiteral("debts") << QStringLiteral("Debts") << QStringLiteral("الديون");
    // The key is no guide to the text: "reseller" is shown as "Dashboard", and "menu" below as
    // "Account Options".
    QTest::newRow("reseller") << QStringLiteral("reseller") << QStringLiteral("Dashboard")
                              << QStringLiteral("لوحة التحكم");
    QTest::newRow("devices") << QStringLiteral("devices") << QStringLiteral("Devices") << QStringLiteral("الأجهزة");
    QTest::newRow("menu") << QStringLiteral("menu") << QStringLiteral("Account Options")
                          << QStringLiteral("خيارات الحساب");
    QTest::newRow("enter_username_password")
        << QStringLiteral("enter_username_password") << QStringLiteral("Username and Password are required.")
        << QStringLiteral("اسم المستخدم وكلمة المرور مطلوبان.");
    QTest::newRow("session_expired_login_again")
        << QStringLiteral("session_expired_login_again") << QStringLiteral("Session expired. Please log in again.")
        << QStringLiteral("انتهت صلاحية الجلسة. يرجى تسجيل الدخول مرة أخرى.");
    QTest::newRow("welcome_prefix") << QStringLiteral("welcome_prefix") << QStringLiteral("Welcome")
                                    << QStringLiteral("أهلاً");
    QTest::newRow("col_not_permitted") << QStringLiteral("col_not_permitted")
                                       << QStringLiteral("This option isn't enabled for your account")
                                       << QStringLiteral("هذا الخيار غير مفعّل لحسابك");
    QTest::newRow("col_sent") << QStringLiteral("col_sent")
                              << QStringLiteral("Sent — waiting for the manager to confirm")
                              << QStringLiteral("تم الإرسال — بانتظار تأكيد المدير");
    QTest::newRow("switch_pending_ops")
        << QStringLiteral("switch_pending_ops")
        << QStringLiteral("You have payments that have not been sent yet. Send them first, then switch")
        << QStringLiteral("لديك عمليات دفع لم تُرسل بعد. أرسلها أولاً ثم بدّل الحساب");
    QTest::newRow("switch_switching") << QStringLiteral("switch_switching") << QStringLiteral("Signing in to %s…")
                                      << QStringLiteral("جارٍ الدخول إلى %s…");
    QTest::newRow("switch_done") << QStringLiteral("switch_done") << QStringLiteral("Switched to %s")
                                 << QStringLiteral("تم التبديل إلى %s");
    QTest::newRow("switch_needs_password")
        << QStringLiteral("switch_needs_password")
        << QStringLiteral("Enter this account's password once and it will be saved again")
        << QStringLiteral("أدخل كلمة مرور هذا الحساب مرة واحدة وسيُحفظ من جديد");
    QTest::newRow("switch_session_expired")
        << QStringLiteral("switch_session_expired")
        << QStringLiteral("This account's session has ended. Enter its password once and it will be saved again")
        << QStringLiteral("انتهت جلسة هذا الحساب. أدخل كلمة المرور مرة واحدة وسيُحفظ من جديد");
    QTest::newRow("switch_failed") << QStringLiteral("switch_failed")
                                   << QStringLiteral("Could not switch. Check the connection and try again")
                                   << QStringLiteral("تعذّر التبديل. تحقق من الاتصال وحاول مجدداً");
    QTest::newRow("network_connect_failed")
        << QStringLiteral("network_connect_failed") << QStringLiteral("Could not connect to network")
        << QStringLiteral("تعذّر الاتصال بالشبكة");
    QTest::newRow("unexpected_server_response")
        << QStringLiteral("unexpected_server_response") << QStringLiteral("Unexpected server response.")
        << QStringLiteral("استجابة غير متوقعة من الخادم.");
    QTest::newRow("days_short") << QStringLiteral("days_short") << QStringLiteral("d") << QStringLiteral("يوم");
    QTest::newRow("hours_short") << QStringLiteral("hours_short") << QStringLiteral("h") << QStringLiteral("س");
    QTest::newRow("minutes_short") << QStringLiteral("minutes_short") << QStringLiteral("m") << QStringLiteral("د");
    QTest::newRow("seconds_short") << QStringLiteral("seconds_short") << QStringLiteral("s") << QStringLiteral("ث");
    QTest::newRow("comp_prog_writing") << QStringLiteral("comp_prog_writing")
                                       << QStringLiteral("Compensating: {n} of {total}")
                                       << QStringLiteral("جارٍ التعويض: {n} من {total}");
    QTest::newRow("confirm_single_debt_payment_message")
        << QStringLiteral("confirm_single_debt_payment_message")
        << QStringLiteral("Do you want to mark %item as paid for %name?")
        << QStringLiteral("هل تريد تسديد %item للمشترك %name؟");
    QTest::newRow("confirm_payment_message")
        << QStringLiteral("confirm_payment_message") << QStringLiteral("Do you want to pay the full amount for %s?")
        << QStringLiteral("هل تريد تسديد كامل المبلغ للمشترك %s؟");
    QTest::newRow("loc_all_count") << QStringLiteral("loc_all_count") << QStringLiteral("%a subscribers on the map")
                                   << QStringLiteral("%a مشترك على الخريطة");
    QTest::newRow("loc_debtors_count") << QStringLiteral("loc_debtors_count")
                                       << QStringLiteral("%a of %b debtors on the map")
                                       << QStringLiteral("%a على الخريطة من أصل %b مطلوب");
    QTest::newRow("user_activated_successfully")
        << QStringLiteral("user_activated_successfully") << QStringLiteral("Subscriber %s activated")
        << QStringLiteral("تم تفعيل المشترك %s بنجاح");
    QTest::newRow("graph_type_to_search")
        << QStringLiteral("graph_type_to_search") << QStringLiteral("Type to search %d interfaces")
        << QStringLiteral("اكتب للبحث ضمن %d انترفيس");
    QTest::newRow("dm_offline_since") << QStringLiteral("dm_offline_since") << QStringLiteral("Offline for %s")
                                      << QStringLiteral("غير متصل منذ %s");
}

void TestTexts::tellingRows()
{
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, arabic);
    // The language is passed with each call, so the test needs neither the process language nor a
    // guard.
    QCOMPARE(appText(u"en", key), english);
    QCOMPARE(appText(u"ar", key), arabic);
}

// Message templates of several lines. The \n here is a real line break, as it stands after the
// table has been parsed. Neighbouring literals are joined without a blank, so a needed one has to
// stand inside the quotes.
void TestTexts::defaultTemplates_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("arabic");
    QTest::newRow("default_reminder_template")
        << QStringLiteral("default_reminder_template")
        << QStringLiteral("Hello {name}\nYou have debts for {months_count} month(s).\nDebt details:\n{details}\nTotal: "
                          "{total} {currency}\nPlease pay. Thank you.")
        << QStringLiteral("مرحباً {name}\nلديك ديون بعدد {months_count} شهر.\nتفاصيل الديون:\n{details}\nالمجموع الكلي: "
                          "{total} {currency}\nيرجى التسديد وشكراً.");
    // Three amounts look alike here: {paid} is the payment just received, {paid_total} stands on
    // the "Paid" line and {remaining} on the last one. Both languages need all of them, each with
    // its {currency}.
    QTest::newRow("default_partial_template")
        << QStringLiteral("default_partial_template")
        << QStringLiteral("Hello {name}\nWe received your payment of {paid} {currency} on {date}.\n\nDebt "
                          "details:\n{details}\n\nTotal: {total} {currency}\nPaid: {paid_total} {currency}\nRemaining: "
                          "{remaining} {currency}\n\nThank you.")
        << QStringLiteral("مرحباً {name}\nتم استلام دفعتك بمبلغ {paid} {currency} بتاريخ {date}.\n\nتفاصيل "
                          "الدين:\n{details}\n\nالمجموع: {total} {currency}\nالمدفوع: {paid_total} "
                          "{currency}\nالمتبقي: {remaining} {currency}\n\nشكراً لك.");
    QTest::newRow("default_clear_template")
        << QStringLiteral("default_clear_template")
        << QStringLiteral("Hello {name}\nYour debts have been cleared successfully.\nThank you for your payment.")
        << QStringLiteral("مرحباً {name}\nتم تصفير ديونك بنجاح.\nشكراً لتسديدك.");
}

void TestTexts::defaultTemplates()
{
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, arabic);
    QCOMPARE(appText(u"en", key), english);
    QCOMPARE(appText(u"ar", key), arabic);
}

// The guiless main creates just a QCoreApplication, which is enough because nothing here opens a
// window or measures a font.
QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
