// The SAS4 entry's screens against the sample backend and its sample panels on 127.0.0.1: the
// sign-in's checks before anything is sent, the company picked from the backend's directory, the
// one-time code stage, the captcha, a refusal with its shake, the linked account named in the error
// and the unlink question, the saved account of this Orvex user only, and the picker's search.
// ORVEX_SHOTS_DIR=<folder> saves the sign-in's stages, the trust questions, the picker, the banner
// and the collector gate in Arabic and English, light and dark.

#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/earthlink/ui/el_collector_gate.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/overlay_host.h"
#include "app/kit/panel_sign_in.h"
#include "app/net/session_context.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_account_key_card.h"
#include "app/sas4/ui/sas4_company_picker.h"
#include "app/sas4/ui/sas4_gate.h"
#include "app/sas4/ui/sas4_sign_in_screen.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QBoxLayout>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the real sign-in widgets and reads the outcome from three places: the screen, the session
// part's state and the sample backend's world. A Fixture starts the backend, builds the session
// part, signs the Orvex manager in and hosts the screens in one window. Tests choose a company,
// fill the fields with type() and submit inside settle(), which waits for the screen's settled
// signal. Language, theme and deployment settings are process-wide, so they are set again for each
// test or Fixture. This passphrase has to be the same in the backend's options and the client's
// settings.
const QString kPass = u"screens-pass-5"_s;

// What is set here outlives the test that sets it, and the SAS4 texts have a language of their
// own, so setting only the LanguageScope would leave them as they were.
void applyLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    QGuiApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
    setSas4Language(language);
}

// The member order matters, because C++ destroys members in reverse: root and the screens it owns
// go before the session part they refer to, and the part goes before the context, the backend and
// the clock.
struct Fixture
{
    ScaledClock clock{4};
    // The lambda runs at once, so the options already hold the passphrase when the backend object
    // is constructed.
    sample::SampleBackend sample{[] {
        sample::SampleBackend::Options o;
        o.sas4Passphrase = kPass;
        return o;
    }()};
    SessionContext context{std::make_shared<ClientContext>()};
    std::shared_ptr<MemoryElHost> host = std::make_shared<MemoryElHost>();
    // A pointer, because the part is built only in the constructor's body, once the deployment
    // settings are in place and the backend is running.
    std::unique_ptr<Sas4SessionPart> part;
    QWidget root;
    QString managerId;

    Fixture()
    {
        DeploymentSettings s;
        s.sas4PayloadPassphrase = kPass;
        overrideDeploymentSettingsForTests(s);
        // Pins are kept outside the Fixture, so without this one test's pins could still be there
        // in the next.
        s4pins::clearForTests();
        // A start() of 0 means there is no backend to talk to; qFatal ends the whole run instead
        // of letting every later test time out.
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        part = std::make_unique<Sas4SessionPart>(context, host);
        // Signing in needs the backend's address, so it follows start(); it also follows the part,
        // which is therefore already there when the context gets its session.
        context.set(signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s));
        managerId = context.userId();
        root.resize(430, 900);
        // screen() adds to root.layout() without a null check, so the layout must be made here
        // first.
        new QVBoxLayout(&root);
        root.layout()->setContentsMargins(0, 0, 0, 0);
        OverlayHost::install(&root);
        // isVisible() is true only when the ancestors are shown too, so the visibility checks in
        // the tests depend on this call.
        root.show();
    }
    // A destructor's body runs before its members are destroyed, so the pin writer is already
    // empty when the part goes.
    ~Fixture() { s4pins::setWriter({}); }
    // A null id stands for the signed-in manager; any other value is used as given, which lets a
    // test ask as another Orvex user. root owns the screen, and a second call adds another screen
    // beside the first instead of replacing it.
    Sas4SignInScreen* screen(const QString& userId = {})
    {
        auto* s = new Sas4SignInScreen(
            *part, Sas4SignInContext{userId.isNull() ? managerId : userId, context.client(), {}}, &root);
        root.layout()->addWidget(s);
        s->show();
        return s;
    }
    // Both companies live on the one sample server and differ only by path. The path is appended
    // without a slash, so baseUrl() has to end with one.
    Sas4Company net() const { return {u"sample-net"_s, u"Sample Net"_s, sample.baseUrl() + u"sas4"_s}; }
    Sas4Company fiber() const { return {u"sample-fiber"_s, u"Sample Fiber"_s, sample.baseUrl() + u"sas4-captcha"_s}; }
    // Does nothing when ORVEX_SHOTS_DIR is unset, so a test may call it freely. The one-second
    // wait keeps the event loop running, which lets late layout, replies and animations finish
    // before the window is grabbed.
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(1000);
        root.grab().save(folder + u"/s4_"_s + name + u".png"_s);
    }
};

