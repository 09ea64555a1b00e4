/*
 * Drives the form and login widgets the way a user would: real windows, key presses, clicks and
 * focus changes, then a look at text, caret, colours, levels and callbacks. Theme and language are
 * shared by the whole process, so init() sets them again before each test and a test may change
 * them freely. Tests that depend on focus show their window, wait for it to be exposed and
 * activate it before moving the focus. States that settle over time are polled with the QTRY
 * macros, while plain compares expect the effect to be there already.
 */
#include "app/base/texts.h"
#include "app/kit/amount_field.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/form_fields.h"
#include "app/kit/login_controls.h"
#include "app/kit/scramble_line.h"
#include "app/kit/text_area.h"
#include "tests/support/scaled_clock.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace orvex;

class TestFormFields : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every test function, and again for each data row, so a test that
    // switched to Arabic or to the dark theme does not affect the next one. The expected colours
    // and English messages below rely on it.
    void init()
    {
        AppTheme::instance().setLight(true);
        LanguageScope::current().setCode(QStringLiteral("en"));
    }
    void amountFieldGroupsWhileTyping();
    void amountFieldReportsAmountAndMessage();
    void amountFieldGroupsATextPutIn();
    void borders_data();
    void borders();
    void passwordFieldTextStaysLeftToRight();
    void textAreaParagraphsStandAtTheirOwnStart_data();
    void textAreaParagraphsStandAtTheirOwnStart();
    void loginFieldSubmit_data();
    void loginFieldSubmit();
    void loginFieldLightsUpWhileFocused();
    void loginFieldTextKeepsItsWeight();
    void submitButtonTaps_data();
    void submitButtonTaps();
    void submitButtonPressFeedback();
    void labeledFieldKeyboardAction();
};

void TestFormFields::amountFieldGroupsWhileTyping()
{
    AppTextField field(QStringLiteral("Amount"));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QLineEdit* edit = field.lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1234"));
    QCOMPARE(edit->text(), QStringLiteral("1,234"));
    QTest::keyClicks(edit, QStringLiteral("5"));
    QCOMPARE(edit->text(), QStringLiteral("12,345"));
    // The text has 6 characters, so the caret is still at the end after regrouping moved the comma
    // from behind the 1 to behind the 2.
    QCOMPARE(edit->cursorPosition(), 6);

    // Backspace right after the comma takes the digit in front of it.
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The caret stood at "12,|345". Removing just the comma would be undone by regrouping, so the
    // 2 goes instead: 1345 becomes "1,345" with the caret behind the 1.
    QCOMPARE(edit->text(), QStringLiteral("1,345"));
    QCOMPARE(edit->cursorPosition(), 1);

    // Arabic-Indic digits and letters; the caret stays after the digit typed.
    edit->setCursorPosition(1);
    // The digit travels in the event's text, not in its key code, as it would from an Arabic
    // keyboard. It must arrive as a Western 2: "1|,345" becomes "12|,345".
    QKeyEvent arabicTwo(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("٢"));
    QApplication::sendEvent(edit, &arabicTwo);
    // A letter is dropped and moves neither the text nor the caret.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("12,345"));
    QCOMPARE(edit->cursorPosition(), 2);

    // With everything selected, the first digit typed replaces the old amount.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("123456789012"));
    QCOMPARE(edit->text(), QStringLiteral("123,456,789,012"));
    // Twelve digits are the limit: the thirteenth is refused and does not push another digit out.
    QTest::keyClicks(edit, QStringLiteral("3"));
    QCOMPARE(edit->text(), QStringLiteral("123,456,789,012"));
}

