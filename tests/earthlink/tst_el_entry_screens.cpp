// The EarthLink entry's screens against the sample backend on 127.0.0.1: the sign-in's faces,
// errors and shake, the logo's halo, the offer to unlink the account this Orvex account is linked to, the session
// banner's two looks and its "Sign in", the collector gate's ways out, and the shared text button's
// icons in right to left.

#include "app/base/texts.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_sign_in_screen.h"
#include "app/earthlink/ui/el_collector_gate.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/earthlink/ui/el_session_notice_banner.h"
#include "app/kit/app_fonts.h"
#include "app/kit/form_fields.h"
#include "app/kit/panel_sign_in.h"
#include "app/kit/reduced_motion.h"
#include "app/net/session_context.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/ink_difference.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// A signed-in Orvex session with an EarthLink part on top, both on one sample backend. `part` is
// declared after the host, context and sample it works with, so it is destroyed before them.
struct Fixture
{
    // Declared first, so it is there before the backend and the session are built and goes away
    // after them.
    ScaledClock clock{100};
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    SessionContext context{std::make_shared<ClientContext>()};
    std::shared_ptr<test::MemoryElHost> host = std::make_shared<test::MemoryElHost>();
    std::unique_ptr<EarthlinkSessionPart> part;
    QString managerId;

    Fixture()
    {
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        // The part gets a function that makes clients, not a client. The base URL is read when
        // that function runs, so the sample has to be started first.
        part = std::make_unique<EarthlinkSessionPart>(context, host, [this] {
            return EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        });
        part->setLanguage(u"en"_s);
        context.set(signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s));
        // Read after context.set(), since the id comes from the session just put in.
        managerId = context.userId();
    }
    // The screen is handed the fixture's part itself, so it must not outlive the fixture. The
    // tests declare the fixture first, and locals are destroyed in reverse order.
    std::unique_ptr<EarthlinkSignInScreen> screen()
    {
        return std::make_unique<EarthlinkSignInScreen>(*part, ElSignInContext{managerId, u"manager"_s, QString()});
    }
};

// setText() replaces what is there and sends no key events, so the fields report textChanged but
// not textEdited.
void type(EarthlinkSignInScreen& s, const QString& user, const QString& password)
{
    s.usernameField()->setText(user);
    s.passwordField()->lineEdit()->setText(password);
}