// Runs one action and waits for the screen to report its end; false means that no settled signal
// came within 15 seconds. It says nothing about success, so callers still check the error or the
// state.
bool settle(Sas4SignInScreen* s, const std::function<void()>& act)
{
    // The spy is connected before the action because a check that fails without sending can settle
    // inside act(). wait() notices only later signals, so the count is read first; otherwise such
    // a case would run into the timeout.
    QSignalSpy settled(s, &Sas4SignInScreen::settled);
    act();
    return settled.count() > 0 || settled.wait(15000);
}

// What the sign-in button said beside its spinner as each request reached the sample: each new text once.
QStringList* recordButtonTexts(Fixture& f, Sas4SignInScreen* s)
{
    auto* said = new QStringList;
    // The list lives exactly as long as the screen, so callers must neither delete it nor read it
    // after the screen is gone.
    QObject::connect(s, &QObject::destroyed, [said] { delete said; });
    // The observer keeps plain pointers to the screen and the list. Callers reset it with
    // setObserver({}) when they have read the list, before other screens send requests or this one
    // is destroyed.
    f.sample.setObserver([s, said](const sample::SampleRequest&) {
        const QString text = s->submitButton()->isBusy() ? s->submitButton()->busyText() : QString();
        // Only a repeat straight after itself is dropped: A, A, B, A is recorded as A, B, A. A
        // button that is not busy gives an empty text and adds nothing.
        if (!text.isEmpty() && (said->isEmpty() || said->last() != text))
            said->append(text);
    });
    return said;
}

// Fills the fields without submitting. The password has to be typed again where a test goes on
// after a step that may have cleared it.
void type(Sas4SignInScreen* s, const QString& user, const QString& password)
{
    s->usernameField()->setText(user);
    s->passwordField()->lineEdit()->setText(password);
}

// This Orvex account linked to s4manager, then the sign-in of s4bound: refused, naming s4manager.
Sas4SignInScreen* linkedThenBound(Fixture& f)
{
    Sas4SignInScreen* s = f.screen();
    s->chooseCompany(f.net(), false);
    type(s, u"s4manager"_s, u"s4pass"_s);
    // If the first sign-in fails there is no link to test, so the screen is returned as it is and
    // the caller's checks on the error and the unlink offer decide.
    if (!settle(s, [s] { s->submit(); }) || !s->error().isEmpty())
        return s;
    // Signing out ends the panel session but not the link: boundAccount still names s4manager
    // afterwards, and that is what makes the next sign-in a conflict.
    f.part->session().signOut();
    type(s, u"s4bound"_s, u"s4pass"_s);
    settle(s, [s] { s->submit(); });
    return s;
}

} // namespace

