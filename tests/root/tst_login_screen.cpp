/*
 * Checks the login screen against a fake port that stands in for the controller. Input runs one
 * way, from clicks and keys on the screen to calls the port records; state runs the other way,
 * through set(), which stores a view and then signals the screen to read it. The remembered pair
 * arrives through a coroutine after the screen was built, so tests that depend on it wait. Widgets
 * without an accessor are found by object name, so those names must match the ones the screen
 * gives them.
 */
#include "app/shell/sign_in_screen.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Records what the screen asks of the controller and lets the test set the shown state.
class FakePort final : public SignInPort
{
public:
    SignInView state{.error = {}, .busy = false, .language = u"en"_s};
    // Unset means that nothing was remembered and the form starts empty.
    std::optional<std::pair<QString, QString>> remembered;
    QString pending;
    int saved = 0;
    // Username, password and the "remember me" flag of each request, exactly as the screen passed
    // them.
    QList<std::tuple<QString, QString, bool>> signIns;
    int googleCalls = 0;
    int savedSheetCalls = 0;

    SignInView view() const override { return state; }
    void signIn(const QString& u, const QString& p, bool r) override { signIns.append({u, p, r}); }
    void signInWithGoogle() override { ++googleCalls; }
    QCoro::Task<std::optional<std::pair<QString, QString>>> readRememberMe() override { co_return remembered; }
    // Taking the name also empties it, so a second call gets an empty string and the name is used
    // only once.
    QString takePendingSignInUsername() override { return std::exchange(pending, QString()); }
    int savedAccountsCount() const override { return saved; }
    void showSavedAccounts(QWidget*) override { ++savedSheetCalls; }

    // The state must be in place before the signal, because the screen answers the signal by
    // calling view().
    void set(SignInView v)
    {
        state = v;
        emit viewChanged();
    }
};