// The spy stands before the click, as a refusal of empty input can settle within the click itself.
// wait() waits for a further signal, so calling it after that would run into the 10 s limit.
// QVERIFY here leaves only this helper: the test is marked as failed, but its caller goes on.
void submitAndWait(EarthlinkSignInScreen& s)
{
    QSignalSpy settled(&s, &EarthlinkSignInScreen::settled);
    s.submitButton()->click();
    if (settled.isEmpty())
        QVERIFY(settled.wait(10'000));
}

// The button's picture in a direction, text left out so that the icon sits in the middle.
QImage buttonPicture(Icon icon, Qt::LayoutDirection direction)
{
    ElTextButton button(
        QString(), [] { return QColor(Qt::black); }, icon);
    button.setLayoutDirection(direction);
    // A fixed size for both directions, so that the two pictures can be compared point by point.
    button.resize(60, 40);
    QImage picture(button.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // DrawChildren without the window background leaves everything but the icon transparent, so
    // only its ink is compared.
    button.render(&picture, {}, {}, QWidget::DrawChildren);
    return picture;
}

} // namespace

// Each test that needs a session builds its own Fixture; the language and ReducedMotion belong to
// the whole process and carry over from test to test.
class TestElEntryScreens : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The tests compare whole English sentences, so the language
    // must be set before any screen is built.
    void initTestCase()
    {
        installAppFonts();
        LanguageScope::current().setCode(u"en"_s);
    }

    void errorsShowShakeAndEmptyThePassword()
    {
        Fixture f;
        auto s = f.screen();
        const qsizetype tokens = f.sample.world().earthlinkPanel.tokens.size();
        // A username of blanks counts as missing. The sample's token count, taken above, must not
        // change through this try.
        type(*s, u"  "_s, u"x"_s);
        submitAndWait(*s);
        QCOMPARE(s->error(), u"Enter the username and password."_s);
        QCOMPARE(s->errorCount(), 1);
        QCOMPARE(f.sample.world().earthlinkPanel.tokens.size(), tokens);

        // The same refusal twice shakes twice; the password goes after each try.
        for (int round = 2; round <= 3; ++round) {
            type(*s, u"elreseller"_s, u"wrong"_s);
            submitAndWait(*s);
            QVERIFY(!s->error().isEmpty());
            QCOMPARE(s->errorCount(), round);
            QVERIFY(s->passwordField()->text().isEmpty());
            QVERIFY(!s->isBusy());
        }
        QVERIFY(f.part->state().token.isEmpty());
    }

    void theSavedFaceIsOnlyForItsOwner()
    {
        Fixture f;
        // The login is kept together with the id of the Orvex user who saved it. The fixture's
        // screen has that id and shows the account; one for user 999 on the same part does not.
        f.part->session().rememberLogin(u"elreseller"_s, u"el123"_s, f.managerId);
        auto mine = f.screen();
        QVERIFY(mine->showsSavedFace());
        QCOMPARE(mine->savedAccount(), std::optional<QString>(u"elreseller"_s));
        QCOMPARE(mine->usernameField()->text(), u"elreseller"_s);

        auto theirs = std::make_unique<EarthlinkSignInScreen>(*f.part, ElSignInContext{u"999"_s, u"other"_s, {}});
        QVERIFY(!theirs->showsSavedFace());
        QCOMPARE(theirs->savedAccount(), std::nullopt);
        // Gone before the sign-in starts, so only one screen is left on the part while it runs.
        theirs.reset();

        QSignalSpy settled(mine.get(), &EarthlinkSignInScreen::settled);
        mine->signInWithSaved();
        QVERIFY(mine->isBusy());
        // Either look will do: disabled, or enabled but showing that it is busy.
        QVERIFY(!mine->submitButton()->isEnabled() || mine->submitButton()->isBusy());
        QVERIFY(settled.wait(10'000));
        QVERIFY(!f.part->state().token.isEmpty());
        QVERIFY(mine->error().isEmpty());
    }

    // The halo behind the logo pulses slowly, quickly while a sign-in runs, and stands still the
    // moment reduced motion is asked for.
    void haloFollowsTheSignInAndReducedMotion()
    {
        Fixture f;
        auto s = f.screen();
        s->show();
        auto* halo = s->findChild<ElLogoGlow*>();
        QVERIFY(halo);
        // Polled, because showing a window takes effect through the event loop.
        QTRY_VERIFY(halo->isPulsing());
        QCOMPARE(halo->periodMs(), 3800.0);
        type(*s, u"elreseller"_s, u"el123"_s);
        QSignalSpy settled(s.get(), &EarthlinkSignInScreen::settled);
        s->submit();
        // Checked with no event loop in between: submit() must turn the halo busy before it
        // returns. The period then drops from 3800 to 1300 ms and goes back once the sign-in has
        // settled.
        QVERIFY(halo->isBusy());
        QCOMPARE(halo->periodMs(), 1300.0);
        ReducedMotion::instance().setValue(true);
        QVERIFY(!halo->isPulsing());
        // Shows that the pulse comes back while the sign-in still runs, and also resets a setting
        // that the later tests would otherwise inherit.
        ReducedMotion::instance().setValue(false);
        QVERIFY(halo->isPulsing());
        QVERIFY(settled.wait(10'000));
        QVERIFY(!halo->isBusy());
        QCOMPARE(halo->periodMs(), 3800.0);
    }

    void anAccountLinkedElsewhereIsOfferedForUnlinking()
    {
        Fixture f;
        // This first sign-in links the Orvex account to elreseller in the sample, and signing out
        // does not undo that. nullopt means that there was no error.
        QCOMPARE(QCoro::waitFor(f.part->session().signInWithPassword(u"elreseller"_s, u"el123"_s)), std::nullopt);
        f.part->session().signOut();
        auto s = f.screen();
        QVERIFY(!s->offersUnlink());
        // This Orvex account is linked to elreseller already.
        type(*s, u"elbound"_s, u"el123"_s);
        submitAndWait(*s);
        QVERIFY(s->error().contains(u"(elreseller)"_s));
        QCOMPARE(f.part->state().boundAccount, u"elreseller"_s);
        QVERIFY(s->offersUnlink());

        // After an unlink the notice box says so at the top.
        QVERIFY(QCoro::waitFor(f.part->unlink(u"elreseller"_s)).isSuccess());
        QVERIFY(s->noticeText().startsWith(u"Unlinked elreseller."_s));
    }

    void theBannerFollowsTheSessionNotice()
    {
        Fixture f;
        // Built before there is a session, so the later changes must reach a banner that already
        // exists.
        ElSessionNoticeBanner banner(*f.part);
        QVERIFY(!banner.isVisibleTo(nullptr) || banner.text().isEmpty());
        QVERIFY(banner.isHidden());
        QCOMPARE(QCoro::waitFor(f.part->session().signInWithPassword(u"elreseller"_s, u"el123"_s)), std::nullopt);
        f.part->session().markSessionEnded();
        QVERIFY(!banner.isHidden());
        QCOMPARE(banner.text(), u"The Earthlink session ended and is not renewed yet. Your account is still kept."_s);
        QVERIFY(banner.offersRetry());
        QVERIFY(!banner.isRed());

        // The remembered password was refused: red, and only "Sign in".
        f.part->session().setSavedPasswordRefused(true);
        f.part->session().markSessionEnded();
        QVERIFY(banner.isRed());
        QVERIFY(!banner.offersRetry());
        QVERIFY(banner.retryButton()->isHidden());
        // The press does two things: no token is left in the part, and with the notice gone the
        // banner hides.
        banner.signInButton()->click();
        QVERIFY(f.part->state().token.isEmpty());
        QVERIFY(banner.isHidden());
    }

    // A glyph that points along the text turns round in right to left; any other stays as it is.
    void textButtonIconsFollowTheDirection_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("send") << int(Icon::send) << true;
        QTest::newRow("forward") << int(Icon::arrowForward) << true;
        QTest::newRow("chevron") << int(Icon::chevronRight) << true;
        QTest::newRow("refresh") << int(Icon::refresh) << false;
        QTest::newRow("check") << int(Icon::check) << false;
    }
    void textButtonIconsFollowTheDirection()
    {
        QFETCH(int, icon);
        QFETCH(bool, mirrored);
        const QImage ltr = buttonPicture(Icon(icon), Qt::LeftToRight);
        const QImage rtl = buttonPicture(Icon(icon), Qt::RightToLeft);
        // A glyph expected to turn must differ clearly from its own mirror image. A symmetrical
        // one would pass the next check whether it was turned or not.
        QVERIFY(inkDifference(ltr, ltr.mirrored(true, false)) > 0.2 || !mirrored);
        // Right to left is compared with the mirrored or the plain picture, as the row says; 0.05
        // leaves room for small differences in drawing.
        QVERIFY2(inkDifference(rtl, mirrored ? ltr.mirrored(true, false) : ltr) < 0.05,
            qPrintable(QString::number(inkDifference(rtl, mirrored ? ltr.mirrored(true, false) : ltr))));
    }

    void theCollectorGatesWaysOut()
    {
        int refreshed = 0;
        int own = 0;
        int signedOut = 0;
        // The callbacks go in by position: refresh, own system, sign out. Each has its own
        // counter, so a swapped pair or a double call would show.
        ElCollectorGate gate({[&] { ++refreshed; }, [&] { ++own; }, [&] { ++signedOut; }});
        QVERIFY(!gate.offersOwnSystem());
        // The way to the own system is offered only after the gate is told that there are own
        // routers; before that the check above finds it absent.
        gate.setHasOwnRouters(true);
        QVERIFY(gate.offersOwnSystem());
        gate.refreshButton()->click();
        gate.ownSystemButton()->click();
        gate.signOutButton()->click();
        QCOMPARE(refreshed, 1);
        QCOMPARE(own, 1);
        QCOMPARE(signedOut, 1);
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates when the test is built with Qt Widgets.
QTEST_MAIN(TestElEntryScreens)
#include "tst_el_entry_screens.moc"