// Qt Test runs each private slot as a test, apart from init() and the slots ending in _data, which
// supply rows to the test of the same name. Tests that need the backend build their own Fixture,
// so no sign-in or saved account is carried from one to the next.
class TestS4EntryScreens : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. The expected messages are
    // English, so a look left behind by another test would break them.
    void init() { applyLook(u"en"_s, true); }

    // Nothing is sent before the form is complete; every refusal shakes the card.
    void checksBeforeSending_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("error");
        // A username and a password are typed in this row, so the missing company is the only
        // thing left to refuse.
        QTest::newRow("no company") << false << u"s4manager"_s
                                    << u"Pick your company from the list, or choose \"another address\" and type it."_s;
        QTest::newRow("no address") << true << u"s4manager"_s << u"Enter the SAS panel address."_s;
        QTest::newRow("blank username") << true << u"   "_s << u"Enter the username and the password."_s;
    }
    void checksBeforeSending()
    {
        QFETCH(bool, manual);
        QFETCH(QString, user);
        QFETCH(QString, error);
        Fixture f;
        Sas4SignInScreen* s = f.screen();
        if (manual) {
            s->chooseCompany(std::nullopt, true);
            // Only the blank-username row gets an address. With the address check satisfied, the
            // form goes on to the username, and three spaces must count as empty.
            if (user.trimmed().isEmpty())
                s->addressField()->setText(f.net().url);
        }
        type(s, user, u"s4pass"_s);
        // As a user sends it: the sign-in button.
        QVERIFY(settle(s, [s] { s->submitButton()->click(); }));
        QCOMPARE(s->error(), error);
        QCOMPARE(s->shakeCount(), 1);
        QVERIFY(!f.part->state().signedIn());
        // The panel in the sample has issued no token, which shows from the server's side that no
        // login went through.
        QVERIFY(f.sample.world().sas4Panel.tokens.isEmpty());
    }

    // The backend's directory names the sample company; picking it writes its address; the
    // sign-in goes through and the saved account is offered to this user only.
    void pickedCompanySignsIn()
    {
        Fixture f;
        Sas4SignInScreen* s = f.screen();
        // The directory arrives from the backend after the screen is built, so the list has to be
        // waited for before first() may be used.
        QTRY_COMPARE_WITH_TIMEOUT(s->companies().size(), 2, 10000);
        s->chooseCompany(s->companies().first(), false);
        QCOMPARE(s->addressField()->text(), f.net().url);
        QVERIFY(!s->addressField()->isVisible());
        type(s, u"s4manager"_s, u"s4pass"_s);
        QStringList* said = recordButtonTexts(f, s);
        QVERIFY(settle(s, [s] { s->submit(); }));
        QCOMPARE(s->error(), QString());
        QVERIFY(f.part->state().signedIn());
        // The button says each stage while it runs.
        QCOMPARE(*said, (QStringList{u"Reaching the panel…"_s, u"Signing in…"_s, u"Checking the account…"_s}));
        // Later requests come from the second screen, while this observer would still be looking
        // at the first screen's button.
        f.sample.setObserver({});
        f.part->session().signOut();

        Sas4SignInScreen* again = f.screen();
        QVERIFY(again->showsSavedFace());
        QCOMPARE(again->selectedCompany()->code, u"sample-net"_s);
        // Nothing is typed into this screen: the saved account alone has to be enough to sign in.
        QVERIFY(settle(again, [again] { again->signInWithSaved(); }));
        QVERIFY(f.part->state().signedIn());
        // An id other than the manager's, on the same machine and with the same session part, must
        // not be shown the saved account.
        Sas4SignInScreen* other = f.screen(u"999"_s);
        QVERIFY(!other->showsSavedFace());
    }

    // The one-time code locks the company and the account and asks for the code; "Back" returns.
    void codeStage()
    {
        Fixture f;
        Sas4SignInScreen* s = f.screen();
        s->chooseCompany(f.net(), false);
        type(s, u"s4otp"_s, u"s4pass"_s);
        // Being asked for a code counts as settled but not as a refusal, hence the empty error and
        // the shake count of 0 below.
        QVERIFY(settle(s, [s] { s->submit(); }));
        QVERIFY(s->inCodeStage());
        QCOMPARE(s->error(), QString());
        QCOMPARE(s->shakeCount(), 0);
        QVERIFY(s->otpField()->isVisible());
        QVERIFY(s->usernameField()->lineEdit()->isReadOnly());
        QVERIFY(!s->companyField()->isEnabled());
        QCOMPARE(s->submitButton()->text(), u"Confirm the code"_s);
        s->otpField()->setText(u"000000"_s);
        QVERIFY(settle(s, [s] { s->submit(); }));
        QCOMPARE(s->error(), u"The one-time code is wrong."_s);
        QVERIFY(s->inCodeStage());
        // A wrong code is cleared but the stage stays, so the next attempt needs only a new code.
        QVERIFY(s->otpField()->text().isEmpty());
        s->otpField()->setText(u"123456"_s);
        // Setting text from code still works on a read-only line edit; Qt's flag stops only the
        // user's typing.
        type(s, u"s4otp"_s, u"s4pass"_s);
        QStringList* said = recordButtonTexts(f, s);
        QVERIFY(settle(s, [s] { s->submit(); }));
        QVERIFY(f.part->state().signedIn());
        // Only this text is looked for, since the other stages may be recorded around it.
        QVERIFY2(said->contains(u"Checking the code…"_s), qPrintable(said->join(u" | "_s)));
        f.sample.setObserver({});
    }

    // The captcha: the image comes with the password kept and no shake; a wrong code brings a
    // fresh image; a plain refusal clears the password and shakes.
    void captchaAndRefusal()
    {
        Fixture f;
        Sas4SignInScreen* s = f.screen();
        s->chooseCompany(f.fiber(), false);
        type(s, u"s4manager"_s, u"s4pass"_s);
        QVERIFY(settle(s, [s] { s->submit(); }));
        QVERIFY(s->hasCaptcha());
        QCOMPARE(s->error(), u"Type the code shown in the image."_s);
        QCOMPARE(s->passwordField()->text(), u"s4pass"_s);
        QCOMPARE(s->shakeCount(), 0);
        // Reads the right answer from the server's side, where it is stored under the client's
        // session id.
        const QString first = f.sample.world().sas4Panel.captchas.value(f.part->session().client()->sessionId());
        // Makes sure the code is wrong whatever the image shows: an answer of 0000 gets 1111, and
        // any other, such as 4821, gets 0000.
        s->captchaField()->setText(first == u"0000" ? u"1111"_s : u"0000"_s);
        QVERIFY(settle(s, [s] { s->submit(); }));
        QCOMPARE(s->error(), u"The captcha is wrong."_s);
        QVERIFY(s->hasCaptcha());
        QCOMPARE(s->passwordField()->text(), u"s4pass"_s);
        QVERIFY(s->captchaField()->text().isEmpty());
        QCOMPARE(s->shakeCount(), 0);

        // Moving to the company without a captcha has to drop the image, which hasCaptcha()
        // confirms below.
        s->chooseCompany(f.net(), false);
        type(s, u"s4manager"_s, u"wrong"_s);
        QVERIFY(settle(s, [s] { s->submit(); }));
        QCOMPARE(s->error(), u"Wrong username or password."_s);
        QVERIFY(s->passwordField()->text().isEmpty());
        QVERIFY(!s->hasCaptcha());
        // The count runs from the screen's creation, so 1 also proves that neither captcha round
        // shook the card.
        QCOMPARE(s->shakeCount(), 1);
    }

    void pickerSearch()
    {
        const QList<Sas4Company> list{
            {u"net"_s, u"Net Co"_s, u"https://panel.net.example"_s}, {u"fib"_s, u"Fiber"_s, u"http://10.1.2.3"_s}};
        Sas4CompanyPickerSheet sheet(list, list[1]);
        QCOMPARE(sheet.rowKeys(), (QStringList{u"net"_s, u"fib"_s, u"manual"_s}));
        // The query is in capitals and matches the address, not the name "Net Co": the search
        // ignores case and looks at both kinds of text. The row for typing an address stays
        // whatever the query is.
        sheet.setQuery(u"PANEL.NET"_s);
        QCOMPARE(sheet.rowKeys(), (QStringList{u"net"_s, u"manual"_s}));
        sheet.setQuery(u"nothing"_s);
        QCOMPARE(sheet.rowKeys(), QStringList{u"manual"_s});
        // The title follows a change of look while the sheet is open.
        auto* title = sheet.findChild<QLabel*>(u"s4CompanyPickerTitle"_s);
        QVERIFY(title);
        // init() left the light theme on, so dark comes first and both passes are real changes.
        for (const bool light : {false, true}) {
            applyLook(u"en"_s, light);
            QCOMPARE(title->palette().color(QPalette::WindowText), appColors().text);
        }
    }

    // A refusal because this Orvex account is linked to another panel account names that account in
    // a key card, and the unlink question shows the same card; a cancelled question unlinks nothing.
    void theLinkedAccountIsNamedInTheErrorAndTheQuestion()
    {
        Fixture f;
        Sas4SignInScreen* s = linkedThenBound(f);
        QVERIFY(!s->error().isEmpty());
        QVERIFY(s->offersUnlink());
        const QString bound = f.part->state().boundAccount;
        QVERIFY(bound.startsWith(u"s4manager@"_s));
        auto* card = s->findChild<Sas4AccountKeyCard*>(u"s4FormBoundKey"_s);
        QVERIFY(card && card->isVisibleTo(s));
        QCOMPARE(card->username(), u"s4manager"_s);
        QCOMPARE(card->panel(), bound.mid(bound.lastIndexOf(u'@') + 1));

        // settle() does not fit here, because the screen settles only after the question is
        // answered and the answer comes from this test.
        QSignalSpy settled(s, &Sas4SignInScreen::settled);
        s->unlinkBound();
        ConfirmDialog* dialog = nullptr;
        // The dialog appears in the root window some time after the call, so the search is
        // repeated until it finds one.
        QTRY_VERIFY((dialog = f.root.findChild<ConfirmDialog*>()));
        auto* asked = dialog->findChild<Sas4AccountKeyCard*>(u"s4UnlinkKey"_s);
        QVERIFY(asked);
        QCOMPARE(asked->username(), u"s4manager"_s);
        QVERIFY(dialog->afterLabel()->text().contains(u"stay with you"_s));
        dialog->cancelButton()->click();
        QVERIFY(settled.count() > 0 || settled.wait(5000));
        QCOMPARE(f.part->state().boundAccount, bound);
    }

    void keyCardSplitsAtTheLastAt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("panel");
        QTest::newRow("plain") << u"ali@panel.net"_s << u"ali"_s << u"panel.net"_s;
        QTest::newRow("two at signs") << u"a@b@panel.net"_s << u"a@b"_s << u"panel.net"_s;
        QTest::newRow("no at sign") << u"ali"_s << u"ali"_s << QString();
        // With nothing before the sign there is no username to split off, so the whole key is kept
        // as the username and the panel is empty.
        QTest::newRow("at sign first") << u"@panel.net"_s << u"@panel.net"_s << QString();
    }
    void keyCardSplitsAtTheLastAt()
    {
        QFETCH(QString, key);
        QFETCH(QString, username);
        QFETCH(QString, panel);
        const Sas4AccountKeyCard card(key);
        QCOMPARE(card.username(), username);
        QCOMPARE(card.panel(), panel);
        // A row for the username, and one for the panel only when there is one.
        QCOMPARE(card.sizeHint().height() > Sas4AccountKeyCard(u"x"_s).sizeHint().height(), !panel.isEmpty());
    }

    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("pictures only for review (ORVEX_SHOTS_DIR)");
        for (const auto& [language, light] : {std::pair{u"ar"_s, true}, std::pair{u"ar"_s, false},
                 std::pair{u"en"_s, true}, std::pair{u"en"_s, false}}) {
            applyLook(language, light);
            const QString look = language + (light ? u"_light"_s : u"_dark"_s);
            {
                // Each block has its own Fixture, so a sign-in or an open dialog from one picture
                // cannot appear in the next.
                Fixture f;
                Sas4SignInScreen* s = f.screen();
                QTRY_COMPARE_WITH_TIMEOUT(s->companies().size(), 2, 10000);
                f.shoot(u"form_"_s + look);
                // The second company in the directory is the one with the captcha, so this submit
                // stops at the image.
                s->chooseCompany(s->companies()[1], false);
                type(s, u"s4manager"_s, u"s4pass"_s);
                QVERIFY(settle(s, [s] { s->submit(); }));
                f.shoot(u"captcha_"_s + look);
                s->chooseCompany(std::nullopt, true);
                s->addressField()->setText(u"panel.example.iq"_s);
                // The password "x" is wrong on purpose. The typed address is left by choosing the
                // first company again, and the refusal comes from that panel.
                type(s, u"s4manager"_s, u"x"_s);
                s->chooseCompany(s->companies()[0], false);
                QVERIFY(settle(s, [s] { s->submit(); }));
                f.shoot(u"error_"_s + look);
                s->openCompanyPicker();
                f.shoot(u"picker_"_s + look);
            }
            {
                Fixture f;
                Sas4SignInScreen* s = f.screen();
                s->chooseCompany(f.net(), false);
                type(s, u"s4otp"_s, u"s4pass"_s);
                // The button at work, drawn as the login reaches the panel.
                QString busyShot = u"busy_"_s + look;
                // Takes one picture per armed name: the name is cleared after the first login
                // request and set again further down for the code step. The grab is made directly
                // because shoot() would run the event loop for a second inside the observer. The
                // folder already exists from the earlier pictures.
                f.sample.setObserver([&f, &busyShot](const sample::SampleRequest& r) {
                    if (!busyShot.isEmpty() && r.path().endsWith(u"api/login"_s)) {
                        f.root.grab().save(qEnvironmentVariable("ORVEX_SHOTS_DIR") + u"/s4_"_s + busyShot + u".png"_s);
                        busyShot.clear();
                    }
                });
                QVERIFY(settle(s, [s] { s->submit(); }));
                f.shoot(u"code_"_s + look);
                s->otpField()->setText(u"123456"_s);
                type(s, u"s4otp"_s, u"s4pass"_s);
                busyShot = u"busy_code_"_s + look;
                QVERIFY(settle(s, [s] { s->submit(); }));
                // The observer refers to busyShot, which is destroyed before the Fixture at the
                // end of the block, so it must be removed first.
                f.sample.setObserver({});
                f.part->session().signOut(false, false, Sas4Session::sessionEndedText());
                f.root.layout()->removeWidget(s);
                // The old screen is removed so that the new one fills the window alone, with the
                // saved account and the notice passed to signOut().
                delete s;
                f.screen();
                f.shoot(u"saved_notice_"_s + look);
            }
            {
                Fixture f;
                Sas4SignInScreen* s = linkedThenBound(f);
                f.shoot(u"bound_"_s + look);
                s->unlinkBound();
                f.shoot(u"unlink_"_s + look);
            }
            for (const bool changed : {false, true}) {
                Fixture f;
                Sas4SignInScreen* s = f.screen();
                S4TrustQuestion q;
                q.kind = changed ? S4TrustQuestion::Kind::changedPin : S4TrustQuestion::Kind::firstPin;
                q.host = u"10.20.30.40"_s;
                q.port = 8443;
                // Eight distinct characters and 56 equal ones make a fingerprint of 64 characters;
                // the previous one differs from the start, so the two can be told apart in the
                // picture.
                q.fingerprint = u"3f9c01be"_s + QString(56, u'a');
                q.previous = u"77d0e2aa"_s + QString(56, u'b');
                // The question is meant to stay open for the picture, so its answer is ignored.
                // Waiting for the task here would never end, as nobody presses a button.
                QCoro::connect(s->dialogAsker()(q), s, [](bool) {});
                f.shoot((changed ? u"trust_changed_"_s : u"trust_first_"_s) + look);
            }
            {
                Fixture f;
                Sas4SignInScreen* s = f.screen();
                S4TrustQuestion q;
                q.kind = S4TrustQuestion::Kind::unencrypted;
                q.host = u"panel.example.iq"_s;
                q.port = 80;
                QCoro::connect(s->dialogAsker()(q), s, [](bool) {});
                f.shoot(u"trust_unencrypted_"_s + look);
            }
            {
                Fixture f;
                auto* shell = new Sas4ShellPlaceholder(*f.part, &f.root);
                f.root.layout()->addWidget(shell);
                // A collector's session whose backend cannot be reached.
                QCoro::waitFor(f.part->session().startProxySession(
                    u"s4manager@127.0.0.1"_s, f.net().url, Sas4ProxyConfig{u"http://127.0.0.1:9/"_s, {}}));
                // The call above returning is not enough: the picture needs the state to hold an
                // error and to be no longer busy.
                QTRY_VERIFY_WITH_TIMEOUT(!f.part->state().error.isEmpty() && !f.part->state().busy, 15000);
                f.shoot(u"banner_"_s + look);
                // The window is used again for the gate, so the first widget has to leave it.
                delete shell;
                auto* gate = new ElCollectorGate({}, ElCollectorGate::Panel::sas4, &f.root);
                gate->setHasOwnRouters(true);
                f.root.layout()->addWidget(gate);
                f.shoot(u"collector_gate_"_s + look);
            }
        }
    }
};

QTEST_MAIN(TestS4EntryScreens)
#include "tst_s4_entry_screens.moc"
