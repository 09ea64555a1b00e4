/*
 * Checks what happens to an amount between the keyboard and the screen: digits of other scripts
 * turned into plain ones, grouping in thousands, the caret after each edit, the message for an
 * amount that breaks a rule, and the finished money text. The formatters get the field's state
 * before and after an edit and return the state it should end in. Each test runs once for every
 * row of its data function, and the names it fetches must match the columns there. The last test
 * lays the text out with a real font and compares glyph positions, because the order on screen can
 * differ from the order in the string.
 */
#include "app/base/texts.h"
#include "app/kit/amount_input.h"

#include <QFont>
#include <QGlyphRun>
#include <QTest>
#include <QTextLayout>

using namespace orvex;

// Lets the rules be a column of test data, which Qt Test stores through the metatype system. The
// macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(orvex::AmountRules)

class TestAmountInput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its rows by the _data suffix, so renaming one slot without the
    // other leaves the test without data.
    void digitsAndGroups_data();
    void digitsAndGroups();
    void thousandsFormatter_data();
    void thousandsFormatter();
    void digitsOnlyFormatter_data();
    void digitsOnlyFormatter();
    void amountMessages_data();
    void amountMessages();
    void money_data();
    void money();
    void negativeDinarsReadMinusFirst_data();
    void negativeDinarsReadMinusFirst();
};

void TestAmountInput::digitsAndGroups_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("arabic-indic") << QStringLiteral("١٢٣") << QStringLiteral("123") << QStringLiteral("123");
    QTest::newRow("extended arabic-indic")
        << QStringLiteral("۱۲۳۴") << QStringLiteral("1234") << QStringLiteral("1,234");
    // The comma and the letter both vanish, so text that is already grouped can be fed in again.
    QTest::newRow("mixed with junk") << QStringLiteral("1,2a3") << QStringLiteral("123") << QStringLiteral("123");
    QTest::newRow("seven digits") << QStringLiteral("1234567") << QStringLiteral("1234567")
                                  << QStringLiteral("1,234,567");
    QTest::newRow("six digits") << QStringLiteral("123456") << QStringLiteral("123456") << QStringLiteral("123,456");
    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("no digits") << QStringLiteral("abc -") << QString() << QString();
}

// Grouping is given only what asciiDigits lets through, so it is tested on plain digits or an
// empty text.
void TestAmountInput::digitsAndGroups()
{
    QFETCH(QString, input);
    QFETCH(QString, digits);
    QFETCH(QString, grouped);
    QCOMPARE(asciiDigits(input), digits);
    QCOMPARE(groupThousands(asciiDigits(input)), grouped);
}

// Each row is one edit: text and caret before, text and caret as the edit left them, and the
// expected result. Caret positions count the commas too, so 6 is the end of "12,345".
void TestAmountInput::thousandsFormatter_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<int>("oldCaret");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("newCaret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::newRow("type at end regroups") << "1,234" << 5 << "1,2345" << 6 << "12,345" << 6;
    // Removing only the comma leaves the same digits, and regrouping would put it straight back,
    // so the key would seem dead. Instead the digit before it goes too: 12345 loses its 2 and
    // becomes 1,345, with the caret after the one digit still to its left.
    QTest::newRow("backspace over comma eats the digit before it") << "12,345" << 3 << "12345" << 2 << "1,345" << 1;
    // The text and caret after this edit are the same as in the row above, and so is the result:
    // the 2 goes, not the 3 that follows the comma.
    QTest::newRow("forward delete of comma eats the digit before it") << "12,345" << 2 << "12345" << 2 << "1,345" << 1;
    QTest::newRow("backspace a digit keeps the caret by digits") << "12,345" << 2 << "1,345" << 1 << "1,345" << 1;
    // The caret is placed by the digits to its left. With 1 and 9 before it, it stands at 2, in
    // front of the comma.
    QTest::newRow("insert in the middle") << "1,234" << 1 << "19,234" << 2 << "19,234" << 2;
    QTest::newRow("digit after a lone zero replaces it") << "0" << 1 << "05" << 2 << "5" << 1;
    QTest::newRow("lone zero stays") << "" << 0 << "0" << 1 << "0" << 1;
    // The caret stood after four digits, but two of them were leading zeros that went away, so it
    // ends after two.
    QTest::newRow("leading zeros pasted") << "" << 0 << "0071" << 4 << "71" << 2;
    QTest::newRow("arabic digits typed") << "" << 0 << "١٢٣٤" << 4 << "1,234" << 5;
    QTest::newRow("letters dropped") << "" << 0 << "12ab34" << 6 << "1,234" << 5;
    QTest::newRow("cleared") << "1,234" << 5 << "" << 0 << "" << 0;
    // An edit over the limit is turned down whole: the old text and the old caret come back, not a
    // shortened new text.
    QTest::newRow("13th digit refused") << "123,456,789,012" << 15 << "123,456,789,0123" << 16 << "123,456,789,012"
                                        << 15;
    // Eleven digits become twelve, which is exactly the limit and still allowed.
    QTest::newRow("12th digit accepted") << "12,345,678,901" << 14 << "12,345,678,9012" << 15 << "123,456,789,012"
                                         << 15;
    // A caret of -1 means that the edit brought no selection; the end of the text is the fallback.
    QTest::newRow("no selection puts caret at end") << "1,234" << 5 << "12345" << -1 << "12,345" << 6;
    QTest::newRow("caret past the end is clamped") << "" << 0 << "1234" << 99 << "1,234" << 5;
}

