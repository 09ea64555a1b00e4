/*
 * Drives the page navigator, its modal routes and the bottom sheet frame through real widgets and
 * events, and checks what they answer. A push or a modal call hands back a coroutine task; track
 * records its end in a shared Outcome, so a test can act on the window while the task is pending
 * and then wait for the done flag. Window supplies the navigator, home page and overlay host for
 * the route tests, while gesture tests may use a bare frame or a TouchSheet. Gestures are fed
 * sample by sample with controlled times, because the sheet decides by distance and speed at
 * release. Depth is compared at once; results, slides and removals are waited for with the QTRY
 * macros.
 */
#include "app/kit/animation_switch.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_frames.h"
#include "tests/support/scaled_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// An empty value has two meanings, not finished yet or finished without a result, so tests look at
// done before they read value.
struct Outcome
{
    bool done = false;
    std::optional<QVariant> value;
};

// Both parameters are taken by value and so live in the coroutine's frame: the record stays valid
// even if the test slot returns before the task ends. done is set after value, so whoever sees it
// set reads the final answer.
QCoro::Task<> collect(QCoro::Task<std::optional<QVariant>> task, std::shared_ptr<Outcome> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

// A QCoro task starts running when it is called, so the page is already pushed when track receives
// it, and collect runs up to its first suspension here. The task that collect returns may be
// dropped: the coroutine carries on by itself and frees its frame when it ends.
std::shared_ptr<Outcome> track(QCoro::Task<std::optional<QVariant>> task)
{
    auto out = std::make_shared<Outcome>();
    collect(std::move(task), out);
    return out;
}

// A window with a navigator over the whole content and an overlay host, shown offscreen.
struct Window
{
    QWidget root;
    // root is declared first because nav is created as its child. Nothing deletes nav by hand; it
    // goes with root.
    AppNavigator* nav = new AppNavigator(&root);
    Window()
    {
        root.resize(420, 700);
        auto* layout = new QVBoxLayout(&root);
        // Without margins the navigator fills the whole 420 x 700 root, so tests can compare page
        // and sheet geometry directly with the window's.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(nav);
        OverlayHost::install(&root);
        nav->setHome(new QLabel(QStringLiteral("home")));
        root.show();
    }
};

// Gives the back action the way a user does: a key where the focus is (or to the window when no
// widget has it), the mouse's back button over the middle of the window.
void giveBack(QWidget* window, const QString& action)
{
    if (action == u"mouse back button") {
        QWidget* under = window->childAt(window->rect().center());
        QWidget* target = under ? under : window;
        // childAt finds the deepest child at that point and the event is sent straight to it, so
        // the window's centre has to be translated into that widget's coordinates.
        QTest::mousePress(target, Qt::BackButton, {}, target->mapFrom(window, window->rect().center()));
        QTest::mouseRelease(target, Qt::BackButton, {}, target->mapFrom(window, window->rect().center()));
        return;
    }
    QWidget* focused = QApplication::focusWidget();
    // The application's focus may sit in another window; such a widget is passed over and the key
    // goes to this window instead.
    QWidget* target = focused && focused->window() == window ? focused : window;
    // An action that matches none of the names compared here ends as Qt::Key_Back, which is how
    // the "back" row gets its key.
    if (action == u"escape")
        QTest::keyClick(target, Qt::Key_Escape);
    else if (action == u"alt+left")
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
    else
        QTest::keyClick(target, Qt::Key_Back);
}

// The navigator's own widget between the sliding page and the one below it.
QWidget* shadeOf(const AppNavigator* nav)
{
    // Takes the first direct child that the navigator does not count as a shown page. A popped
    // page is not shown either, so look the shade up before popping, as the slide test does.
    for (QWidget* child : nav->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!nav->isShown(child))
            return child;
    }
    return nullptr;
}

