/*
 * Drives the guided tours from the stored record of what a user has seen up to the launcher that
 * starts a tour by itself. Most widget tests build a Stage, a shown window whose page carries
 * anchored controls, and start tours on it through Run, which keeps the coroutine's answer. The
 * helpers closeIntro and finishTour then click through the notice and the step cards as a user
 * would. Tests share a sped-up clock, a temporary directory and process-wide state such as the set
 * of tours seen in this run, so they take fresh user ids and reset language and theme before each
 * test.
 */
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/guide_intro_notice.h"
#include "app/kit/guide_tour.h"
#include "app/kit/guide_tour_overlay.h"
#include "app/kit/guide_tour_runner.h"
#include "app/kit/haptics.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/store/guide_seen_store.h"
#include "app/store/prefs_store.h"
#include "tests/support/scaled_clock.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

// The placement table below stores an optional rectangle as a column, and Qt Test keeps its values
// by meta type. The macro has to stand outside every namespace and ahead of the first use of the
// type in the table.
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// A window with an overlay host and a navigator whose first page holds three stacked controls.
struct Stage
{
    // Owns the whole widget tree. The pointers below are plain views into that tree, so they end
    // with the window, and an entry in controls dangles once a test deletes that control.
    std::unique_ptr<QWidget> window;
    AppNavigator* nav = nullptr;
    QWidget* page = nullptr;
    QList<QWidget*> controls;

    // Shows the window before returning, because anchors count only while they are visible and
    // have a height. With the default keys the controls lie at 40, 120 and 200 from the top of the
    // page: a margin of 40, then steps of 60 high plus 20 spacing. The closing stretch keeps them
    // there. An empty key list gives a bare page.
    explicit Stage(const QStringList& keys = {u"t.a"_s, u"t.b"_s, u"t.c"_s})
    {
        window = std::make_unique<QWidget>();
        window->resize(480, 900);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        nav = new AppNavigator(window.get());
        l->addWidget(nav);
        OverlayHost::install(window.get());
        page = new QWidget;
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(20, 40, 20, 20);
        col->setSpacing(20);
        for (const QString& key : keys) {
            auto* control = new QWidget(page);
            control->setFixedHeight(60);
            // No pointer is kept: the anchor lives with its control, and a test that needs it
            // again asks GuideAnchor::of.
            new GuideAnchor(key, control);
            col->addWidget(control);
            controls.append(control);
        }
        col->addStretch(1);
        nav->setHome(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Without explicit anchors the tour requires just its first step's control, so stepKeys must
    // not be empty. Later steps may then be missing from the screen without holding the tour back.
    // The step builder copies the keys, because it is called after this function has returned.
    GuideTour tour(const QString& id, const QStringList& stepKeys, QStringList anchors = {}) const
    {
        GuideTour t;
        t.id = id;
        t.anchorKeys = anchors.isEmpty() ? QStringList{stepKeys.first()} : anchors;
        t.buildSteps = [stepKeys](QWidget*) {
            QList<GuideStep> steps;
            for (const QString& k : stepKeys)
                steps.append(GuideStep{k, Icon::info, QColor(0x8B5CF6), u"Title "_s + k, u"Body of "_s + k});
            return steps;
        };
        return t;
    }

    GuideIntroNotice* intro() const { return window->findChild<GuideIntroNotice*>(); }
    // A route that is fading out is still a child of the window, so closing ones are passed over.
    // A null result therefore means that no tour is open or that its closing has begun, not that
    // the widget is gone or the run has answered.
    GuideTourRoute* route() const
    {
        for (auto* r : window->findChildren<GuideTourRoute*>())
            if (!r->isClosing())
                return r;
        return nullptr;
    }
};

// Starts a run and keeps its answer.
struct Run
{
    // Empty while the run is still going. False means the tour was not started and may be tried
    // again later. True covers a finished tour, one already seen and one that was broken off, so
    // whether it was completed has to be read from the seen store.
    std::optional<bool> answer;
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would go with the temporary lambda. The task
    // runs at once up to its first real wait, so a refused tour has its answer before start
    // returns. The Run must outlive the coroutine, which writes through a plain pointer.
    void start(QWidget* context, GuideViewer viewer, GuideTour tour)
    {
        [](Run* self, QWidget* c, GuideViewer v, GuideTour t) -> QCoro::Task<> {
            auto task = runGuideTour(c, std::move(v), std::move(t));
            self->answer = co_await std::move(task);
        }(this, context, std::move(viewer), std::move(tour));
    }
};

// Each test gives its own file name within the shared directory, so lists do not mix. Opening one
// name twice, as the first store test does, stands for a new start of the program.
std::shared_ptr<PrefsStore> openPrefs(const QTemporaryDir& dir, const QString& name)
{
    return PrefsStore::open(dir.filePath(name));
}

} // namespace

// The seen store, anchors, card placement, the intro notice, the overlay and the runner.
class TestGuideTours : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One clock serves all tests. At a factor of 100 the notice's 8 s countdown takes about 80 ms,
    // well inside the 5 s that the QTRY macros wait by default. It also records the waits asked
    // for, in unscaled time, which the launcher test reads.
    std::unique_ptr<ScaledClock> m_clock;
    int m_user = 0;

    // Each test takes fresh user ids: the run's set of seen tours lives for the whole process.
    QString nextUser() { return u"user-"_s + QString::number(++m_user); }