void TestFormFields::amountFieldReportsAmountAndMessage()
{
    AppTextField field(QStringLiteral("Amount"));
    QList<std::pair<std::optional<qint64>, QString>> reports;
    field.setOnChanged([&reports](std::optional<qint64> amount, const QString& message) {
        reports.append({amount, message});
    });
    // The last value is the step an amount must be a multiple of; the other rules are left empty
    // so that no other message can get in the way.
    field.setRules(AmountRules{std::nullopt, {}, std::nullopt, {}, 1000});
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.lineEdit()->setFocus();
    // Drops whatever setting the rules and showing the field reported, so that the check for a
    // non-empty list proves typing reports.
    reports.clear();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("25500"));
    QVERIFY(!reports.isEmpty());
    // An amount that breaks the rule is still reported, together with its message. 25500 is not a
    // multiple of 1000, so the message offers its neighbours, 25,000 and 26,000.
    QCOMPARE(reports.last().first, std::optional<qint64>(25500));
    QCOMPARE(reports.last().second, QStringLiteral("Whole thousands only: 25,000 or 26,000, say"));
    QCOMPARE(field.message(), reports.last().second);
    QVERIFY(field.hasErrorState());
    // rgb() leaves the alpha out, so a translucent pen would still match.
    QCOMPARE(field.borderPen().color().rgb(), QColor(0xEF4444).rgb());

    // Nothing is typed here: the language change alone must make the field report again with the
    // message in the new language.
    LanguageScope::current().setCode(QStringLiteral("ar"));
    QCOMPARE(reports.last().second, QStringLiteral("المبلغ يكون بالآلاف: 25,000 أو 26,000 مثلاً"));

    field.lineEdit()->clear();
    // An empty field reports no amount at all rather than zero, and no error.
    QCOMPARE(reports.last().first, std::nullopt);
    QCOMPARE(reports.last().second, QString());
    QCOMPARE(field.message(), QString());
    QVERIFY(!field.hasErrorState());
    QCOMPARE(field.borderPen().color().rgb(), QColor(0x8B5CF6).rgb()); // focused, accent again
}

void TestFormFields::amountFieldGroupsATextPutIn()
{
    AppTextField field;
    // Text set from code is grouped just like typed text, and amount() reads the number back
    // without the commas.
    field.setText(QStringLiteral("25000"));
    QCOMPARE(field.text(), QStringLiteral("25,000"));
    QCOMPARE(field.amount(), std::optional<qint64>(25000));
}

// Error decides the colour and focus decides the width first: a focused field is 0.9 wide with or
// without an error, an unfocused one 0.8 with an error and 0.7 at rest. The dark rows check that
// the theme brings its own accent and error colours.
void TestFormFields::borders_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<qreal>("width");
    QTest::newRow("resting") << true << false << false << QColor(0xE2E4EA) << 0.7;
    QTest::newRow("focused: accent") << true << true << false << QColor(0x8B5CF6) << 0.9;
    QTest::newRow("error") << true << false << true << QColor(0xEF4444) << 0.8;
    QTest::newRow("focused error") << true << true << true << QColor(0xEF4444) << 0.9;
    QTest::newRow("dark focused") << false << true << false << QColor(0x3D9EFF) << 0.9;
    QTest::newRow("dark error") << false << false << true << QColor(0xF87171) << 0.8;
}

void TestFormFields::borders()
{
    QFETCH(bool, light);
    QFETCH(bool, focused);
    QFETCH(bool, error);
    QFETCH(QColor, colour);
    QFETCH(qreal, width);
    AppTheme::instance().setLight(light);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* field = new PasswordField(QStringLiteral("Password"));
    // Takes the focus in the unfocused rows, so that the field under test cannot be left holding
    // it.
    auto* other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Qt gives keyboard focus to widgets of the active window, so without this the focus check
    // below could time out.
    QApplication::setActiveWindow(&host);
    (focused ? static_cast<QWidget*>(field->lineEdit()) : other)->setFocus();
    QTRY_COMPARE(field->isFocused(), focused);
    if (error)
        field->setErrorText(translate("required_field"));
    QCOMPARE(field->borderPen().color().rgb(), colour.rgb());
    QCOMPARE(field->borderPen().widthF(), width);
    // The label follows the focus alone in these rows: the field is empty throughout, and an error
    // does not lift the label.
    QCOMPARE(field->isLabelFloating(), focused);
}