// Sends a mouse event with a chosen timestamp to `target`, positioned in `frame`'s coordinates.
void sendMouse(QWidget* target, QWidget* frame, QEvent::Type type, QPointF pos, quint64 t)
{
    // Going through global coordinates lets the caller name a position in a frame that stays put
    // while the target below it moves with the drag.
    const QPointF global = frame->mapToGlobal(pos);
    const QPointF local = target->mapFromGlobal(global);
    const bool release = type == QEvent::MouseButtonRelease;
    QMouseEvent ev(type, local, local, global, Qt::LeftButton, release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // The drag's speed comes from the timestamps, so the test sets it exactly, whatever time the
    // test itself takes.
    ev.setTimestamp(t);
    QApplication::sendEvent(target, &ev);
}

// A sheet of 400 x 600 shown on its own, with a button in its content, and a touch screen.
struct TouchSheet
{
    BottomSheetFrame frame;
    QPushButton* button = new QPushButton(QStringLiteral("Renew"));
    // Bound to frame, so it has to be declared after it. Auto-commit is off (the false in the
    // constructor): nothing is sent until commit(), which lets one event carry changes of two
    // fingers.
    QTest::QTouchEventWidgetSequence finger;
    explicit TouchSheet(QPointingDevice* screen) : finger(QTest::touchEvent(&frame, screen, false))
    {
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->addWidget(button);
        layout->addStretch(1);
        button->setMinimumHeight(200);
        frame.setContent(body);
        frame.resize(400, 600);
        frame.show();
    }
    // The button is at least 200 high, so a dy within 100 either way of its centre still lands on
    // it, as the -60 of the finger test does.
    QPoint onButton(int dy = 0) const { return button->mapTo(&frame, button->rect().center()) + QPoint(0, dy); }
};

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
    QPointingDevice* m_screen = nullptr;

private slots:
    // Runs once before the first test, and the device is handed to each TouchSheet that needs a
    // finger.
    void initTestCase() { m_screen = QTest::createTouchDevice(); }
    // The test owns the device it made.
    void cleanupTestCase() { delete std::exchange(m_screen, nullptr); }

    void pushResolvesWithThePopResult()
    {
        test::ScaledClock clock(50);
        Window w;
        auto* page = new QLabel(QStringLiteral("form"));
        auto answer = track(w.nav->push(page, QStringLiteral("/form")));
        QVERIFY(w.nav->isCurrent(page));
        // The home page counts, so one push makes 2 and a navigator back at its start reports 1.
        QCOMPARE(w.nav->depth(), 2);
        QVERIFY(!answer->done);

        QVERIFY(w.nav->pop(QVariant(true)));
        // Waiting runs the event loop, which gives the suspended coroutine its chance to resume
        // and fill the record.
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<QVariant>(QVariant(true)));
        QVERIFY(!w.nav->isShown(page));
        // QTRY_VERIFY evaluates its expression again until it holds, so pop may be called more
        // than once here; the depth below shows that a refused pop takes nothing away.
        QTRY_VERIFY(!w.nav->pop()); // the first page never pops
        QCOMPARE(w.nav->depth(), 1);
    }

    void typedResultsAndPopsWithoutResult()
    {
        Window w;
        auto typed = std::make_shared<std::optional<int>>();
        auto typedDone = std::make_shared<bool>(false);
        // The lambda captures nothing on purpose: the closure object dies at the end of this
        // statement while its coroutine is still suspended, and captures would die with it.
        // Parameters are copied into the coroutine's frame and stay valid.
        [](AppNavigator* nav, std::shared_ptr<std::optional<int>> out, std::shared_ptr<bool> done) -> QCoro::Task<> {
            *out = co_await nav->pushFor<int>(new QLabel);
            *done = true;
        }(w.nav, typed, typedDone);
        w.nav->pop(QVariant(7));
        QTRY_VERIFY(*typedDone);
        QCOMPARE(*typed, std::optional<int>(7));

        auto plain = track(w.nav->push(new QLabel));
        w.nav->pop();
        QTRY_VERIFY(plain->done);
        QVERIFY(!plain->value.has_value());

        // An unregistered name completes with no value instead of staying pending, and it pushes
        // nothing: both earlier pages are gone, so the depth is still 1.
        auto unknown = track(w.nav->pushNamed(QStringLiteral("/nowhere")));
        QTRY_VERIFY(unknown->done);
        QVERIFY(!unknown->value.has_value());
        QCOMPARE(w.nav->depth(), 1);
    }

    void namedRoutesAndGuards()
    {
        Window w;
        int built = 0;
        w.nav->addRoute(QStringLiteral("/routers"), [&built] {
            ++built;
            return new QLabel(QStringLiteral("routers"));
        });
        auto r = track(w.nav->pushNamed(QStringLiteral("/routers")));
        // The factory has run exactly once after registering and one push, so addRoute itself
        // builds no page.
        QCOMPARE(built, 1);
        bool allow = false;
        // The guard holds allow by reference, so changing the local below changes its answer
        // without setting the guard again. While it answers false, maybePop returns false and
        // leaves the depth alone.
        AppNavigator::setPopGuard(w.nav->currentPage(), [&allow] { return allow; });
        QVERIFY(!w.nav->maybePop());
        QCOMPARE(w.nav->depth(), 2);
        allow = true;
        QVERIFY(w.nav->maybePop(QVariant(1)));
        QTRY_VERIFY(r->done);
    }

    void popToFirstCompletesEveryPageAndClosesModals()
    {
        test::ScaledClock clock(50);
        Window w;
        QList<std::shared_ptr<Outcome>> outs;
        // QPointer becomes null when its widget is deleted, which lets the last check of this test
        // see that the popped pages were really destroyed and not merely hidden.
        QList<QPointer<QWidget>> pages;
        for (int i = 0; i < 3; ++i) {
            auto* p = new QLabel(QString::number(i));
            pages.append(p);
            outs.append(track(w.nav->push(p)));
        }
        QVERIFY(w.nav->isCurrent(pages.last()));
        auto sheet = track(showModalBottomSheet(w.nav->currentPage(), new QLabel(QStringLiteral("sheet"))));
        QCOMPARE(OverlayHost::of(&w.root)->entries(OverlayLayer::modal).size(), 1);
        // A modal entry is not a page: it leaves the depth alone, but the page under it no longer
        // counts as current.
        QVERIFY(!w.nav->isCurrent(pages.last())); // covered by the sheet

        w.nav->popToFirst();
        // From four pages the depth drops to 1 inside the call, and the pages stop being shown
        // with it. Completing the tasks, removing the sheet and deleting the widgets may need the
        // event loop, hence the waits further down.
        QCOMPARE(w.nav->depth(), 1);
        for (const auto& p : pages)
            QVERIFY(!w.nav->isShown(p));
        QTRY_VERIFY(std::all_of(outs.cbegin(), outs.cend(), [](const auto& o) { return o->done; }));
        for (const auto& o : outs)
            QVERIFY(!o->value.has_value());
        QTRY_VERIFY(sheet->done);
        QTRY_VERIFY(OverlayHost::of(&w.root)->entries(OverlayLayer::modal).isEmpty());
        QTRY_VERIFY(std::all_of(pages.cbegin(), pages.cend(), [](const auto& p) { return p.isNull(); }));
    }

    // Escape, the back key, Alt+Left and the mouse's back button go back as the navigator's pop
    // does, wherever the focus is: the top sheet closes first, then the top page goes, and the first
    // page stays.
    void backActionGoesBack_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("focusInAField");
        QTest::newRow("escape, nothing focused") << u"escape"_s << false;
        QTest::newRow("escape in a field") << u"escape"_s << true;
        QTest::newRow("back key") << u"back"_s << false;
        QTest::newRow("alt+left in a field") << u"alt+left"_s << true;
        QTest::newRow("mouse back button") << u"mouse back button"_s << false;
    }
    void backActionGoesBack()
    {
        QFETCH(QString, action);
        QFETCH(bool, focusInAField);
        test::ScaledClock clock(50);
        Window w;
        // Focus can only be given in an exposed, active window; without these two steps the waits
        // for hasFocus could run out.
        QVERIFY(QTest::qWaitForWindowExposed(&w.root));
        QApplication::setActiveWindow(&w.root);
        // Builds a stack of home, below and page, depth 3, with a sheet over the top one, so four
        // back actions in a row have a sheet, two pages and a refusal to show.
        auto* below = new QLabel(u"below"_s);
        auto belowDone = track(w.nav->push(below));
        auto* page = new QWidget;
        auto* field = new QLineEdit(page);
        auto pageDone = track(w.nav->push(page));
        QTRY_VERIFY(!w.nav->isSliding());
        if (focusInAField) {
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
        }
        auto sheetDone = track(showModalBottomSheet(page, new QLabel(u"sheet"_s)));
        QTRY_COMPARE(OverlayHost::of(&w.root)->entries(OverlayLayer::modal).size(), 1);
        if (focusInAField) {
            field->setFocus(); // the sheet took the focus; give it back to the page's field
            QTRY_VERIFY(field->hasFocus());
        }

        giveBack(&w.root, action);
        QTRY_VERIFY(sheetDone->done);
        // One action may take one thing only: the sheet is gone while the page's task is pending
        // and the depth is still 3.
        QVERIFY(!pageDone->done);
        QCOMPARE(w.nav->depth(), 3);
        QTRY_VERIFY(OverlayHost::of(&w.root)->entries(OverlayLayer::modal).isEmpty());

        giveBack(&w.root, action);
        QTRY_VERIFY(pageDone->done);
        // Going back carries no result, so the page completes as it does for a pop without an
        // argument.
        QVERIFY(!pageDone->value.has_value());
        QCOMPARE(w.nav->depth(), 2);
        QVERIFY(!belowDone->done);
        // Lets the leaving page finish its slide, so that the next mouse action finds a page at
        // rest under the middle of the window.
        QTRY_VERIFY(!w.nav->isSliding());

        giveBack(&w.root, action);
        QTRY_VERIFY(belowDone->done);
        QCOMPARE(w.nav->depth(), 1);
        QTRY_VERIFY(!w.nav->isSliding());
        giveBack(&w.root, action); // the first page stays
        QCOMPARE(w.nav->depth(), 1);
        QVERIFY(w.nav->currentPage()->isVisible());
    }

    // A page's guard refuses the back action as it refuses maybePop; a dialog that refuses to close
    // keeps the action from the page below it.
    void backActionHonoursGuards()
    {
        test::ScaledClock clock(50);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.root));
        bool allow = false;
        auto* page = new QLabel(u"form"_s);
        auto pageDone = track(w.nav->push(page));
        AppNavigator::setPopGuard(page, [&allow] { return allow; });
        QTRY_VERIFY(!w.nav->isSliding());
        giveBack(&w.root, u"escape"_s);
        QCOMPARE(w.nav->depth(), 2);

        auto* stubborn = new QLabel(u"dialog"_s);
        auto dialogDone = track(showAppDialog(page, stubborn, false));
        ModalRoute* route = ModalRoute::of(stubborn);
        QVERIFY(route);
        route->setCloseGuard([] { return false; });
        // The page would now let itself be popped. If the refused action were passed on from the
        // dialog to the page, the depth would fall to 1, so the check below really tells the two
        // cases apart.
        allow = true;
        giveBack(&w.root, u"mouse back button"_s);
        QCOMPARE(w.nav->depth(), 2);
        QVERIFY(!dialogDone->done);
        // An empty function takes the guard away again. The next action then closes the dialog
        // only, though the page's own guard also agrees by now.
        route->setCloseGuard({});
        giveBack(&w.root, u"escape"_s);
        QTRY_VERIFY(dialogDone->done);
        QCOMPARE(w.nav->depth(), 2);
        giveBack(&w.root, u"escape"_s);
        QTRY_VERIFY(pageDone->done);
    }

    // Every pushed page has a back control: a page frame's own arrow, or a floating one in the top
    // start corner of a page that has none; either pops its page. The first page gets none.
    void everyPushedPageHasABackControl_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void everyPushedPageHasABackControl()
    {
        QFETCH(Qt::LayoutDirection, direction);
        test::ScaledClock clock(50);
        Window w;
        w.root.setLayoutDirection(direction);
        QVERIFY(QTest::qWaitForWindowExposed(&w.root));
        QVERIFY(!w.nav->currentPage()->findChild<PageBackButton*>());

        auto* frame = new PageFrame(u"Settings"_s);
        auto frameDone = track(w.nav->push(frame));
        // Exactly one button: the frame brings its own arrow and the navigator must not add a
        // floating one to it.
        QCOMPARE(frame->findChildren<PageBackButton*>().size(), 1);
        auto* plain = new QWidget;
        auto plainDone = track(w.nav->push(plain));
        QTRY_VERIFY(!w.nav->isSliding());
        // The plain widget was given no button by the test, so the one found here was added by the
        // push.
        auto* floating = plain->findChild<PageBackButton*>();
        QVERIFY(floating);
        QCOMPARE(floating->look(), PageBackButton::Look::floating);
        QVERIFY(floating->isVisible());
        const QRect at = floating->geometry();
        QVERIFY(at.top() < 20);
        // QRect::right() is left + width - 1, so the difference is one more than the free space
        // beside the button: 8 px of space gives 9. That is why the bound differs from the
        // left-hand one.
        QVERIFY(direction == Qt::LeftToRight ? at.left() < 20 : plain->width() - at.right() < 22);

        QTest::mouseClick(floating, Qt::LeftButton);
        QTRY_VERIFY(plainDone->done);
        // The framed page comes back from under the popped one; its arrow is clicked only once it
        // has stopped moving.
        QTRY_VERIFY(!w.nav->isSliding());
        QTest::mouseClick(frame->findChild<PageBackButton*>(), Qt::LeftButton);
        QTRY_VERIFY(frameDone->done);
        QCOMPARE(w.nav->depth(), 1);
    }

    void coveredPagesStopAnimating()
    {
        test::ScaledClock clock(50);
        Window w;
        QWidget* home = w.nav->currentPage();
        QVERIFY(animationsEnabledFor(home));
        auto* top = new QLabel(QStringLiteral("top"));
        auto r = track(w.nav->push(top));
        // The covered page stays visible during the slide and is hidden afterwards, so this has to
        // wait. Its animations are off from then on, and come back after the pop.
        QTRY_VERIFY(!home->isVisible());
        QVERIFY(!animationsEnabledFor(home));
        QVERIFY(animationsEnabledFor(top));
        w.nav->pop();
        QTRY_VERIFY(animationsEnabledFor(home));
    }

    // A pushed page slides in from the end side (from the left in right-to-left) while the page
    // below drifts the other way under a shade; the sliding page has the page background.
    void pushSlidesInFromTheEndSide_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void pushSlidesInFromTheEndSide()
    {
        QFETCH(Qt::LayoutDirection, direction);
        test::ScaledClock clock(50);
        Window w;
        w.root.setLayoutDirection(direction);
        QWidget* home = w.nav->currentPage();
        auto* page = new QLabel(QStringLiteral("form"));
        auto r = track(w.nav->push(page));
        QVERIFY(w.nav->isSliding());
        // Holds the slide part of the way, so positions and pixels can be checked without racing
        // the animation.
        w.nav->holdTransition(0.2);
        const int width = w.nav->width();
        const bool rtl = direction == Qt::RightToLeft;
        // From left to right the page starts at +width and moves towards 0; from right to left it
        // starts at -width. Held between the two, its x lies strictly inside that range, and the
        // page below is shifted to the opposite side.
        QVERIFY(rtl ? page->x() < 0 && page->x() > -width : page->x() > 0 && page->x() < width);
        QVERIFY(rtl ? home->x() > 0 : home->x() < 0);

        QWidget* shade = shadeOf(w.nav);
        QVERIFY(shade && shade->isVisible());
        const auto stack = w.nav->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(stack.indexOf(shade) + 1, stack.indexOf(page)); // right under the sliding page
        const QImage shot = w.nav->grab().toImage();
        // A row close to the bottom edge keeps clear of the labels' text, which QLabel centres
        // vertically, so only background is sampled.
        const int y = w.nav->height() - 4;
        const QRect onPage = page->geometry().intersected(w.nav->rect());
        // The strip the sliding page leaves free. With a width of 420 and the page at x = 200, it
        // runs from 0 to 199; mirrored, a page at x = -200 ends at 219 and the strip is 220 to
        // 419. Only its centre's x is used, so a height of 1 is enough.
        const QRect onHome
            = rtl ? QRect(onPage.right() + 1, 0, width - onPage.right() - 1, 1) : QRect(0, 0, onPage.left(), 1);
        const QColor background = appColors().pageBackground;
        QCOMPARE(shot.pixelColor(onPage.center().x(), y), background);
        // The same background seen through the shade must come out darker than on the sliding
        // page.
        QVERIFY(shot.pixelColor(onHome.center().x(), y).lightness() < background.lightness());

        w.nav->pop();
        QTRY_VERIFY(!w.nav->isSliding());
        QVERIFY(!shade->isVisible());
        QCOMPARE(home->geometry(), w.nav->rect());
    }

    void destroyedNavigatorResolvesToNone()
    {
        // Held by pointer so that it can be destroyed in mid-test. The Outcome is shared with the
        // coroutine and not owned by the window, so it can still be read afterwards.
        auto w = std::make_unique<Window>();
        auto r = track(w->nav->push(new QLabel));
        w.reset();
        // A pending push must complete when its navigator dies; otherwise a coroutine awaiting it
        // would stay suspended for good.
        QTRY_VERIFY(r->done);
        QVERIFY(!r->value.has_value());
    }

    void dialogTapOutsideAnswersNone()
    {
        Window w;
        auto* content = new QLabel(QStringLiteral("dialog"));
        // Gives the dialog a body that the click at its centre surely hits, while leaving the
        // corner at (5, 5) outside it.
        content->setMinimumSize(200, 100);
        auto r = track(showAppDialog(w.nav, content));
        auto* route = ModalRoute::of(content);
        QVERIFY(route);
        // The route spans the whole window and takes the clicks beside the content, so its
        // geometry must be settled before the corner is clicked.
        QTRY_COMPARE(route->geometry(), w.root.rect());
        QTest::mouseClick(content, Qt::LeftButton); // on the content: stays
        QVERIFY(!route->isClosing());
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(r->done);
        QVERIFY(!r->value.has_value());

        auto r2 = track(showAppDialog(w.nav, new QLabel(QStringLiteral("again"))));
        // The first dialog may still be leaving when the second opens. Once a single entry is
        // left, first() is the new one.
        QTRY_VERIFY(OverlayHost::of(&w.root)->entries(OverlayLayer::modal).size() == 1);
        auto* label = qobject_cast<QLabel*>(
            OverlayHost::of(&w.root)->entries(OverlayLayer::modal).first()->findChild<QLabel*>());
        // closeRoute is given a widget inside the route, not the route itself, and finds the route
        // to close from there.
        QVERIFY(closeRoute(label, QVariant(QStringLiteral("ok"))));
        QTRY_VERIFY(r2->done);
        QCOMPARE(r2->value, std::optional<QVariant>(QVariant(QStringLiteral("ok"))));
    }

    // Closed as a plain widget (through a QWidget*), a sheet or dialog leaves as a pop does: its
    // exit runs, its route completes without a result and it goes.
    void closingTheRouteAsAWidgetCompletesIt()
    {
        Window w;
        for (const bool sheet : {true, false}) {
            auto* content = new QLabel(QStringLiteral("content"));
            content->setMinimumSize(200, 100);
            auto r = track(sheet ? showModalBottomSheet(w.nav, content) : showAppDialog(w.nav, content));
            // The route deletes itself after its exit, so a plain pointer would dangle; this one
            // turns null and is what the wait below looks at.
            QPointer<ModalRoute> route = ModalRoute::of(content);
            QVERIFY(route);
            // Lets the entrance finish first, so the exit starts from a sheet or dialog that is
            // fully shown.
            QTRY_COMPARE(route->entrance(), 1.0);
            QWidget* widget = route;
            // close() returns false when the widget does not accept the close event. Here that is
            // the expected answer: the widget must stay visible while its exit runs.
            QVERIFY(!widget->close()); // stays on show for its exit, then removes itself
            QVERIFY(route->isClosing());
            QTRY_VERIFY(r->done);
            QVERIFY(!r->value.has_value());
            QTRY_VERIFY(!route);
            QVERIFY(OverlayHost::of(&w.root)->entries(OverlayLayer::modal).isEmpty());
        }
    }

    // Pull-to-close: offset at release, release speed (px/s), whether the sheet closes.
    void sheetDragThreshold_data()
    {
        QTest::addColumn<qreal>("lastY"); // position of the sample 100 ms before release
        QTest::addColumn<qreal>("releaseY"); // offset = releaseY - 100
        QTest::addColumn<bool>("closes");
        // The frame is 600 high, so a third is 200 and this offset of 201 passes on distance
        // alone. The other rows stop at 199 and depend on speed: 70.1 px in 100 ms is 701 px/s and
        // closes, 70 px is exactly 700 and does not, 10 px is 100.
        QTest::newRow("beyond a third, no speed") << qreal(301) << qreal(301) << true;
        QTest::newRow("short but fast") << qreal(228.9) << qreal(299) << true;
        QTest::newRow("short and at the speed limit") << qreal(229) << qreal(299) << false;
        QTest::newRow("short and slow") << qreal(289) << qreal(299) << false;
    }

    void sheetDragThreshold()
    {
        QFETCH(qreal, lastY);
        QFETCH(qreal, releaseY);
        QFETCH(bool, closes);
        test::ScaledClock clock(50);
        BottomSheetFrame frame;
        auto* body = new QLabel(QStringLiteral("content"));
        frame.setContent(body);
        frame.resize(400, 600);
        frame.show();
        QSignalSpy closing(&frame, &BottomSheetFrame::closeRequested);

        sendMouse(body, &frame, QEvent::MouseButtonPress, {50, 100}, 0);
        sendMouse(body, &frame, QEvent::MouseMove, {50, 119}, 10);
        // One step of 19 passes the slop of 18 and the whole 19 counts, because the pull is
        // measured from the last sample before the slop was passed, here the press itself.
        QCOMPARE(frame.offset(), 19.0);
        sendMouse(body, &frame, QEvent::MouseMove, {50, lastY}, 900);
        // The samples at 900 and 1000 ms set the speed; the release repeats the last position and
        // time and adds no movement of its own.
        sendMouse(body, &frame, QEvent::MouseMove, {50, releaseY}, 1000);
        QCOMPARE(frame.offset(), releaseY - 100);
        sendMouse(body, &frame, QEvent::MouseButtonRelease, {50, releaseY}, 1000);
        QCOMPARE(closing.size(), closes ? 1 : 0);
        QCOMPARE(frame.isClosing(), closes);
        if (!closes)
            QTRY_COMPARE(frame.offset(), 0.0); // springs back
    }

    // A finger pulls the sheet like the mouse does; Qt's mouse events made from the finger add
    // nothing, and a second finger is ignored while the first is tracked.
    void sheetFollowsTheFirstFinger()
    {
        test::ScaledClock clock(0.5);
        TouchSheet s(m_screen);
        QSignalSpy clicks(s.button, &QAbstractButton::clicked);
        const QPoint start = s.onButton(-60);
        s.finger.press(0, start, &s.frame).commit();
        QVERIFY(s.frame.isTracking());
        s.finger.move(0, start + QPoint(0, 18), &s.frame).commit();
        QCOMPARE(s.frame.offset(), 0.0);
        s.finger.move(0, start + QPoint(0, 60), &s.frame).commit();
        // The finger was last within the slop at 18, so the pull counts from there: 60 - 18 = 42.
        // Likewise the move to 80 further down gives 62.
        QCOMPARE(s.frame.offset(), 42.0);

        // A touch event reports the fingers that are down, so the first one is named as stationary
        // while the second lands. The second then travels 180 px, which must not show in the
        // offset.
        s.finger.stationary(0).press(1, QPoint(300, 400), &s.frame).commit();
        s.finger.stationary(0).move(1, QPoint(300, 580), &s.frame).commit();
        QCOMPARE(s.frame.offset(), 42.0);
        s.finger.move(0, start + QPoint(0, 80), &s.frame).stationary(1).commit();
        QCOMPARE(s.frame.offset(), 62.0);
        s.finger.stationary(0).release(1, QPoint(300, 580), &s.frame).commit();
        // Lifting the second finger does not end the drag of the first.
        QVERIFY(s.frame.isTracking());

        // Up past the starting point keeps the sheet at 0.
        s.finger.move(0, start + QPoint(0, -40), &s.frame).commit();
        // The finger is now 58 above the point the pull counts from; the offset stops at 0 instead
        // of going negative.
        QCOMPARE(s.frame.offset(), 0.0);
        s.finger.release(0, start + QPoint(0, -40), &s.frame).commit();
        QVERIFY(!s.frame.isTracking());
        QVERIFY(!s.frame.isClosing());
        // The button under the finger let go without firing.
        QVERIFY(!s.button->isDown());
        // Once the sheet has taken over the drag, letting go must not count as a click on the
        // button where the finger landed.
        QCOMPARE(clicks.size(), 0);

        // A tap still reaches the content.
        s.finger.press(0, s.onButton(), &s.frame).commit();
        s.finger.release(0, s.onButton(), &s.frame).commit();
        // Without any movement beyond the slop the sheet leaves press and release to the button,
        // so the count rises by one.
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(s.frame.offset(), 0.0);
    }

    // Release by finger on a 600 high sheet: beyond a third closes, so does a fast flick; a short,
    // slow pull springs back.
    void sheetTouchRelease_data()
    {
        QTest::addColumn<int>("pulled"); // offset before the last, timed move
        QTest::addColumn<int>("flickMs"); // time of the last move (clock), 0: held still before it
        QTest::addColumn<int>("release"); // offset at release
        QTest::addColumn<bool>("closes");
        // A third of 600 is 200. The rows at 201 and 199 creep 1 px after a long pause and so are
        // judged by distance; the flicked row covers 159 px in about 20 ms, far above the 700 px/s
        // limit, and closes although it also ends at 199.
        QTest::newRow("201, held still") << 200 << 0 << 201 << true;
        QTest::newRow("199, held still") << 198 << 0 << 199 << false;
        QTest::newRow("199, flicked") << 40 << 20 << 199 << true;
    }

    void sheetTouchRelease()
    {
        QFETCH(int, pulled);
        QFETCH(int, flickMs);
        QFETCH(int, release);
        QFETCH(bool, closes);
        test::ScaledClock clock(0.5);
        TouchSheet s(m_screen);
        QSignalSpy closing(&s.frame, &BottomSheetFrame::closeRequested);
        const QPoint start(200, 100);
        s.finger.press(0, start, &s.frame).commit();
        // Passes the slop in one step from the press, so offsets count from start and equal the
        // distances named in the rows.
        s.finger.move(0, start + QPoint(0, 19), &s.frame).commit();
        s.finger.move(0, start + QPoint(0, pulled), &s.frame).commit();
        // Touch speed is timed by the test's clock, which is moved on by hand. A flickMs of 0
        // stands for a pause of 300 ms, long enough for the last 1 px to count as no speed.
        clock.advance(std::chrono::milliseconds(flickMs > 0 ? flickMs : 300));
        s.finger.move(0, start + QPoint(0, release), &s.frame).commit();
        QCOMPARE(s.frame.offset(), qreal(release));
        s.finger.release(0, start + QPoint(0, release), &s.frame).commit();
        QCOMPARE(closing.size(), closes ? 1 : 0);
        QCOMPARE(s.frame.isClosing(), closes);
        if (!closes)
            QTRY_COMPARE(s.frame.offset(), 0.0);
    }

    void sheetDragStartsOnlyBeyondSlopAndAtTheTop()
    {
        BottomSheetFrame frame;
        auto* scroll = new QScrollArea;
        auto* tall = new QWidget;
        tall->setMinimumHeight(2000);
        scroll->setWidget(tall);
        // The second argument names the scroll view whose position decides who gets a downward
        // drag: at its top the sheet moves, further down the content keeps it.
        frame.setContent(scroll, scroll);
        frame.resize(400, 600);
        frame.show();
        QWidget* target = scroll->viewport();

        // 18 or less moves nothing.
        sendMouse(target, &frame, QEvent::MouseButtonPress, {50, 100}, 0);
        sendMouse(target, &frame, QEvent::MouseMove, {50, 118}, 10);
        // Exactly 18 is still within the slop. It also becomes the point the pull counts from, so
        // the next move to 160 gives 160 - 118 = 42.
        QCOMPARE(frame.offset(), 0.0);
        // Up past the start keeps the sheet at 0.
        sendMouse(target, &frame, QEvent::MouseMove, {50, 160}, 20);
        QCOMPARE(frame.offset(), 42.0);
        sendMouse(target, &frame, QEvent::MouseMove, {50, 40}, 30);
        QCOMPARE(frame.offset(), 0.0);
        sendMouse(target, &frame, QEvent::MouseButtonRelease, {50, 40}, 30);
        QVERIFY(!frame.isClosing());

        // Scrolled down, a downward drag belongs to the content.
        scroll->verticalScrollBar()->setValue(300);
        sendMouse(target, &frame, QEvent::MouseButtonPress, {50, 100}, 100);
        sendMouse(target, &frame, QEvent::MouseMove, {50, 400}, 110);
        // A drag of 300 px would be far more than enough at the top; with the content scrolled by
        // 300 the sheet does not move at all.
        QCOMPARE(frame.offset(), 0.0);
        sendMouse(target, &frame, QEvent::MouseButtonRelease, {50, 400}, 120);
        QVERIFY(!frame.isClosing());
    }

    void sheetPulledDownClosesItsRoute()
    {
        test::ScaledClock clock(50);
        Window w;
        auto* frame = new BottomSheetFrame;
        auto* body = new QLabel(QStringLiteral("sheet"));
        body->setMinimumHeight(300);
        frame->setContent(body);
        auto r = track(showModalBottomSheet(w.nav, frame));
        // QRect::bottom() is top + height - 1, so a sheet resting on the lower edge has its bottom
        // at the window's height minus 1. Waiting for it means the entrance is over and the
        // coordinates below hold.
        QTRY_VERIFY(frame->isVisible() && frame->geometry().bottom() == w.root.height() - 1);
        const int h = frame->height();
        sendMouse(body, frame, QEvent::MouseButtonPress, {50, 20}, 0);
        sendMouse(body, frame, QEvent::MouseMove, {50, 40}, 10);
        // Ends 2 px beyond a third of the sheet: with h = 300 that is y = 122, a pull of 102 from
        // the press at 20. The second sample, 400 ms later at the same place, takes the speed
        // away, so distance alone closes it.
        sendMouse(body, frame, QEvent::MouseMove, {50, 20 + h / 3.0 + 2}, 500);
        sendMouse(body, frame, QEvent::MouseMove, {50, 20 + h / 3.0 + 2}, 900);
        sendMouse(body, frame, QEvent::MouseButtonRelease, {50, 20 + h / 3.0 + 2}, 900);
        QTRY_VERIFY(r->done);
        QVERIFY(!r->value.has_value());
    }

    void sheetWhoseRouteRefusesSpringsBack()
    {
        test::ScaledClock clock(50);
        Window w;
        auto* frame = new BottomSheetFrame;
        auto* body = new QLabel(QStringLiteral("unsaved form"));
        body->setMinimumHeight(300);
        frame->setContent(body);
        auto r = track(showModalBottomSheet(w.nav, frame));
        ModalRoute* route = ModalRoute::of(frame);
        route->setCloseGuard([] { return false; });
        QTRY_VERIFY(frame->isVisible() && frame->geometry().bottom() == w.root.height() - 1);
        sendMouse(body, frame, QEvent::MouseButtonPress, {50, 20}, 0);
        sendMouse(body, frame, QEvent::MouseMove, {50, 40}, 10);
        // A pull of 260 is beyond a third for any sheet that fits the 700 high window, whose third
        // is about 233. Only the guard can keep the route open here.
        sendMouse(body, frame, QEvent::MouseMove, {50, 280}, 500);
        sendMouse(body, frame, QEvent::MouseMove, {50, 280}, 900);
        sendMouse(body, frame, QEvent::MouseButtonRelease, {50, 280}, 900);
        QVERIFY(!frame->isClosing());
        // A refused close must not leave the sheet hanging where it was released.
        QTRY_COMPARE(frame->offset(), 0.0);
        QVERIFY(!route->isClosing());
        // Still answers to the finger.
        sendMouse(body, frame, QEvent::MouseButtonPress, {50, 20}, 2000);
        sendMouse(body, frame, QEvent::MouseMove, {50, 60}, 2010);
        // The refusal has not left the frame in a closing state: a new press and a move of 40 pull
        // it again.
        QVERIFY(frame->offset() > 0);
        sendMouse(body, frame, QEvent::MouseButtonRelease, {50, 60}, 2400);
        QVERIFY(!r->done);
    }

    // A sheet with an extent opens at its first height, is pulled up to its top and down to its
    // least height, and only then does the pull close it.
    void sheetWithAnExtentGrowsAndShrinksBeforeItCloses()
    {
        test::ScaledClock clock(50);
        Window w;
        auto* frame = new BottomSheetFrame;
        // Fractions of the window's height: opening, least and greatest. In a window of 700 these
        // are 350, 280 and 630.
        frame->setExtent({0.5, 0.4, 0.9});
        auto* body = new QLabel(QStringLiteral("sheet"));
        frame->setContent(body);
        auto r = track(showModalBottomSheet(w.nav, frame));
        const int full = w.root.height();
        QTRY_VERIFY(frame->isVisible() && frame->geometry().bottom() == full - 1);
        QCOMPARE(frame->height(), qRound(full * 0.5));

        // Positions in the window's coordinates: the sheet moves under the pointer.
        QPointF at(50, full - frame->height() + 20);
        sendMouse(body, &w.root, QEvent::MouseButtonPress, at, 0);
        sendMouse(body, &w.root, QEvent::MouseMove, at - QPointF(0, 30), 10);
        // A step of 30 up from the press passes the slop at once and counts in full, so the sheet
        // grows from 350 to 380.
        QCOMPARE(frame->height(), qRound(full * 0.5) + 30);
        sendMouse(body, &w.root, QEvent::MouseMove, at - QPointF(0, full), 400);
        sendMouse(body, &w.root, QEvent::MouseButtonRelease, at - QPointF(0, full), 800);
        // The pointer went up by the whole window height, but the growth stops at 630 and the
        // bottom edge stays in place.
        QCOMPARE(frame->height(), qRound(full * 0.9));
        QCOMPARE(frame->geometry().bottom(), full - 1);
        QVERIFY(!frame->isClosing());

        // The sheet's top has moved up, so the point 20 px below it is worked out again: 700 - 630
        // + 20 = 90.
        at = QPointF(50, full - frame->height() + 20);
        sendMouse(body, &w.root, QEvent::MouseButtonPress, at, 1000);
        sendMouse(body, &w.root, QEvent::MouseMove, at + QPointF(0, 30), 1010);
        sendMouse(body, &w.root, QEvent::MouseMove, at + QPointF(0, full * 0.5), 1400);
        // Down by 350 from a height of 630 gives exactly the least height, 280. The pull has been
        // used up by shrinking, so the offset is still 0.
        QCOMPARE(frame->height(), qRound(full * 0.4));
        QCOMPARE(frame->offset(), 0.0);
        QVERIFY(!r->done);
        sendMouse(body, &w.root, QEvent::MouseMove, at + QPointF(0, full * 0.5 + full * 0.2), 1800);
        // The further 140 px can no longer shrink the sheet and become offset, well beyond a third
        // of 280, about 93. The repeated sample after this leaves no speed, so distance closes it.
        QVERIFY(frame->offset() > frame->height() / 3.0);
        sendMouse(body, &w.root, QEvent::MouseMove, at + QPointF(0, full * 0.5 + full * 0.2), 2200);
        sendMouse(body, &w.root, QEvent::MouseButtonRelease, at + QPointF(0, full * 0.5 + full * 0.2), 2200);
        QTRY_VERIFY(r->done);
    }

    // Opening at the content's height counts what its scroll view holds, up to the top.
    void sheetWithAnExtentOpensAtItsContentsHeight_data()
    {
        QTest::addColumn<int>("inner");
        QTest::addColumn<bool>("capped");
        QTest::newRow("short") << 150 << false;
        QTest::newRow("taller than the window") << 2000 << true;
    }
    void sheetWithAnExtentOpensAtItsContentsHeight()
    {
        QFETCH(int, inner);
        QFETCH(bool, capped);
        Window w;
        auto* frame = new BottomSheetFrame;
        // A first value of 0 asks for the content's own height instead of a fraction.
        frame->setExtent({0, 0.5, 0.8});
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* held = new QWidget;
        held->setMinimumHeight(inner);
        scroll->setWidget(held);
        frame->setContent(scroll, scroll);
        auto r = track(showModalBottomSheet(w.nav, frame));
        const int full = w.root.height();
        QTRY_VERIFY(frame->isVisible() && frame->geometry().bottom() == full - 1);
        if (capped)
            QCOMPARE(frame->height(), qRound(full * 0.8));
        else
            QVERIFY2(
                frame->height() >= inner && frame->height() < full / 2, qPrintable(QString::number(frame->height())));
    }

    // A sheet as tall as its content: wrapped text is measured at the sheet's width, and the sheet
    // follows what its content adds later (an error line, a form) without a scroll bar.
    void sheetAtItsContentsHeightFollowsTheContent()
    {
        test::ScaledClock clock(50);
        Window w;
        auto* frame = new BottomSheetFrame;
        // The cap of 0.92 is 644 in a window of 700. That leaves room for the extra 180 px, since
        // the sheet is checked to start below 420.
        frame->setExtent({0, 0.4, 0.92});
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* held = new QWidget;
        auto* column = new QVBoxLayout(held);
        auto* words = new QLabel(QStringLiteral("word ").repeated(120).trimmed());
        words->setWordWrap(true);
        column->addWidget(words);
        auto* later = new QWidget;
        later->setFixedHeight(180);
        // A hidden widget takes no room in its layout, so the first height is that of the text
        // alone.
        later->hide();
        column->addWidget(later);
        scroll->setWidget(held);
        frame->setContent(scroll, scroll);
        auto r = track(showModalBottomSheet(w.nav, frame));
        const int full = w.root.height();
        QTRY_VERIFY(frame->isVisible() && frame->geometry().bottom() == full - 1);
        // A scroll bar whose maximum is 0 has nothing to scroll, meaning that all of the content
        // fits in the view.
        const auto fits = [&] { return scroll->verticalScrollBar()->maximum() == 0; };
        QTRY_VERIFY(fits());
        const int before = frame->height();
        QVERIFY2(before < full * 0.6, qPrintable(QString::number(before)));
        later->show();
        // At least 180 and not exactly, because the column also adds its spacing between the text
        // and the newly shown widget.
        QTRY_VERIFY(frame->height() >= before + 180);
        QTRY_VERIFY(fits());
        later->hide();
        // Hiding the addition must bring back the very same height, so the sheet follows its
        // content down as well as up.
        QTRY_COMPARE(frame->height(), before);
    }

    // A layout that centres the drag handle gives it its width: it showed nothing before.
    void centredDragHandleIsDrawn()
    {
        QWidget sheet;
        auto* column = new QVBoxLayout(&sheet);
        auto* handle = new SheetDragHandle;
        // With an alignment the layout no longer stretches the widget across the column but gives
        // it the width it asks for, so the handle has to report one itself.
        column->addWidget(handle, 0, Qt::AlignHCenter);
        sheet.resize(300, 100);
        sheet.show();
        QTRY_COMPARE(handle->width(), SheetDragHandle::kWidth);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
