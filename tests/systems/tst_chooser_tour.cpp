/*
 * Walks the choice screen's guide tour as a user would, by mouse and keyboard, and checks which
 * steps come up and what is remembered afterwards. Each test builds a fixture on its own store
 * path, gives the screen a place to keep seen tours and shows the window; the launcher then opens
 * the intro notice or, when that is already marked seen, the tour itself. Tests that need the tour
 * alone therefore mark the intro before calling setGuideStore. One scaled clock serves the whole
 * run.
 */
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/guide_intro_notice.h"
#include "app/kit/guide_pointer.h"
#include "app/kit/guide_tour_overlay.h"
#include "app/kit/guide_tour_runner.h"
#include "app/kit/overlay_host.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/shell/account_pieces.h"
#include "app/shell/system_cards.h"
#include "app/shell/system_choice_screen.h"
#include "app/store/guide_seen_store.h"
#include "tests/support/memory_vault.h"
#include "tests/support/scaled_clock.h"
#include "tests/systems/choice_screen_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::test;

namespace {

// A record with a single entry whose collector access is true; the other two membership fields
// stay empty.
AccountSystemsStatus earthlinkOnly()
{
    AccountSystemsStatus s;
    s.systems.insert(ManagementSystem::earthlink, SystemMembership{{}, true, {}});
    return s;
}

struct Fixture : ChoiceScreenFixture
{
    // The fetch has nothing to wait for, so its task finishes within the call and the record is
    // known at once. The default, nullopt, leaves the record unknown, which still gives an admin
    // all three cards.
    Fixture(const QString& path, SecretVault* vault, const SessionUser& user,
        std::optional<AccountSystemsStatus> record = std::nullopt)
        : ChoiceScreenFixture(
            path, vault, user, [record]() -> QCoro::Task<std::optional<AccountSystemsStatus>> { co_return record; })
    { }

    // A route that is closing can still be among the window's children, so it is passed over; null
    // means that no tour is open.
    GuideTourRoute* route() const
    {
        for (auto* r : window->findChildren<GuideTourRoute*>())
            if (!r->isClosing())
                return r;
        return nullptr;
    }
};

SessionUser user(const QString& id, const QString& role)
{
    SessionUser u;
    u.id = id;
    u.username = u"ahmed"_s;
    u.role = role;
    return u;
}

} // namespace

// The choice screen's tour: its anchors, its steps and that it is offered once per user.
class TestChooserTour : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    MemoryVault m_vault;
    std::unique_ptr<ScaledClock> m_clock;
    int m_run = 0;

    // Each call names a new numbered directory, so tests share no stored state unless they reuse a
    // path on purpose.
    QString nextPath() { return m_dir.filePath(QString::number(++m_run) + u"/prefs.sqlite"_s); }

    // Presses Next up to the last card, then presses it once more as Done, and returns the step
    // keys in the order shown. With four steps the index goes 0, 1, 2, 3 and the fifth wait is for
    // the route to go.
    QStringList walkTour(Fixture& f)
    {
        QStringList keys;
        // The QTRY macros leave the function they stand in with a bare return, which a function
        // returning a list cannot have. Inside this void lambda a failed wait ends the walk, and
        // the keys gathered so far are still returned.
        [&] {
            QTRY_VERIFY(f.route());
            GuideTourOverlay* overlay = f.route()->overlay();
            QTRY_VERIFY(overlay->card());
            for (;;) {
                keys.append(overlay->card()->step().key);
                if (overlay->card()->isLast())
                    break;
                // The index is taken before the click and waited on after it; reading the card too
                // early would append the same key twice.
                const int at = overlay->index();
                QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
                QTRY_COMPARE(overlay->index(), at + 1);
            }
            QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
            QTRY_VERIFY(!f.route());
        }();
        return keys;
    }