void TestFormFields::passwordFieldTextStaysLeftToRight()
{
    LanguageScope::current().setCode(QStringLiteral("ar"));
    QWidget form;
    form.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&form);
    auto* field = new PasswordField(QStringLiteral("كلمة المرور"));
    QStringList changes;
    field->setOnChanged([&changes](const QString& text) { changes.append(text); });
    auto* next = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(next);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    // The text reads left to right from the start side; the field itself is laid out like its
    // neighbours: the eye at the end (the left), the text on the right.
    QCOMPARE(field->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(field->lineEdit()->layoutDirection(), Qt::LeftToRight);
    // The mask keeps the two horizontal flags, so a vertical alignment flag does not disturb the
    // compare.
    QCOMPARE(field->lineEdit()->alignment() & (Qt::AlignLeft | Qt::AlignRight), Qt::AlignRight);
    QVERIFY(field->revealButton()->geometry().right() < field->lineEdit()->geometry().left());
    QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
    // The tooltip names what a click will do, not the present state: "show" while the text is
    // hidden, "hide" once it is visible.
    QCOMPARE(field->revealButton()->toolTip(), QStringLiteral("إظهار"));
    QTest::mouseClick(field->revealButton(), Qt::LeftButton);
    QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(field->revealButton()->toolTip(), QStringLiteral("إخفاء"));
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
    // One call per key, carrying the whole text so far rather than the new character. The click on
    // the eye and the focus change must not add calls.
    QCOMPARE(changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    // Its keyboard action is "next".
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(next->hasFocus());
}

void TestFormFields::textAreaParagraphsStandAtTheirOwnStart_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("arabic form") << Qt::RightToLeft;
    QTest::newRow("english form") << Qt::LeftToRight;
}