void TestAmountInput::thousandsFormatter()
{
    QFETCH(QString, oldText);
    QFETCH(int, oldCaret);
    QFETCH(QString, newText);
    QFETCH(int, newCaret);
    QFETCH(QString, text);
    QFETCH(int, caret);
    // The rows on the twelfth and thirteenth digit depend on this limit of 12.
    const ThousandsInputFormatter f(12);
    const TextEditValue out
        = f.formatEditUpdate(TextEditValue::collapsed(oldText, oldCaret), TextEditValue::collapsed(newText, newCaret));
    QCOMPARE(out.text, text);
    // Both ends of the selection must be at the caret, so an edit never leaves text selected.
    QCOMPARE(out.selectionBase, caret);
    QCOMPARE(out.selectionExtent, caret);
}

void TestAmountInput::digitsOnlyFormatter_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("newCaret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    // When the text had to be changed the caret goes to the end. The next row needs no change, so
    // its caret stays at 3, in the middle of the text.
    QTest::newRow("letter dropped, caret to end") << "12"
                                                  << "12a" << 3 << "12" << 2;
    QTest::newRow("clean digits keep their caret") << "125"
                                                   << "1235" << 3 << "1235" << 3;
    QTest::newRow("arabic digits converted") << ""
                                             << "٤٥" << 2 << "45" << 2;
    QTest::newRow("7th digit refused") << "123456"
                                       << "1234567" << 7 << "123456" << 6;
}

void TestAmountInput::digitsOnlyFormatter()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(int, newCaret);
    QFETCH(QString, text);
    QFETCH(int, caret);
    const DigitsOnlyFormatter f(6);
    // The rows hold no old caret; it is taken to be at the end of the old text.
    const TextEditValue out = f.formatEditUpdate(
        TextEditValue::collapsed(oldText, int(oldText.size())), TextEditValue::collapsed(newText, newCaret));
    QCOMPARE(out.text, text);
    QCOMPARE(out.selectionExtent, caret);
}

void TestAmountInput::amountMessages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<AmountRules>("rules");
    QTest::addColumn<QString>("message");

    // The rules are filled by position: maximum, its label, minimum, its note, step. An empty
    // value switches that rule off.
    const AmountRules thousands{std::nullopt, {}, std::nullopt, {}, 1000};
    // The message offers the multiples on either side: 25,500 lies between 25 and 26 thousand.
    QTest::newRow("off the step") << "en"
                                  << "25,500" << thousands << "Whole thousands only: 25,000 or 26,000, say";
    // Below one step the lower neighbour would be 0, which is no useful amount, so only the upper
    // one is named.
    QTest::newRow("below one step") << "en"
                                    << "500" << thousands << "Whole thousands only: 1,000, say";
    QTest::newRow("on the step") << "en"
                                 << "26,000" << thousands << "";
    QTest::newRow("step arabic") << "ar"
                                 << "25500" << thousands << "المبلغ يكون بالآلاف: 25,000 أو 26,000 مثلاً";
    QTest::newRow("step of one is no rule") << "en"
                                            << "1234" << AmountRules{{}, {}, {}, {}, 1} << "";
    QTest::newRow("over the limit") << "en"
                                    << "25000" << AmountRules{20000, {}, {}, {}, {}}
                                    << "More than the limit (20,000 IQD)";
    QTest::newRow("over a named limit arabic")
        << "ar"
        << "25000" << AmountRules{20000, QStringLiteral("الدين المتبقي"), {}, {}, {}}
        << "أكبر من الدين المتبقي (20,000 دينار)";
    QTest::newRow("over the limit arabic default label")
        << "ar"
        << "25000" << AmountRules{20000, {}, {}, {}, {}} << "أكبر من الحد (20,000 دينار)";
    QTest::newRow("under the minimum with note")
        << "en"
        << "1000" << AmountRules{{}, {}, 5000, QStringLiteral("first payment"), {}}
        << "The least amount is 5,000 IQD — first payment";
    QTest::newRow("under the minimum arabic") << "ar"
                                              << "1000" << AmountRules{{}, {}, 5000, {}, {}} << "أقل مبلغ 5,000 دينار";
    // 9,000 breaks both limits, being over 8,000 and under 10,000; the maximum is reported. The
    // row after next shows the minimum coming before the step in the same way.
    QTest::newRow("maximum before minimum")
        << "en"
        << "9000" << AmountRules{8000, {}, 10000, {}, 1000} << "More than the limit (8,000 IQD)";
    QTest::newRow("minimum before step") << "en"
                                         << "1500" << AmountRules{{}, {}, 5000, {}, 1000}
                                         << "The least amount is 5,000 IQD";
    // Zero is above a maximum of -1 and below the minimum, yet gives no message, just like an
    // empty field.
    QTest::newRow("zero passes whatever the rules") << "en"
                                                    << "0" << AmountRules{-1, {}, 5000, {}, 1000} << "";
    QTest::newRow("nothing typed") << "en"
                                   << "" << AmountRules{1, {}, 5000, {}, 1000} << "";
    QTest::newRow("typed arabic digits") << "en"
                                         << "٢٥٥٠٠" << thousands << "Whole thousands only: 25,000 or 26,000, say";
}