private slots:
    void initTestCase()
    {
        installAppFonts();
        // Runs waits a hundred times faster, so the launcher's delays cost the test little.
        m_clock = std::make_unique<ScaledClock>(100.0);
    }
    // Tests change the language, so every one starts again from English and the light theme.
    void init()
    {
        LanguageScope::current().setCode(u"en"_s);
        AppTheme::instance().setLight(true);
    }

    void screenMarksItsControls()
    {
        Fixture f(nextPath(), &m_vault, user(u"c1"_s, u"admin"_s));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(GuideAnchor::of(f.screen->accountButton())->guideKey(), u"choose.account"_s);
        QCOMPARE(GuideAnchor::of(f.screen->cardFor(ManagementSystem::orvex))->guideKey(), u"choose.orvex"_s);
        QCOMPARE(GuideAnchor::of(f.screen->cardFor(ManagementSystem::earthlink))->guideKey(), u"choose.earthlink"_s);
        QCOMPARE(GuideAnchor::of(f.screen->cardFor(ManagementSystem::sas4))->guideKey(), u"choose.sas4"_s);
        // Without a store to keep seen tours the screen offers none.
        QVERIFY(!f.screen->tourLauncher());
        // The pointer runs over the cards, from the logo.
        QTRY_VERIFY(f.screen->guidePointer()->isTicking());
        // One target for each of the admin's three cards.
        QCOMPARE(f.screen->guidePointer()->measure()->targets.size(), 3);

        const GuideTour tour = systemChooserTour();
        QCOMPARE(tour.id, u"chooser"_s);
        QCOMPARE(tour.anchorKeys, QStringList{u"choose.account"_s});
        // The language changes after the tour was made but before its steps are built. The titles
        // come out in Arabic, so the texts are picked when buildSteps runs.
        LanguageScope::current().setCode(u"ar"_s);
        const QList<GuideStep> steps = tour.buildSteps(f.screen);
        QCOMPARE(steps.first().title, u"إدارة Orvex · لأصحاب سيرفرات المايكروتك"_s);
        QCOMPARE(steps.first().color, QColor(0x43B649));
        QCOMPARE(steps.last().title, u"حساب Orvex PRO"_s);
    }

    void tourRunsOncePerUser()
    {
        const QString path = nextPath();
        {
            // The inner block destroys this screen and its store before the same path is opened
            // again below.
            Fixture f(path, &m_vault, user(u"c2"_s, u"admin"_s));
            f.screen->setGuideStore(*f.store);
            f.window->show();
            QTRY_VERIFY(f.window->findChild<GuideIntroNotice*>());
            auto* notice = f.window->findChild<GuideIntroNotice*>();
            QTRY_VERIFY(notice->isReady());
            QTest::mouseClick(notice->button(), Qt::LeftButton);
            QCOMPARE(walkTour(f),
                (QStringList{u"choose.orvex"_s, u"choose.earthlink"_s, u"choose.sas4"_s, u"choose.account"_s}));
            QTRY_VERIFY(f.screen->tourLauncher()->isDone());
            // The intro is stored first, then the tour, both under the user's id; the next line
            // checks the same list as the raw JSON text.
            QCOMPARE(GuideSeenStore(f.store->prefs()).storedTours(u"c2"_s), (QStringList{u"_intro"_s, u"chooser"_s}));
            QCOMPARE(f.store->text(u"guides_seen_v1:c2"_s), std::optional<QString>(u"[\"_intro\",\"chooser\"]"_s));
        }
        // The screen built again for the same user does not offer it again.
        Fixture again(path, &m_vault, user(u"c2"_s, u"admin"_s));
        again.screen->setGuideStore(*again.store);
        again.window->show();
        // Waiting for the launcher to finish gives the two absence checks below their meaning:
        // before that, nothing could have appeared yet.
        QTRY_VERIFY(again.screen->tourLauncher()->isDone());
        QVERIFY(!again.route());
        QVERIFY(!again.window->findChild<GuideIntroNotice*>());
    }

    void collectorTourSkipsCardsHeCannotSee()
    {
        Fixture f(nextPath(), &m_vault, user(u"c3"_s, u"collector"_s), earthlinkOnly());
        // With the intro already seen no notice stands in front, and the route opens by itself.
        GuideSeenStore(f.store->prefs()).markGuideSeen(u"c3"_s, u"_intro"_s);
        f.screen->setGuideStore(*f.store);
        f.window->show();
        QTRY_COMPARE(f.screen->visibleCards().size(), 1);
        // Of the four steps the orvex and sas4 ones drop out, since their cards are not shown; the
        // account step stays.
        QCOMPARE(walkTour(f), (QStringList{u"choose.earthlink"_s, u"choose.account"_s}));
    }

    void signedOutScreenWaits()
    {
        Fixture f(nextPath(), &m_vault, user(u"c4"_s, u"admin"_s));
        // The fixture signs the user in, so the screen is signed out before it gets its store and
        // can offer anything.
        f.screen->setUser(std::nullopt);
        f.screen->setGuideStore(*f.store);
        f.window->show();
        // With nobody signed in the launcher asks for another attempt after kRetry instead of
        // counting itself done.
        QTRY_VERIFY(m_clock->waits().contains(GuideTourLauncher::kRetry));
        QVERIFY(!f.screen->tourLauncher()->isDone());
        QVERIFY(!f.window->findChild<GuideIntroNotice*>());
        // Signing in: the next attempt starts the tour.
        f.screen->setUser(user(u"c4"_s, u"admin"_s));
        QTRY_VERIFY(f.window->findChild<GuideIntroNotice*>());
    }

    // Escape during the tour steps back as the card's Back does; on the first step it keeps the
    // tour where it is. Only Done ends it.
    void escapeStepsBackThroughTheTour()
    {
        Fixture f(nextPath(), &m_vault, user(u"c5"_s, u"admin"_s));
        GuideSeenStore(f.store->prefs()).markGuideSeen(u"c5"_s, u"_intro"_s);
        f.screen->setGuideStore(*f.store);
        f.window->show();
        QTRY_VERIFY(f.route());
        GuideTourOverlay* overlay = f.route()->overlay();
        QTRY_VERIFY(overlay->card());
        // QTest delivers a key straight to the widget it is given, so this picks the one a real
        // key press would reach: the focused widget if it is in this window, otherwise the window.
        const auto escape = [&] {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && focused->window() == f.window.get() ? focused : f.window.get(), Qt::Key_Escape);
        };
        escape();
        QCOMPARE(overlay->index(), 0);
        QVERIFY(f.route());
        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(overlay->index(), 1);
        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(overlay->index(), 2);
        // Two Next clicks went from 0 to 2, so one Escape must land on 1 with the route still
        // open.
        escape();
        QTRY_COMPARE(overlay->index(), 1);
        QVERIFY(f.route());
        // The tour was left midway, so it must not count as seen.
        QVERIFY(!GuideSeenStore(f.store->prefs()).isGuideSeen(u"c5"_s, u"chooser"_s));
    }
};

// The screen is made of widgets, so the tests need a full QApplication.
QTEST_MAIN(TestChooserTour)
#include "tst_chooser_tour.moc"