// A wrapped paragraph's last, shorter line sits at the side its script starts from, whatever the
// form's direction (a plain-text editor put an Arabic paragraph's last line at the left).
void TestFormFields::textAreaParagraphsStandAtTheirOwnStart()
{
    QFETCH(Qt::LayoutDirection, direction);
    QWidget form;
    form.setLayoutDirection(direction);
    auto* layout = new QVBoxLayout(&form);
    auto* area = new TextArea;
    layout->addWidget(area);
    // The line break splits the text into two blocks, one per script, which are measured
    // separately below.
    area->setPlainText(QStringLiteral("مرحبا بك يا صديقي العزيز هذه رسالة تذكير بالدفع المتأخر عليك قبل نهاية الشهر\n"
                                      "Hello there, this is a reminder of a late payment that is due soon"));
    // Narrow enough for both paragraphs to wrap, which the line counts below confirm.
    form.resize(220, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const qreal width = area->document()->textWidth();
    QTextBlock arabic = area->document()->begin();
    QTextBlock english = arabic.next();
    QVERIFY(arabic.layout()->lineCount() >= 2);
    QVERIFY(english.layout()->lineCount() >= 2);
    // The natural rectangle covers just the text that is drawn; the line's full rectangle would
    // span the width and hide which side the text sits on.
    const QRectF arabicLast = arabic.layout()->lineAt(arabic.layout()->lineCount() - 1).naturalTextRect();
    const QRectF englishLast = english.layout()->lineAt(english.layout()->lineCount() - 1).naturalTextRect();
    // Guards the test itself: a last line that nearly fills the width would end near the right
    // edge whichever way it was aligned, and the next check would prove nothing.
    QVERIFY2(arabicLast.width() < width * 0.9, "the fixture's last Arabic line fills the width");
    // The 8 px leave room for a margin without letting a line on the wrong side pass.
    QVERIFY2(width - arabicLast.right() < 8,
        qPrintable(QStringLiteral("Arabic last line ends %1 px from the right").arg(width - arabicLast.right())));
    QVERIFY2(englishLast.left() < 8,
        qPrintable(QStringLiteral("English last line starts at %1 px").arg(englishLast.left())));
    // Two lines or more in each of the two paragraphs make at least 4 on screen.
    QVERIFY(area->visualLineCount() >= 4);
}

void TestFormFields::loginFieldSubmit_data()
{
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<bool>("withNext");
    QTest::addColumn<bool>("focusMoves");
    QTest::addColumn<int>("calls");
    // The next field is set here as well, yet the focus stays: a callback takes over the Return
    // key completely.
    QTest::newRow("callback wins over next") << true << true << false << 1;
    QTest::newRow("next only: focus moves") << false << true << true << 0;
    QTest::newRow("neither: nothing happens") << false << false << false << 0;
}

void TestFormFields::loginFieldSubmit()
{
    QFETCH(bool, withCallback);
    QFETCH(bool, withNext);
    QFETCH(bool, focusMoves);
    QFETCH(int, calls);
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* user = new LoginInputField(QStringLiteral("اسم المستخدم"), QStringLiteral("Username"), Icon::person);
    auto* next = new QLineEdit;
    layout->addWidget(user);
    layout->addWidget(next);
    QStringList submitted;
    if (withCallback)
        user->setOnSubmit([&submitted](const QString& text) { submitted.append(text); });
    if (withNext)
        user->setNextFocus(next);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QApplication::setActiveWindow(&screen);
    user->lineEdit()->setFocus();
    QTRY_VERIFY(user->lineEdit()->hasFocus());
    QTest::keyClicks(user->lineEdit(), QStringLiteral("ali"));
    QTest::keyClick(user->lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted.size(), calls);
    if (calls)
        QCOMPARE(submitted.first(), QStringLiteral("ali"));
    // Compared without waiting, so the focus must have moved, or stayed, by the time the key click
    // returns.
    QCOMPARE(next->hasFocus(), focusMoves);
    QCOMPARE(user->lineEdit()->hasFocus(), !focusMoves);
}

// A text put in (a remembered user name) is drawn as typed text is from the first frame, and taking
// the focus does not change it; an empty field shows the lighter hint font.
void TestFormFields::loginFieldTextKeepsItsWeight()
{
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* user = new LoginInputField(QStringLiteral("اسم المستخدم"), QStringLiteral("Username"), Icon::person);
    auto* other = new QLineEdit;
    layout->addWidget(user);
    layout->addWidget(other);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QApplication::setActiveWindow(&screen);
    // Taken while the field is empty and unfocused; the last check compares against it once the
    // text has been cleared again.
    const QFont empty = user->lineEdit()->font();
    user->lineEdit()->setText(QStringLiteral("reseller01"));
    const QFont filled = user->lineEdit()->font();
    QVERIFY(filled.weight() > empty.weight());
    user->lineEdit()->setFocus();
    QTRY_VERIFY(user->lineEdit()->hasFocus());
    // The whole font is compared, not just its weight, so a change of size or family on focus
    // would fail too.
    QCOMPARE(user->lineEdit()->font(), filled);
    other->setFocus();
    QTRY_VERIFY(!user->lineEdit()->hasFocus());
    QCOMPARE(user->lineEdit()->font(), filled);
    user->lineEdit()->clear();
    QCOMPARE(user->lineEdit()->font(), empty);
}

void TestFormFields::loginFieldLightsUpWhileFocused()
{
    test::ScaledClock clock(10);
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* user = new LoginInputField(QStringLiteral("اسم المستخدم"), QStringLiteral("Username"), Icon::person);
    auto* other = new QLineEdit;
    layout->addWidget(user);
    layout->addWidget(other);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QApplication::setActiveWindow(&screen);
    QVERIFY(user->shadows().isEmpty());
    // The caption is the terminal line switching between the two wordings, grey until focused.
    QVERIFY(user->caption());
    // The frames are asked for at fixed points of the cycle, so the result does not depend on how
    // long the test has been running. The second wording is shown in capitals: "Username" becomes
    // "USERNAME".
    QCOMPARE(user->caption()->frameAt(0.1).text, QStringLiteral("اسم المستخدم"));
    QCOMPARE(user->caption()->frameAt(0.5).text, QStringLiteral("USERNAME"));
    user->lineEdit()->setFocus();
    // Polled until the level is full; the caption colour and the shadow are read after that, in
    // their final state.
    QTRY_COMPARE(user->focusLevel(), 1.0);
    QVERIFY(user->isFocused());
    QCOMPARE(user->caption()->color(), appColors().accent);
    QCOMPARE(user->shadows().size(), 1);
    QCOMPARE(user->shadows().first().color.rgb(), QColor(0x8B5CF6).rgb());
    other->setFocus();
    QTRY_COMPARE(user->focusLevel(), 0.0);
    // At level 0 the shadow list is empty, rather than holding a fully transparent shadow.
    QVERIFY(user->shadows().isEmpty());
    QCOMPARE(user->caption()->color(), appColors().secondaryText);
}

void TestFormFields::submitButtonTaps_data()
{
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("calls");
    QTest::addColumn<qreal>("activeLook");
    QTest::newRow("ready") << true << false << 1 << 1.0;
    // Being busy changes the look, not the click handling: the level falls to 0 but the press
    // still reaches the callback.
    QTest::newRow("busy with a callback still calls it") << true << true << 1 << 0.0;
    QTest::newRow("no callback: no reaction") << false << false << 0 << 0.0;
}

void TestFormFields::submitButtonTaps()
{
    QFETCH(bool, withCallback);
    QFETCH(bool, busy);
    QFETCH(int, calls);
    QFETCH(qreal, activeLook);
    test::ScaledClock clock(10);
    LoginSubmitButton button(QStringLiteral("Sign in"));
    int pressed = 0;
    if (withCallback)
        button.setOnPress([&pressed] { ++pressed; });
    button.setBusy(busy);
    button.resize(240, 52);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    // The callback must have run by the time the click returns, whereas the two levels below are
    // given time to settle.
    QCOMPARE(pressed, calls);
    QTRY_COMPARE(button.activeLevel(), activeLook);
    QTRY_COMPARE(button.busyLevel(), busy ? 1.0 : 0.0);
    // The shadow belongs to the active look: present at level 1, gone at level 0, whether busy or
    // without a callback.
    QCOMPARE(button.shadows().isEmpty(), activeLook == 0);
}

void TestFormFields::submitButtonPressFeedback()
{
    test::ScaledClock clock(10);
    LoginSubmitButton button(QStringLiteral("Sign in"));
    // Does nothing, but a button without a callback does not react, so one has to be set for the
    // press to be tested.
    button.setOnPress([] {});
    button.resize(240, 52);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Press and release are sent apart so that the held state can be looked at. The flag flips at
    // once, while the scale takes time to reach 0.97 and to return to 1.0.
    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(button.isPressedDown());
    QTRY_COMPARE(button.scale(), 0.97);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QVERIFY(!button.isPressedDown());
    QTRY_COMPARE(button.scale(), 1.0);
}

void TestFormFields::labeledFieldKeyboardAction()
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new LabeledTextField(QStringLiteral("Name"));
    auto* second = new LabeledTextField(QStringLiteral("E-mail"));
    // The first field keeps its default action, so Return there moves on to the second; with done,
    // Return sends submitted() instead.
    second->setAction(LabeledTextField::Action::done);
    layout->addWidget(first);
    layout->addWidget(second);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    QSignalSpy submitted(second, &LabeledTextField::submitted);
    first->lineEdit()->setFocus();
    QTRY_VERIFY(first->isFocused());
    // A focused border is 1.5 wide and a resting one 1.0, unlike the widths the password field
    // uses.
    QCOMPARE(first->borderPen().widthF(), 1.5);
    QCOMPARE(second->borderPen().widthF(), 1.0);
    QTest::keyClick(first->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(second->isFocused());
    QTest::keyClicks(second->lineEdit(), QStringLiteral("a@b.iq"));
    QTest::keyClick(second->lineEdit(), Qt::Key_Return);
    // The spy has been listening since before the first Return, so a count of 1 also shows that
    // moving between the fields submitted nothing on the second one.
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted.first().first().toString(), QStringLiteral("a@b.iq"));
}

// Creates the application object that widgets need before the first test runs. The .moc include
// must stay below the class it describes.
QTEST_MAIN(TestFormFields)
#include "tst_form_fields.moc"