void TestAmountInput::amountMessages()
{
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(AmountRules, rules);
    QFETCH(QString, message);
    // The typed text goes through parseIntText first, so commas and Arabic digits are gone before
    // the rules are checked. An empty message means that the amount is accepted.
    QCOMPARE(amountError(language, parseIntText(typed), rules), message);
}

void TestAmountInput::money_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("iqd");
    QTest::addColumn<QString>("text");
    QTest::newRow("dinars rounded down") << 1234567.4 << true << QStringLiteral("1,234,567 د.ع");
    // Halves go away from zero: 2.5 becomes 3, and in the next row -1234.5 becomes -1,235, not
    // -1,234.
    QTest::newRow("dinars half away from zero") << 2.5 << true << QStringLiteral("3 د.ع");
    // The two invisible characters around the number are a left-to-right isolate and its end. They
    // keep the minus with its digits inside right-to-left text.
    QTest::newRow("negative dinars keep the sign") << -1234.5 << true << QStringLiteral("\u2066-1,235\u2069 د.ع");
    QTest::newRow("three digits no comma") << 999.0 << true << QStringLiteral("999 د.ع");
    // Cents are shown only when there are some, and then always with two digits, so 12.5 and 12
    // come out differently.
    QTest::newRow("dollars with cents") << 12.5 << false << QStringLiteral("$12.50");
    QTest::newRow("whole dollars") << 12.0 << false << QStringLiteral("$12");
}

void TestAmountInput::money()
{
    QFETCH(double, amount);
    QFETCH(bool, iqd);
    QFETCH(QString, text);
    QCOMPARE(formatMoney(amount, iqd), text);
}

void TestAmountInput::negativeDinarsReadMinusFirst_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("Arabic line") << Qt::RightToLeft;
    QTest::newRow("English line") << Qt::LeftToRight;
}

// The "-" stands right in front of the digits on screen, whichever way the line runs.
void TestAmountInput::negativeDinarsReadMinusFirst()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Four digits are used so that the text has a comma near the front and the minus, "1" and
    // comma can be compared.
    const QString text = formatMoney(-1500, true);
    QTextLayout layout(text, QFont());
    QTextOption option;
    // The direction is set outright, so it isn't worked out from the text and both rows really
    // differ.
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the whole text on this one line, the only one the test looks at. The
    // line has to be created and sized between beginLayout and endLayout.
    line.setLineWidth(1000);
    layout.endLayout();
    const int minus = int(text.indexOf(u'-'));
    QVERIFY(minus >= 0);
    // Gives the horizontal position of the glyph for one character of the string, or -1 if there
    // is none. As the minus is checked to be at 0 or more, a missing glyph for the "1" or the
    // comma makes a comparison below fail instead of passing unnoticed.
    const auto xOf = [&line](int index) {
        const QList<QGlyphRun> runs = line.glyphRuns(index, 1);
        return runs.isEmpty() || runs.first().positions().isEmpty() ? -1.0 : runs.first().positions().first().x();
    };
    // "-", "1" and "," stand from left to right.
    QVERIFY(xOf(minus) >= 0);
    QVERIFY(xOf(minus) < xOf(minus + 1));
    QVERIFY(xOf(minus + 1) < xOf(minus + 2));
}

// Fonts and text layout need a GUI application, so the guiless main won't do here.
QTEST_MAIN(TestAmountInput)
#include "tst_amount_input.moc"