    // The wait for isReady has to come before the click, since the button is disabled during the
    // countdown and the click would be lost. Returns once the notice has left the window.
    void closeIntro(Stage& s)
    {
        QTRY_VERIFY(s.intro());
        GuideIntroNotice* notice = s.intro();
        QTRY_VERIFY(notice->isReady());
        QTest::mouseClick(notice->button(), Qt::LeftButton);
        QTRY_VERIFY(!s.intro());
    }
    // Walks the tour to its end. The index is read before each click and awaited as one more, so a
    // click is not sent twice for the same step; the card is fetched anew each time. With two
    // steps that is one click from 0 to 1, then a last one that finishes. It returns when the
    // route starts to close, which is why callers still poll for the run's answer.
    void finishTour(Stage& s)
    {
        QTRY_VERIFY(s.route());
        GuideTourOverlay* overlay = s.route()->overlay();
        QTRY_VERIFY(overlay->card());
        while (!overlay->card()->isLast()) {
            const int at = overlay->index();
            QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
            QTRY_COMPARE(overlay->index(), at + 1);
        }
        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.route());
    }

private slots:
    void initTestCase()
    {
        installAppFonts();
        m_clock = std::make_unique<ScaledClock>(100.0);
    }
    // Language and theme are shared by the whole process, and some tests leave the language at
    // Arabic. Without this reset the later comparisons with English labels would depend on the
    // order of the tests.
    void init()
    {
        LanguageScope::current().setCode(u"en"_s);
        AppTheme::instance().setLight(true);
    }

    // ---- seen store --------------------------------------------------------------------------

    void seenStoreKeepsEachUsersList()
    {
        auto prefs = openPrefs(m_dir, u"seen.sqlite"_s);
        GuideSeenStore store(prefs);
        const QString seven = nextUser();
        const QString eight = nextUser();
        QCOMPARE(guidesSeenKey(seven), u"guides_seen_v1:"_s + seven);
        QVERIFY(!store.isGuideSeen(seven, u"debts"_s));
        // Four marks, of which two are repeats: the list must hold each tour once, in the order of
        // its first mark, so the late repeat of debts does not move it behind devices.
        store.markGuideSeen(seven, u"debts"_s);
        store.markGuideSeen(seven, u"debts"_s);
        store.markGuideSeen(seven, u"devices"_s);
        store.markGuideSeen(seven, u"debts"_s);
        QVERIFY(store.isGuideSeen(seven, u"debts"_s));
        QCOMPARE(store.storedTours(seven), (QStringList{u"debts"_s, u"devices"_s}));
        QVERIFY(!store.isGuideSeen(eight, u"debts"_s));
        QVERIFY(store.storedTours(eight).isEmpty());

        // The list reaches the disk and is read back by the next run.
        prefs->flush();
        // The store was made from the same shared pointer, so letting go of this handle need not
        // close the file. The read below relies on the flush, not on this line.
        prefs.reset();
        auto reopened = openPrefs(m_dir, u"seen.sqlite"_s);
        // Reads the raw value instead of asking a GuideSeenStore, which would answer from the
        // run's memory even if nothing had been written. It also pins the stored form, a JSON
        // array under the user's key.
        QCOMPARE(reopened->value(guidesSeenKey(seven)), std::optional<QString>(u"[\"debts\",\"devices\"]"_s));
    }

    void seenStoreAsksMemoryFirstThenTheList()
    {
        auto prefs = openPrefs(m_dir, u"memory.sqlite"_s);
        const QString user = nextUser();
        // A list left by an earlier run answers, without entering this run's set.
        prefs->set(guidesSeenKey(user), u"[\"devices\"]"_s);
        GuideSeenStore store(prefs);
        QVERIFY(store.isGuideSeen(user, u"devices"_s));
        QVERIFY(!isTourSeenThisRun(user, u"devices"_s));

        // A mark lands in the run's set before the list, so a store without preferences sees it
        // too, and so does a store whose list was lost meanwhile.
        store.markGuideSeen(user, u"debts"_s);
        QVERIFY(isTourSeenThisRun(user, u"debts"_s));
        QVERIFY(GuideSeenStore(std::shared_ptr<PrefsStore>()).isGuideSeen(user, u"debts"_s));
        // With the list gone, the two tours part: debts was marked in this run and is still known
        // from memory, while devices had come from the list alone and is unseen again.
        prefs->remove(guidesSeenKey(user));
        QVERIFY(store.isGuideSeen(user, u"debts"_s));
        QVERIFY(!store.isGuideSeen(user, u"devices"_s));

        // A value that is not a list counts as none and is replaced by a sound one.
        const QString other = nextUser();
        prefs->set(guidesSeenKey(other), u"{broken"_s);
        QVERIFY(!store.isGuideSeen(other, u"chooser"_s));
        store.markGuideSeen(other, u"chooser"_s);
        QCOMPARE(store.storedTours(other), QStringList{u"chooser"_s});
    }

    // ---- anchors -----------------------------------------------------------------------------

    void anchorLookup()
    {
        Stage s({u"a.one"_s, u"a.two"_s});
        QWidget* route = s.page;
        QCOMPARE(guideRouteOf(s.controls[0]), route);
        QCOMPARE(findGuideAnchor(u"a.one"_s, route), s.controls[0]);

        // Two anchors under one key: the one registered, or reconfigured, last is found.
        auto* second = GuideAnchor::of(s.controls[1]);
        second->reconfigure(u"a.one"_s, true);
        QCOMPARE(findGuideAnchor(u"a.one"_s, route), s.controls[1]);
        // Key and state are the same as before, yet the call alone makes this anchor the latest
        // again, so reconfigure registers anew even when nothing changes.
        GuideAnchor::of(s.controls[0])->reconfigure(u"a.one"_s, true);
        QCOMPARE(findGuideAnchor(u"a.one"_s, route), s.controls[0]);

        // Disabled anchors take part in nothing; enabling one registers it.
        GuideAnchor::of(s.controls[0])->reconfigure(u"a.one"_s, false);
        // Changes key and state in one call. Now neither anchor answers to a.one, and a.two is
        // known to an anchor that is switched off, which the next call enables.
        second->reconfigure(u"a.two"_s, false);
        QCOMPARE(findGuideAnchor(u"a.one"_s, route), nullptr);
        QVERIFY(!guideAnchorKeys().contains(u"a.one"_s));
        second->reconfigure(u"a.two"_s, true);
        QCOMPARE(findGuideAnchor(u"a.two"_s, route), s.controls[1]);

        // Zero height, hidden, on another page, on a covered page: not found.
        s.controls[1]->setFixedHeight(0);
        QCOMPARE(findGuideAnchor(u"a.two"_s, route), nullptr);
        s.controls[1]->setFixedHeight(60);
        QTRY_COMPARE(findGuideAnchor(u"a.two"_s, route), s.controls[1]);
        s.controls[1]->hide();
        QCOMPARE(findGuideAnchor(u"a.two"_s, route), nullptr);
        s.controls[1]->show();
        auto* other = new QWidget;
        other->setFixedSize(100, 40);
        s.nav->push(other);
        QCOMPARE(findGuideAnchor(u"a.two"_s, other), nullptr);
        // The other page stays pushed during this and the following checks, so the animation
        // switch alone decides: off, the page counts as covered and its anchor is not found; on,
        // it is found again.
        setSubtreeAnimationsEnabled(route, false);
        QCOMPARE(findGuideAnchor(u"a.two"_s, route), nullptr);
        setSubtreeAnimationsEnabled(route, true);
        QCOMPARE(findGuideAnchor(u"a.two"_s, route), s.controls[1]);

        // An anchor goes with its control.
        delete s.controls[1];
        QVERIFY(!guideAnchorKeys().contains(u"a.two"_s));
    }

    // ---- step card placement -----------------------------------------------------------------

    void cardPlacement_data()
    {
        QTest::addColumn<std::optional<QRectF>>("target");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<qreal>("bottomInset");
        QTest::addColumn<QRectF>("card");
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<qreal>("caretX");
        // The rows share a few distances. The card keeps 14 from the target: a target ending at
        // 140 puts it at 154, and one starting at 625 puts it at 625 - 14 - 200 = 411. In a window
        // 480 wide, the 420 wide card starts at (480 - 420) / 2 = 30.
        const QSizeF phone(480, 900);
        // Card height 200 throughout; width min(W - 28, 420), centred.
        QTest::newRow("room below") << std::optional(QRectF(100, 100, 80, 40)) << phone << 0.0
                                    << QRectF(30, 154, 420, 200) << true << true << 140.0;
        // The boundary pair. The target ends at 664, leaving 900 - 664 = 236 below, and the card
        // goes below; one pixel less in the next row sends it above, although 200 plus two gaps of
        // 14 would need only 228.
        QTest::newRow("exactly 236 below") << std::optional(QRectF(100, 624, 80, 40)) << phone << 0.0
                                           << QRectF(30, 678, 420, 200) << true << true << 140.0;
        QTest::newRow("235 below: above") << std::optional(QRectF(100, 625, 80, 40)) << phone << 0.0
                                          << QRectF(30, 411, 420, 200) << false << true << 140.0;
        // The inset is taken off the room first: 900 - 30 - 640 = 230 is under 236, so the card
        // goes above, at 600 - 14 - 200 = 386.
        QTest::newRow("bottom inset counts") << std::optional(QRectF(100, 600, 80, 40)) << phone << 30.0
                                             << QRectF(30, 386, 420, 200) << false << true << 140.0;
        // The caret aims at the target's centre but stays 30 inside the card's ends. Here the
        // centre is 455 and the card ends at 450, so the caret stops at 420; in the next row the
        // centre is 10 and the caret stops at 30 + 30 = 60.
        QTest::newRow("anchor at the right end") << std::optional(QRectF(440, 100, 30, 30)) << phone << 0.0
                                                 << QRectF(30, 144, 420, 200) << true << true << 420.0;
        QTest::newRow("anchor at the left end") << std::optional(QRectF(0, 100, 20, 30)) << phone << 0.0
                                                << QRectF(30, 144, 420, 200) << true << true << 60.0;
        // Neither side has room: 180 below and 180 above for a card of 200. It is then pinned 18
        // above the bottom edge, 400 - 18 - 200 = 182, detached and without regard to the target.
        // An inset moves it up by its own size, as the next row shows with 162.
        QTest::newRow("short screen: pinned") << std::optional(QRectF(100, 180, 80, 40)) << QSizeF(480, 400) << 0.0
                                              << QRectF(30, 182, 420, 200) << false << false << 0.0;
        QTest::newRow("pinned over the bottom inset") << std::optional(QRectF(100, 180, 80, 40)) << QSizeF(480, 400)
                                                      << 20.0 << QRectF(30, 162, 420, 200) << false << false << 0.0;
        QTest::newRow("no spotlight: pinned")
            << std::optional<QRectF>() << phone << 0.0 << QRectF(30, 682, 420, 200) << false << false << 0.0;
        // The width gives way here: 380 - 28 = 352, starting at 14. The caret keeps the true
        // centre of 330, since its limit is 366 - 30 = 336.
        QTest::newRow("narrow window") << std::optional(QRectF(300, 100, 60, 40)) << QSizeF(380, 900) << 0.0
                                       << QRectF(14, 154, 352, 200) << true << true << 330.0;
    }
    void cardPlacement()
    {
        QFETCH(std::optional<QRectF>, target);
        QFETCH(QSizeF, screen);
        QFETCH(qreal, bottomInset);
        QFETCH(QRectF, card);
        QFETCH(bool, below);
        QFETCH(bool, attached);
        QFETCH(qreal, caretX);
        const GuideCardPlacement p = placeGuideCard(target, screen, 200, QMarginsF(0, 0, 0, bottomInset));
        QCOMPARE(p.card, card);
        QCOMPARE(p.below, below);
        QCOMPARE(p.attached, attached);
        // A pinned card has no caret to check, so the 0.0 in those rows is only a filler.
        if (attached)
            QCOMPARE(p.caretX, caretX);
    }

    // A card taller than the usual room (a long text in English on a narrow window) goes where its
    // own height fits, and never leaves the window.
    void tallCardStaysInsideTheWindow_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QRectF>("card");
        QTest::addColumn<bool>("attached");
        const QSizeF phone(480, 900);
        // A card of 300 needs 300 + 2 * 14 = 328 below. This target ends at 640 and leaves 260, so
        // the card goes above, at 600 - 14 - 300 = 286; the next one ends at 572 and leaves
        // exactly 328.
        QTest::newRow("260 below is not enough: above")
            << QRectF(100, 600, 80, 40) << phone << 300.0 << QRectF(30, 286, 420, 300) << true;
        QTest::newRow("its height with both gaps below: below")
            << QRectF(100, 532, 80, 40) << phone << 300.0 << QRectF(30, 586, 420, 300) << true;
        // Above there are 250 for a card of 300, and below 600 - 290 = 310, which is 18 short of
        // 328. Pinning gives 600 - 18 - 300 = 282.
        QTest::newRow("room on neither side: pinned")
            << QRectF(100, 250, 80, 40) << QSizeF(480, 600) << 300.0 << QRectF(30, 282, 420, 300) << false;
        // Pinning to the bottom would start the card at 400 - 18 - 500, above the window. The top
        // is held at 14 instead, so the start of the text stays readable and the rest runs past
        // the lower edge. The check of the bottom edge leaves this row out for that reason.
        QTest::newRow("taller than the window: from the top")
            << QRectF(100, 250, 80, 40) << QSizeF(480, 400) << 500.0 << QRectF(30, 14, 420, 500) << false;
    }
    void tallCardStaysInsideTheWindow()
    {
        QFETCH(QRectF, target);
        QFETCH(QSizeF, screen);
        QFETCH(qreal, height);
        QFETCH(QRectF, card);
        QFETCH(bool, attached);
        const GuideCardPlacement p = placeGuideCard(target, screen, height);
        QCOMPARE(p.card, card);
        QCOMPARE(p.attached, attached);
        QVERIFY(p.card.top() >= 0);
        if (height < screen.height())
            QVERIFY(p.card.bottom() <= screen.height());
    }

    void spotlightRect()
    {
        // The spotlight adds 8 on every side, so 40 by 24 becomes 56 by 40. For the circle the
        // side is 24 + 16 = 40 about the centre (120, 112), which gives a corner at (100, 92).
        QCOMPARE(guideSpotlightRect(QRectF(100, 100, 40, 24), false), QRectF(92, 92, 56, 40));
        // A circle step: the shorter side plus 16, about the centre.
        QCOMPARE(guideSpotlightRect(QRectF(100, 100, 40, 24), true), QRectF(100, 92, 40, 40));
    }

    // ---- intro notice ------------------------------------------------------------------------

    void introLabel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qreal>("countdown");
        QTest::addColumn<QString>("label");
        // The countdown is a fraction of 8 s and the label shows the seconds left, rounded up. At
        // 7.5 / 8 half a second is left and reads as 1, and so does the sliver left at 0.9999. A
        // zero is never shown: at 1.0 the text changes instead.
        QTest::newRow("start") << u"en"_s << 0.0 << u"Read the notice… (8)"_s;
        QTest::newRow("half") << u"en"_s << 0.5 << u"Read the notice… (4)"_s;
        QTest::newRow("7.5 s") << u"en"_s << 7.5 / 8 << u"Read the notice… (1)"_s;
        QTest::newRow("just before the end") << u"en"_s << 0.9999 << u"Read the notice… (1)"_s;
        QTest::newRow("8 s") << u"en"_s << 1.0 << u"Got it, let's start"_s;
        QTest::newRow("arabic start") << u"ar"_s << 0.0 << u"اقرأ الرسالة… (8)"_s;
        QTest::newRow("arabic end") << u"ar"_s << 1.0 << u"فهمت، لنبدأ"_s;
    }
    void introLabel()
    {
        QFETCH(QString, language);
        QFETCH(qreal, countdown);
        QFETCH(QString, label);
        LanguageScope::current().setCode(language);
        QCOMPARE(guideIntroButtonLabel(countdown), label);
    }

    void introClosesOnlyByItsButtonAfterTheCountdown()
    {
        Stage s;
        bool closed = false;
        // Parameters rather than captures, for the same reason as in Run. The flag lives on this
        // test's stack, so the test has to wait for it to be set before returning.
        [](QWidget* context, bool* done) -> QCoro::Task<> {
            auto intro = showGuideIntro(context);
            co_await std::move(intro);
            *done = true;
        }(s.page, &closed);
        QTRY_VERIFY(s.intro());
        GuideIntroNotice* notice = s.intro();
        auto* route = ModalRoute::of(notice);
        QVERIFY(route);
        QCOMPARE(route->look().scrimOpacity, 0.72);
        QVERIFY(!notice->button()->isEnabled());
        // The button, the barrier and the back action do nothing while it counts down.
        QTest::mouseClick(notice->button(), Qt::LeftButton);
        // A point in the window's corner, away from the notice, so the click reaches the barrier
        // itself.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(route, Qt::Key_Escape);
        QVERIFY(!route->isClosing());
        QTRY_VERIFY(notice->isReady());
        QCOMPARE(notice->button()->text(), u"Got it, let's start"_s);
        // Ready: the barrier and the back action still do nothing, the button closes it.
        QTest::keyClick(route, Qt::Key_Escape);
        QVERIFY(!route->isClosing());
        // The haptics counter is shared by the process and may hold counts from earlier tests, so
        // the difference is compared and not the total.
        const int haptics = Haptics::instance().count(HapticKind::lightImpact);
        QTest::mouseClick(notice->button(), Qt::LeftButton);
        QTRY_VERIFY(closed);
        QCOMPARE(Haptics::instance().count(HapticKind::lightImpact), haptics + 1);
    }

    // While the notice stands, its rings and countdown repaint only what moves: never the whole
    // notice, and the page under it pauses its own loops until it closes.
    void introRepaintsOnlyWhatMoves()
    {
        Stage s;
        // Stands for any loop running on the page. It must be inactive while the notice is up and
        // active again afterwards.
        auto* ticking = new AnimationActivity(s.page);
        [](QWidget* context) -> QCoro::Task<> {
            auto intro = showGuideIntro(context);
            co_await std::move(intro);
        }(s.page);
        QTRY_VERIFY(s.intro());
        GuideIntroNotice* notice = s.intro();
        // The entrance may repaint the notice as a whole. Counting starts after it and after the
        // countdown, so what is measured below is the rings alone.
        QTRY_VERIFY(ModalRoute::of(notice)->entrance() >= 1);
        QVERIFY(!ticking->isActive());
        QTRY_VERIFY(notice->isReady());
        // Counts the paint events sent to the notice itself; those of its child widgets go to
        // other receivers and are not seen here. Returning false lets every event go on as usual.
        struct Paints final : QObject
        {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::Paint;
                return false;
            }
        } onNotice;
        notice->installEventFilter(&onNotice);
        const qreal before = notice->ripple();
        // Proves that the rings are moving. Without it a stopped animation would also give zero
        // paints and pass the check.
        QTRY_VERIFY(std::abs(notice->ripple() - before) > 0.05);
        QTest::qWait(100);
        QCOMPARE(onNotice.count, 0);
        QTest::mouseClick(notice->button(), Qt::LeftButton);
        QTRY_VERIFY(!s.intro());
        QTRY_VERIFY(ticking->isActive());
    }

    void introFillGrowsFromTheReadingStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ar") << u"ar"_s;
    }
    void introFillGrowsFromTheReadingStart()
    {
        QFETCH(QString, language);
        LanguageScope::current().setCode(language);
        GuideIntroButton button;
        // The button has no parent here to take a direction from, so it is set by hand from the
        // current language.
        button.setLayoutDirection(textDirectionOf());
        button.resize(300, 52);
        button.setCountdown(0.5);
        QCOMPARE(button.text(), language == u"en"_s ? u"Read the notice… (4)"_s : u"اقرأ الرسالة… (4)"_s);
        const QImage shot = button.grab().toImage();
        // Half the countdown fills 150 of the 300 pixels. The samples at 12 and 288 lie near the
        // two ends, and at a height of 8 they are above the line of text, so no letter is hit. In
        // Arabic the reading start is the right end, hence the swap.
        const QColor start = shot.pixelColor(language == u"en"_s ? 12 : 288, 8);
        const QColor end = shot.pixelColor(language == u"en"_s ? 288 : 12, 8);
        // The filled side is the full accent; the other side is a faint tint of it.
        QVERIFY2(start.saturationF() > end.saturationF() + 0.3, qPrintable(start.name() + u' ' + end.name()));
    }

    // ---- overlay -----------------------------------------------------------------------------

    void overlayLeavesOutMissingStepsAndFinishesWithDone()
    {
        Stage s({u"o.one"_s, u"o.three"_s});
        auto* route
            = new GuideTourRoute({GuideStep{u"o.one"_s, Icon::info, Qt::red, u"One"_s, u"First"_s},
                                     GuideStep{u"o.two"_s, Icon::info, Qt::green, u"Two"_s, u"Not on screen"_s},
                                     GuideStep{u"o.three"_s, Icon::info, Qt::blue, u"Three"_s, u"Third"_s, true}},
                s.page);
        RouteResult* result = route->result();
        std::optional<QVariant> answer;
        // Connected before the route is inserted, so that an answer given at once would not be
        // missed.
        connect(result, &RouteResult::completed, this, [&answer](const std::optional<QVariant>& v) { answer = v; });
        OverlayHost::of(s.page)->insert(route, OverlayLayer::modal);
        GuideTourOverlay* overlay = route->overlay();
        // The second step has no anchor on the page and is dropped before counting, which is why
        // the card reads 1 / 2 and not 1 / 3.
        QCOMPARE(overlay->visibleSteps().size(), 2);
        QTRY_VERIFY(overlay->card());
        QCOMPARE(overlay->card()->counterText(), u"1 / 2"_s);
        QVERIFY(!overlay->card()->backButton());
        const QRect box(s.controls[0]->mapTo(s.window.get(), QPoint(0, 0)), s.controls[0]->size());
        QCOMPARE(*overlay->targetRect(), QRectF(box).adjusted(-8, -8, 8, 8));
        // Room below the first control: the card hangs under it with the caret up.
        QVERIFY(overlay->card()->placement().below);
        QVERIFY(overlay->card()->placement().attached);

        // Taps on the dimmed area and the back action on the first step change nothing.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 890));
        QTest::keyClick(route, Qt::Key_Escape);
        QCOMPARE(overlay->index(), 0);
        QVERIFY(!answer);

        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(overlay->index(), 1);
        QTRY_COMPARE(overlay->card()->counterText(), u"2 / 2"_s);
        QVERIFY(overlay->card()->isLast());
        QVERIFY(overlay->card()->backButton());
        // A circle step lights a circle about its control.
        const QRectF circle = *overlay->targetRect();
        QCOMPARE(circle.width(), circle.height());
        QCOMPARE(circle.height(), 60.0 + 16);

        // On a later step the back action returns to the step before, while on the first it did
        // nothing above. Neither gives an answer; that comes from the last card's button.
        QTest::keyClick(route, Qt::Key_Escape);
        QTRY_COMPARE(overlay->index(), 0);
        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(overlay->index(), 1);
        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(answer);
        QCOMPARE(*answer, QVariant(true));
    }

    // Closed as a plain widget, the tour's route fades out and completes unfinished.
    void closingTheRouteAsAWidgetEndsTheTourUnfinished()
    {
        Stage s({u"c.one"_s});
        // The route deletes itself after fading out, and the guarded pointer turns null then,
        // which the last check waits for.
        QPointer<GuideTourRoute> route
            = new GuideTourRoute({GuideStep{u"c.one"_s, Icon::info, Qt::red, u"One"_s, u"First"_s}}, s.page);
        std::optional<QVariant> answer;
        connect(route->result(), &RouteResult::completed, this,
            [&answer](const std::optional<QVariant>& v) { answer = v; });
        OverlayHost::of(s.page)->insert(route, OverlayLayer::modal);
        QTRY_VERIFY(route->overlay()->card());
        // QWidget::close is not virtual, so the base pointer makes sure that the plain widget call
        // is the one tested. It returns false because the close is refused at first: the route
        // starts its own fade and goes later.
        QWidget* widget = route;
        QVERIFY(!widget->close());
        QVERIFY(route->isClosing());
        QTRY_VERIFY(answer);
        QCOMPARE(*answer, QVariant(false));
        QTRY_VERIFY(!route);
    }

    // With no anchor for its single step there is nothing to show, and that counts as finished, so
    // the caller gets true instead of waiting for a card that never comes.
    void overlayWithoutUsableStepsEndsAtOnce()
    {
        Stage s;
        bool finished = false;
        [](QWidget* c, bool* done) -> QCoro::Task<> {
            auto push = pushGuideTourRoute(
                c, {GuideStep{u"nowhere"_s, Icon::info, Qt::red, u"x"_s, u"y"_s}}, guideRouteOf(c));
            *done = co_await std::move(push);
        }(s.page, &finished);
        QTRY_VERIFY(finished);
    }

    void overlayScrollsAnAnchorNearTheEdgeIntoView()
    {
        Stage s{QStringList{}};
        auto* scroll = new QScrollArea(s.page);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        content->setFixedHeight(3000);
        auto* anchorWidget = new QWidget(content);
        anchorWidget->setGeometry(20, 1200, 200, 40);
        new GuideAnchor(u"s.deep"_s, anchorWidget);
        scroll->setWidget(content);
        s.page->layout()->addWidget(scroll);
        // The page's column already ends in a stretch of factor 1. With the same factor the scroll
        // area shares the free height instead of staying near its size hint.
        static_cast<QVBoxLayout*>(s.page->layout())->setStretchFactor(scroll, 1);
        QTRY_VERIFY(scroll->viewport()->height() > 400);
        // 50 below the top of the window.
        const int viewportTop = scroll->viewport()->mapTo(s.window.get(), QPoint(0, 0)).y();
        // Solves viewportTop + 1200 - value = 50 for the value. With a viewport starting at 300
        // that is 1200 - (50 - 300) = 1450, and 300 + 1200 - 1450 gives 50 again.
        scroll->verticalScrollBar()->setValue(1200 - (50 - viewportTop));
        QCOMPARE(anchorWidget->mapTo(s.window.get(), QPoint(0, 0)).y(), 50);

        auto* route = new GuideTourRoute({GuideStep{u"s.deep"_s, Icon::info, Qt::red, u"Deep"_s, u"x"_s}}, s.page);
        OverlayHost::of(s.page)->insert(route, OverlayLayer::modal);
        QTRY_VERIFY(route->overlay()->card());
        // The anchor's top is to land 30 % down the height that the 40 high control leaves free.
        // For a viewport of 440 that is 0.3 * 400 = 120, so the bar stands at 1080.
        const int wanted = qRound(1200 - 0.3 * (scroll->viewport()->height() - 40));
        QCOMPARE(scroll->verticalScrollBar()->value(), wanted);
        // The spotlight was measured after the scroll.
        const int shownAt = anchorWidget->mapTo(s.window.get(), QPoint(0, 0)).y();
        QCOMPARE(route->overlay()->targetRect()->top(), shownAt - 8.0);
    }

    // ---- runner ------------------------------------------------------------------------------

    void signedOutNeverStarts()
    {
        Stage s;
        Run run;
        run.start(s.page, GuideViewer{}, s.tour(u"r.signed_out"_s, {u"t.a"_s}));
        // Checked without polling: a viewer without a user is refused before the run waits for
        // anything.
        QVERIFY(run.answer.has_value());
        QCOMPARE(*run.answer, false);
        QVERIFY(!s.intro());
        QVERIFY(!guideTourInProgress());
    }

    void introOnlyBeforeAUsersFirstTour()
    {
        Stage s;
        auto prefs = openPrefs(m_dir, u"intro.sqlite"_s);
        auto store = std::make_shared<GuideSeenStore>(prefs);
        const QString user = nextUser();

        Run first;
        first.start(s.page, GuideViewer{user, store}, s.tour(u"r.first"_s, {u"t.a"_s, u"t.b"_s}));
        // Already true when start returns, so the claim is made before the first wait and a second
        // tour cannot slip in while the notice is up.
        QVERIFY(guideTourInProgress());
        closeIntro(s);
        // The notice is stored as seen when it closes, not when the tour ends, so leaving the tour
        // early does not bring it back.
        QTRY_COMPARE(store->storedTours(user), QStringList{QString(kGuideIntroId)});
        // While it runs, no other tour starts.
        Run blocked;
        blocked.start(s.page, GuideViewer{user, store}, s.tour(u"r.second"_s, {u"t.c"_s}));
        QCOMPARE(blocked.answer, std::optional(false));
        finishTour(s);
        QTRY_COMPARE(first.answer, std::optional(true));
        QVERIFY(!guideTourInProgress());
        QCOMPARE(store->storedTours(user), (QStringList{QString(kGuideIntroId), u"r.first"_s}));

        // The same user's next tour comes without the notice.
        Run second;
        second.start(s.page, GuideViewer{user, store}, s.tour(u"r.second"_s, {u"t.c"_s}));
        QTRY_VERIFY(s.route());
        QVERIFY(!s.intro());
        finishTour(s);
        QTRY_COMPARE(second.answer, std::optional(true));

        // A seen tour is skipped at once.
        Run again;
        again.start(s.page, GuideViewer{user, store}, s.tour(u"r.first"_s, {u"t.a"_s}));
        // True without a route: a seen tour needs no further attempt, which a caller can tell from
        // the false of a tour that still has to wait.
        QCOMPARE(again.answer, std::optional(true));
        QVERIFY(!s.route());

        // Another user on the same device sees the notice again.
        Run other;
        other.start(s.page, GuideViewer{nextUser(), store}, s.tour(u"r.first"_s, {u"t.a"_s}));
        QTRY_VERIFY(s.intro());
        closeIntro(s);
        finishTour(s);
        QTRY_COMPARE(other.answer, std::optional(true));
    }

    void preconditionsKeepATourWaiting()
    {
        Stage s;
        auto store = std::make_shared<GuideSeenStore>(openPrefs(m_dir, u"pre.sqlite"_s));
        const QString user = nextUser();
        // Marks the notice as seen beforehand, so a tour that starts goes straight to its steps.
        store->markGuideSeen(user, QString(kGuideIntroId));

        // The prerequisite tour is not seen yet.
        GuideTour card = s.tour(u"r.card"_s, {u"t.b"_s});
        card.prerequisite = u"r.main"_s;
        Run waiting;
        waiting.start(s.page, GuideViewer{user, store}, card);
        QCOMPARE(waiting.answer, std::optional(false));

        // A condition that does not hold, and an anchor that is missing.
        GuideTour conditioned = s.tour(u"r.loading"_s, {u"t.a"_s});
        conditioned.condition = [] { return false; };
        Run loading;
        loading.start(s.page, GuideViewer{user, store}, conditioned);
        QCOMPARE(loading.answer, std::optional(false));
        Run missing;
        // Every listed anchor has to be found. The first one is on the page, but the second is
        // not, and that is enough to refuse.
        missing.start(s.page, GuideViewer{user, store}, s.tour(u"r.missing"_s, {u"t.a"_s}, {u"t.a"_s, u"t.gone"_s}));
        QCOMPARE(missing.answer, std::optional(false));

        // A covered page waits; a dialog over it too.
        auto* cover = new QWidget;
        s.nav->push(cover);
        Run covered;
        covered.start(s.page, GuideViewer{user, store}, s.tour(u"r.main"_s, {u"t.a"_s}));
        QCOMPARE(covered.answer, std::optional(false));
        s.nav->pop();
        // Coming back takes time, and a start before the page is current again would be refused
        // like the one above.
        QTRY_VERIFY(isGuideRouteCurrent(s.page));

        Run main;
        main.start(s.page, GuideViewer{user, store}, s.tour(u"r.main"_s, {u"t.a"_s}));
        finishTour(s);
        QTRY_COMPARE(main.answer, std::optional(true));
        Run now;
        // The same tour that was refused at the top now starts, since r.main has been finished and
        // stored meanwhile.
        now.start(s.page, GuideViewer{user, store}, card);
        QTRY_VERIFY(s.route());
        finishTour(s);
        QTRY_COMPARE(now.answer, std::optional(true));
        QVERIFY(store->isGuideSeen(user, u"r.card"_s));
    }

    void aTourLeftWithoutDoneIsOfferedAgain()
    {
        Stage s;
        auto store = std::make_shared<GuideSeenStore>(openPrefs(m_dir, u"left.sqlite"_s));
        const QString user = nextUser();
        store->markGuideSeen(user, QString(kGuideIntroId));
        // Another page pushed over the toured one ends the tour.
        Run covered;
        covered.start(s.page, GuideViewer{user, store}, s.tour(u"r.left"_s, {u"t.a"_s, u"t.b"_s}));
        QTRY_VERIFY(s.route());
        s.nav->push(new QWidget);
        QTRY_VERIFY(!s.route());
        // The run answers true although the tour was broken off. What makes it come again is that
        // it was not marked as seen.
        QTRY_COMPARE(covered.answer, std::optional(true));
        QVERIFY(!store->isGuideSeen(user, u"r.left"_s));
        s.nav->pop();
        QTRY_VERIFY(isGuideRouteCurrent(s.page));

        Run run;
        run.start(s.page, GuideViewer{user, store}, s.tour(u"r.left"_s, {u"t.a"_s, u"t.b"_s}));
        QTRY_VERIFY(s.route());
        // The screen's routes are replaced under the tour.
        s.nav->setHome(new QWidget);
        QTRY_VERIFY(!s.route());
        QTRY_COMPARE(run.answer, std::optional(true));
        QVERIFY(!guideTourInProgress());
        QVERIFY(!store->isGuideSeen(user, u"r.left"_s));
    }

    // ---- launcher ----------------------------------------------------------------------------

    void launcherRetriesEveryTwoSecondsUntilThePageIsOnTop()
    {
        Stage s;
        auto store = std::make_shared<GuideSeenStore>(openPrefs(m_dir, u"launcher.sqlite"_s));
        const QString user = nextUser();
        store->markGuideSeen(user, QString(kGuideIntroId));
        auto* cover = new QWidget;
        s.nav->push(cover);
        QTRY_VERIFY(!animationsEnabledFor(s.page));

        // Drops the waits recorded by earlier tests and by the setup, so the checks below can
        // match only what was asked for afterwards.
        m_clock->clearWaits();
        auto* launcher = new GuideTourLauncher(s.tour(u"l.main"_s, {u"t.a"_s}), s.page);
        launcher->setViewer(GuideViewer{user, store});
        // Its page is covered: it waits without trying.
        QTest::qWait(30);
        QVERIFY(!launcher->hasPendingAttempt());

        s.nav->pop();
        QTRY_VERIFY(launcher->hasPendingAttempt());
        QVERIFY(m_clock->waits().contains(GuideTourLauncher::kSettle));
        // A dialog over the page: the attempt fails and the next comes 2 s later.
        QSignalSpy attempts(launcher, &GuideTourLauncher::attempted);
        bool answered = false;
        [](QWidget* c, bool* done) -> QCoro::Task<> {
            auto shown = showConfirmLike(c);
            co_await std::move(shown);
            *done = true;
        }(s.page, &answered);
        QTRY_VERIFY(attempts.count() >= 1);
        QCOMPARE(attempts.first().first().toBool(), false);
        QVERIFY(m_clock->waits().contains(GuideTourLauncher::kRetry));
        // Either may hold, because the 2 s until the retry last about 20 ms here and the next
        // attempt may already be under way.
        QVERIFY(launcher->hasPendingAttempt() || launcher->isRunning());
        closeRoute(s.window->findChild<ModalRoute*>()->content());
        QTRY_VERIFY(answered);
        QTRY_VERIFY(s.route());
        finishTour(s);
        QTRY_VERIFY(launcher->isDone());
        QVERIFY(!launcher->hasPendingAttempt());
        QVERIFY(store->isGuideSeen(user, u"l.main"_s));

        // A new launcher of a seen tour is done at its first attempt, without showing anything.
        auto* again = new GuideTourLauncher(s.tour(u"l.main"_s, {u"t.a"_s}), s.page);
        again->setViewer(GuideViewer{user, store});
        QTRY_VERIFY(again->isDone());
        QVERIFY(!s.route());
    }

private:
    // Kept out of the private slots, since Qt Test would run a slot there as a test of its own.
    static QCoro::Task<std::optional<QVariant>> showConfirmLike(QWidget* context)
    {
        auto* content = new QWidget;
        content->setFixedSize(200, 100);
        return showAppDialog(context, content);
    }
};

QTEST_MAIN(TestGuideTours)
#include "tst_guide_tours.moc"