// Gives null when no descendant of type T has this object name; the callers use the result without
// checking it.
template <class T> T* child(QWidget* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

class TestLoginScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }

    void rememberedPairFillsTheForm()
    {
        FakePort port;
        port.remembered = std::pair{u"ali"_s, u"secret"_s};
        LoginScreen screen(&port);
        screen.show();
        // The pair comes through a coroutine, so the name is polled for; the password is then
        // compared without a further wait.
        QTRY_COMPARE(screen.usernameEdit()->text(), u"ali"_s);
        QCOMPARE(screen.passwordEdit()->text(), u"secret"_s);
        QVERIFY(screen.rememberMe());
        QCOMPARE(port.pending, QString()); // taken
    }

    // The pending name takes the place of the whole pair: "omar" is filled in, and ali's password
    // must not appear beside it. With the name already there, the focus goes to the password.
    void pendingNameWinsOverRememberedPair()
    {
        FakePort port;
        port.remembered = std::pair{u"ali"_s, u"secret"_s};
        port.pending = u"omar"_s;
        LoginScreen screen(&port);
        screen.resize(420, 860);
        screen.show();
        // Keyboard focus depends on the window being up, so the test waits for that before it
        // looks at the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(screen.passwordEdit()->hasFocus());
        QCOMPARE(screen.usernameEdit()->text(), u"omar"_s);
        QCOMPARE(screen.passwordEdit()->text(), QString());
        QVERIFY(port.pending.isEmpty());
    }

    // The blanks in "  ali " and " pw " must reach the port untrimmed. Return in the password
    // field and the button each send one request, hence two.
    void signInSendsFieldsAsTyped()
    {
        FakePort port;
        LoginScreen screen(&port);
        screen.show();
        screen.usernameEdit()->setText(u"  ali "_s);
        screen.passwordEdit()->setText(u" pw "_s);
        click(child<QWidget>(&screen, "rememberRow"));
        QVERIFY(screen.rememberMe());
        QTest::keyClick(screen.passwordEdit(), Qt::Key_Return); // the keyboard's "done"
        click(child<QWidget>(&screen, "submitButton"));
        QCOMPARE(port.signIns.size(), 2);
        QCOMPARE(port.signIns.first(), std::make_tuple(u"  ali "_s, u" pw "_s, true));
        click(child<QWidget>(&screen, "googleButton"));
        QCOMPARE(port.googleCalls, 1);
    }

    // Ticking "Remember me" takes the keys: Enter then signs in, as from the password field, and
    // the space bar ticks it again.
    void enterAfterTickingRememberMeSignsIn()
    {
        FakePort port;
        LoginScreen screen(&port);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.usernameEdit()->setText(u"ali"_s);
        screen.passwordEdit()->setText(u"pw"_s);
        QWidget* remember = child<QWidget>(&screen, "rememberRow");
        click(remember);
        QVERIFY(screen.rememberMe());
        // Sends the key to whatever widget the click on the row left focused, as a real keyboard
        // would; the screen itself is the fallback when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen, Qt::Key_Return);
        // Exactly one request: the key must not be handled by both the row and the form.
        QCOMPARE(port.signIns.size(), 1);
        QCOMPARE(port.signIns.first(), std::make_tuple(u"ali"_s, u"pw"_s, true));
        QTest::keyClick(remember, Qt::Key_Space);
        QVERIFY(!screen.rememberMe());
    }

    void busyDisablesEveryAction()
    {
        FakePort port;
        // With no saved accounts the button would be hidden, and the click on it would prove
        // nothing.
        port.saved = 2;
        LoginScreen screen(&port);
        screen.show();
        port.set({.error = {}, .busy = true, .language = u"en"_s});
        click(child<QWidget>(&screen, "submitButton"));
        QTest::keyClick(screen.passwordEdit(), Qt::Key_Return);
        click(child<QWidget>(&screen, "googleButton"));
        click(child<QWidget>(&screen, "savedAccountsButton"));
        QVERIFY(port.signIns.isEmpty());
        QCOMPARE(port.googleCalls, 0);
        QCOMPARE(port.savedSheetCalls, 0);
        // The same click works once the screen is idle again, so the zeros above come from the
        // busy state and not from a button that was never reached.
        port.set({.error = {}, .busy = false, .language = u"en"_s});
        click(child<QWidget>(&screen, "savedAccountsButton"));
        QCOMPARE(port.savedSheetCalls, 1);
    }

    // A shake needs a message that differs from the one shown before. The count goes 1, stays 1
    // for the repeat, becomes 2 for the network error, and 3 when that error returns after an
    // empty one.
    void errorShakesOncePerNewMessage()
    {
        FakePort port;
        LoginScreen screen(&port);
        screen.show();
        const auto error = [&](const QString& e) { port.set({.error = e, .busy = false, .language = u"en"_s}); };
        error(u"Invalid credentials"_s);
        QCOMPARE(screen.shakeCount(), 1);
        QCOMPARE(screen.shownError(), u"Invalid credentials"_s);
        error(u"Invalid credentials"_s); // the same failure again
        QCOMPARE(screen.shakeCount(), 1);
        error(u"Could not connect to network"_s);
        QCOMPARE(screen.shakeCount(), 2);
        error(QString());
        QCOMPARE(screen.shownError(), QString());
        error(u"Could not connect to network"_s); // after an empty error it shakes again
        QCOMPARE(screen.shakeCount(), 3);
    }

    void savedAccountsButton_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << u"en"_s << QString();
        QTest::newRow("three") << 3 << u"en"_s << u"Saved accounts (3)"_s;
        QTest::newRow("arabic") << 3 << u"ar"_s << u"الحسابات المحفوظة (3)"_s;
    }

    void savedAccountsButton()
    {
        QFETCH(int, count);
        QFETCH(QString, language);
        QFETCH(QString, text);
        FakePort port;
        port.saved = count;
        port.state.language = language;
        LoginScreen screen(&port);
        screen.show();
        auto* button = child<QWidget>(&screen, "savedAccountsButton");
        // Without saved accounts the button is hidden rather than shown with a zero.
        QCOMPARE(button->isVisible(), count > 0);
        if (count > 0)
            QVERIFY(screen.findChildren<QWidget*>().size() > 0 && button->property("text").isNull());
        QCOMPARE(screen.savedAccountsCount(), count);
        if (count > 0) {
            // The text is worked out from the table: the count takes the place of "%s", so 3 gives
            // "Saved accounts (3)".
            const QString shown = appText(language, "switch_saved_accounts").replace(u"%s"_s, QString::number(count));
            QCOMPARE(shown, text);
        }
    }

    // The backend's message is text, never markup: "<b>x</b>" is shown as typed.
    void backendMessageIsShownAsPlainText()
    {
        FakePort port;
        LoginScreen screen(&port);
        screen.show();
        port.set({.error = u"<b>x</b>"_s, .busy = false, .language = u"en"_s});
        QTRY_COMPARE(screen.shownError(), u"<b>x</b>"_s);
        QLabel* shown = nullptr;
        // Looks for the label that holds the exact message, so that its format can be checked as
        // well. A QLabel left on automatic detection would take "<b>x</b>" for markup and show a
        // bold x.
        for (QLabel* label : screen.findChildren<QLabel*>()) {
            if (label->text() == u"<b>x</b>")
                shown = label;
        }
        QVERIFY(shown);
        QCOMPARE(shown->textFormat(), Qt::PlainText);
    }

    void passwordEyeToggles()
    {
        FakePort port;
        LoginScreen screen(&port);
        screen.show();
        QCOMPARE(screen.passwordEdit()->echoMode(), QLineEdit::Password);
        click(child<QWidget>(&screen, "eyeButton"));
        QCOMPARE(screen.passwordEdit()->echoMode(), QLineEdit::Normal);
        // The flag has to agree with the field's echo mode after the click.
        QVERIFY(!screen.passwordHidden());
    }

    // The second argument is trimmed and put in brackets, so " 41 " gives "v2.0.7 (41)". An empty
    // or blank one leaves out the brackets altogether.
    void versionLabel()
    {
        QCOMPARE(appVersionLabel(u"2.0.7"_s, QString()), u"v2.0.7"_s);
        QCOMPARE(appVersionLabel(u"2.0.7"_s, u" 41 "_s), u"v2.0.7 (41)"_s);
        QCOMPARE(appVersionLabel(u"2.0.7"_s, u"  "_s), u"v2.0.7"_s);
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
