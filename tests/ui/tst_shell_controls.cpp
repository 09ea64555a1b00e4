/*
 * Exercises the shell's navigation controls as real widgets: the page stack, the segmented switch,
 * the bottom tabs with their ink and badge, the menu dot and the theme button, and then the theme
 * singleton they take colours from. Slides are started through setCurrent() or a click and read
 * back through positions, signals and page geometry. Stack and stepThroughSlide() serve the page
 * stack tests, which hold the animation at chosen points instead of relying on timing. Theme,
 * language and haptic counts are process-wide, so tests that depend on them set them first.
 */
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/haptics.h"
#include "app/kit/segmented_switch.h"
#include "app/kit/shell_nav_controls.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/value_animation.h"
#include "tests/support/scaled_clock.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The values serve both as page ids in the stack and as indexes into Stack::pages. They are not
// the order on the strip: admin is 3 here but lies at -1, left of debts.
enum Tab { debts = 0, dashboard = 1, devices = 2, admin = 3 };

// A shown stack with the own system's strip: debts 0, dashboard 1, devices 2, admin -1.
struct Stack
{
    ShellPageStack stack;
    QWidget* pages[4];
    explicit Stack(Tab first)
    {
        const qreal positions[4] = {0, 1, 2, -1};
        // The wanted tab goes in first, and its second turn in the list is skipped because page()
        // already finds it: for dashboard the order is 1, 0, 2, 3. Nothing here calls
        // setCurrent(), so the page added first has to be the one shown at the start.
        for (int tab : {int(first), 0, 1, 2, 3}) {
            if (stack.page(tab))
                continue;
            pages[tab] = new QWidget;
            stack.addPage(tab, positions[tab], pages[tab]);
        }
        stack.resize(400, 600);
        stack.show();
    }
};

// Holds the running slide at frames along its course, then at its end: a loaded machine may
// draw none of the frames between its start and its end, so the test steps through them itself.
bool stepThroughSlide(ShellPageStack& stack)
{
    // Without a running slide the answer is false, so a caller cannot pass on a stack that jumped
    // straight to its target.
    auto* slide = stack.findChild<ValueAnimation*>();
    if (!slide || !stack.isSliding())
        return false;
    // Progress is the share of the slide's time, not of the distance. The last hold, at 1.0, has
    // to end the slide, which the return value reports.
    for (const qreal progress : {0.25, 0.5, 0.75, 1.0})
        slide->holdAt(progress);
    return !stack.isSliding();
}

} // namespace

class TestShellControls : public QObject
{
    Q_OBJECT
private slots:
    void slideThroughTheMiddlePage()
    {
        test::ScaledClock clock(5);
        Stack s(debts);
        QVERIFY(s.pages[debts]->isVisible());
        QVERIFY(!s.pages[dashboard]->isVisible());
        // A page out of sight has its animations switched off; they must be on again once it has
        // arrived.
        QVERIFY(!animationsEnabledFor(s.pages[devices]));

        bool dashboardSeen = false;
        QList<qreal> positions;
        // Visibility is read inside the signal, while the strip is between pages. After the slide
        // the middle page is hidden again, so a later look would miss it.
        connect(&s.stack, &ShellPageStack::positionChanged, this, [&](qreal p) {
            positions.append(p);
            dashboardSeen = dashboardSeen || s.pages[dashboard]->isVisible();
        });
        s.stack.setCurrent(devices);
        QVERIFY(stepThroughSlide(s.stack));
        QCOMPARE(s.stack.position(), 2.0);
        QVERIFY(dashboardSeen);
        // The strip may repeat a position but must not step back on its way from 0 to 2.
        QVERIFY(std::is_sorted(positions.cbegin(), positions.cend()));
        QVERIFY(s.pages[devices]->isVisible() && animationsEnabledFor(s.pages[devices]));
        QVERIFY(!s.pages[debts]->isVisible() && !s.pages[dashboard]->isVisible());
        QCOMPARE(s.pages[devices]->geometry(), s.stack.rect());
    }

    // A slide from rest shows its first frame after one turn of the event loop, before the
    // animation's first tick: the page coming in a frame into the slide and over the page being left,
    // which keeps its place for that frame only.
    void aSlideShowsItsFirstFrameAtOnce()
    {
        test::ScaledClock clock(5);
        Stack s(debts);
        s.stack.setCurrent(dashboard);
        QVERIFY(s.stack.isSliding());
        // setCurrent() alone moves nothing; the first frame comes with the event loop turn below.
        QCOMPARE(s.stack.position(), 0.0);
        // One turn of the event loop, well within the slide's first tick.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(s.stack.position() > 0 && s.stack.position() < 0.5);
        QVERIFY(s.pages[dashboard]->isVisible());
        // A page lies at its own strip position less the current one, times the width. With
        // dashboard at 1 and a width of 400, a position of 0.1 puts it at x = 360.
        QCOMPARE(s.pages[dashboard]->x(), qRound((1 - s.stack.position()) * s.stack.width()));
        QCOMPARE(s.pages[debts]->geometry(), s.stack.rect());
        // Both pages cover this point, as debts still fills the stack, so finding dashboard there
        // proves that it is stacked on top. It also needs the page to have come in by at least two
        // pixels.
        QCOMPARE(s.stack.childAt(QPoint(s.stack.width() - 2, 10)), s.pages[dashboard]);
        auto* slide = s.stack.findChild<ValueAnimation*>();
        QVERIFY(slide);
        slide->holdAt(0.25);
        // From the next frame the page being left moves with the strip: at position 0.3 it lies at
        // -120 while dashboard lies at 280, edge to edge.
        QCOMPARE(s.pages[debts]->x(), qRound(-s.stack.position() * s.stack.width()));
        QVERIFY(s.pages[debts]->x() < 0);
        slide->holdAt(1);
        QVERIFY(!s.pages[debts]->isVisible());
        QCOMPARE(s.pages[dashboard]->geometry(), s.stack.rect());
    }

    // A tap slides the accent over in the time it is given, through the segments between, and
    // mirrors with the layout; a tap on the chosen one changes nothing.
    void segmentedSwitchSlidesItsAccent()
    {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SegmentedSwitch units({u"days"_s, u"hours"_s, u"weeks"_s}, {u"Days"_s, u"Hours"_s, u"Weeks"_s}, u"days"_s,
                std::chrono::milliseconds(160));
            units.setLayoutDirection(direction);
            units.resize(300, 46);
            units.show();
            // The switch must be on screen before the click, because a hidden one moves its accent
            // at once instead of sliding.
            QVERIFY(QTest::qWaitForWindowExposed(&units));
            QSignalSpy chosen(&units, &SegmentedSwitch::chosen);
            QTest::mouseClick(units.segment(u"days"_s), Qt::LeftButton);
            QCOMPARE(chosen.size(), 0);

            // Started before the click so that the whole slide is inside the measured time. No
            // scaled clock is in use here, so the 160 ms given to the switch are real ones, and
            // the check allows 10 ms less.
            QElapsedTimer sliding;
            sliding.start();
            QTest::mouseClick(units.segment(u"weeks"_s), Qt::LeftButton);
            QCOMPARE(chosen.size(), 1);
            QCOMPARE(chosen.first().first().toString(), u"weeks"_s);
            QCOMPARE(units.selected(), u"weeks"_s);
            QVERIFY(units.slide().isRunning());
            // The accent position counts segments in the order given, so weeks is 2 in both
            // directions; only the x coordinates mirror.
            QTRY_COMPARE(units.accentPosition(), 2.0);
            QVERIFY(sliding.elapsed() >= 150);
            const bool weeksAtTheEnd = direction == Qt::LeftToRight
                ? units.segment(u"weeks"_s)->x() > units.segment(u"days"_s)->x()
                : units.segment(u"weeks"_s)->x() < units.segment(u"days"_s)->x();
            QVERIFY(weeksAtTheEnd);
        }
        // Set from outside (the flow's own unit), it slides the same way without a tap's signal.
        SegmentedSwitch units(
            {u"days"_s, u"hours"_s}, {u"Days"_s, u"Hours"_s}, u"hours"_s, std::chrono::milliseconds(160));
        QCOMPARE(units.accentPosition(), 1.0);
        // An id that is not among the segments is ignored and the selection stays as it was.
        units.setSelected(u"minutes"_s);
        QCOMPARE(units.selected(), u"hours"_s);
        units.setSelected(u"days"_s);
        QCOMPARE(units.accentPosition(), 0.0); // hidden: it lands at once
    }

    void adminLiesLeftOfDebts()
    {
        test::ScaledClock clock(5);
        Stack s(dashboard);
        bool debtsSeen = false;
        // Lies far left of any real x, so the first visible frame passes the comparison.
        qreal lastX = -1e9;
        bool adminMovesRight = true;
        connect(&s.stack, &ShellPageStack::positionChanged, this, [&] {
            debtsSeen = debtsSeen || s.pages[debts]->isVisible();
            if (s.pages[admin]->isVisible()) {
                adminMovesRight = adminMovesRight && s.pages[admin]->x() >= lastX;
                lastX = s.pages[admin]->x();
            }
        });
        // From dashboard at 1 to admin at -1 the strip passes debts at 0. Admin's x is (-1 -
        // position) * 400, so it rises from -600 at position 0.5 to -200 at -0.5 and ends at 0.
        s.stack.setCurrent(admin);
        QVERIFY(stepThroughSlide(s.stack));
        QCOMPARE(s.stack.position(), -1.0);
        QVERIFY(debtsSeen);
        QVERIFY(adminMovesRight); // the strip slides to the right
        QCOMPARE(s.pages[admin]->x(), 0);
    }

    void aNewTabMidSlideContinuesWithoutAJump()
    {
        test::ScaledClock clock(2);
        Stack s(debts);
        s.stack.setCurrent(devices);
        // Held a fifth of its time in (about halfway across): polled, a loaded machine may pass the middle between two
        // looks.
        auto* slide = s.stack.findChild<ValueAnimation*>();
        QVERIFY(slide);
        slide->holdAt(0.2);
        const qreal before = s.stack.position();
        // The strip has to be clearly between the ends 0 and 2; at either end, a jump to a resting
        // position would go unnoticed.
        QVERIFY(before > 0.3 && before < 1.7);
        QList<qreal> after;
        connect(&s.stack, &ShellPageStack::positionChanged, this, [&](qreal p) { after.append(p); });
        // Turns back to the page the slide came from while it is still under way. The first
        // position reported afterwards must equal the held one.
        s.stack.setCurrent(debts);
        QTRY_COMPARE(s.stack.position(), 0.0);
        QVERIFY(!after.isEmpty());
        QCOMPARE(after.first(), before); // it starts from where the strip was

        s.stack.setCurrent(debts); // the same tab changes nothing
        QVERIFY(!s.stack.isSliding());
    }

    void badgeTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << QStringLiteral("1");
        // 99 is the last count written out and 100 the first to be capped, so these two rows pin
        // the limit.
        QTest::newRow("99") << 99 << QStringLiteral("99");
        QTest::newRow("100") << 100 << QStringLiteral("99+");
        QTest::newRow("4321") << 4321 << QStringLiteral("99+");
    }

    void badgeTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(navBadgeText(count), text);
    }

    void tabOpensItsLabelOnlyWhenSelected()
    {
        test::ScaledClock clock(5);
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        auto* a = new BottomTabItem(Icon::router, Icon::router, QStringLiteral("Devices"), true, &bar);
        auto* b = new BottomTabItem(Icon::dashboard, Icon::spaceDashboard, QStringLiteral("Dashboard"), true, &bar);
        layout->addWidget(a);
        layout->addWidget(b);
        bar.show();
        a->setSelected(true);
        QTRY_COMPARE(a->labelFactor(), 1.0);
        QCOMPARE(b->labelFactor(), 0.0);
        const int closedWidth = b->sizeHint().width();
        // 48 in all: a closed tab gives no room to its label. The open one is later required to be
        // wider than 88.
        QCOMPARE(closedWidth, 13 * 2 + 22);

        a->setSelected(false);
        b->setSelected(true);
        QTRY_COMPARE(b->labelFactor(), 1.0);
        // Checked without waiting: a was told to close before b was told to open, so it must be
        // fully closed by the time b is fully open.
        QCOMPARE(a->labelFactor(), 0.0);
        QVERIFY(b->sizeHint().width() > closedWidth + 40);

        // The counts belong to a process-wide object, so they are cleared to leave just those of
        // the tap below.
        Haptics::instance().resetCounts();
        QSignalSpy taps(a, &QAbstractButton::clicked);
        QTest::mouseClick(a, Qt::LeftButton);
        QCOMPARE(taps.size(), 1);
        QCOMPARE(Haptics::instance().count(HapticKind::selectionClick), 1);
        QCOMPARE(Haptics::instance().count(HapticKind::lightImpact), 0);
    }

    // A press spreads ink from the press point, clipped to the capsule; it stays while held, fades
    // after the release, and leaves nothing behind where animations are off.
    void tabInkFollowsThePress()
    {
        test::ScaledClock clock(2);
        AppTheme::instance().setLight(true);
        QWidget bar;
        bar.resize(120, 60);
        auto* tab = new BottomTabItem(Icon::router, Icon::router, QStringLiteral("Devices"), true, &bar);
        tab->setGeometry(10, 8, 48, 44);
        bar.show();
        // Renders the tab alone onto a transparent image. The flags leave out the window
        // background, so any alpha found was painted by the tab itself, and 0 means that nothing
        // was drawn at that point.
        const auto inkAlpha = [tab](QPoint at) {
            QImage image(tab->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            tab->render(&image, {}, {}, QWidget::DrawChildren);
            return qAlpha(image.pixel(at));
        };
        // In the tab's own coordinates, about 30 pixels from the press at (12, 30), so ink shows
        // here only after it has spread across the tab.
        const QPoint top(24, 3);
        QCOMPARE(inkAlpha(top), 0);

        const QPoint at(12, 30);
        QTest::mousePress(tab, Qt::LeftButton, {}, at);
        QCOMPARE(tab->inkOrigin(), QPointF(at));
        QCOMPARE(tab->inkOpacity(), 1.0);
        // Opacity is full at once while the spread still has to grow; the two run separately.
        QVERIFY(tab->inkSpread() < 1);
        QTRY_COMPARE(tab->inkSpread(), 1.0);
        QCOMPARE(tab->inkOpacity(), 1.0);
        QVERIFY(inkAlpha(top) > 20);
        QCOMPARE(inkAlpha(QPoint(1, 1)), 0); // outside the rounded corner
        QTest::mouseRelease(tab, Qt::LeftButton, {}, at);
        // Read straight after the release: the ink has to fade from near full strength, not vanish
        // with the button.
        QVERIFY(tab->inkOpacity() > 0.5);
        QTRY_COMPARE(tab->inkOpacity(), 0.0);
        QCOMPARE(inkAlpha(top), 0);

        setSubtreeAnimationsEnabled(&bar, false);
        QTest::mouseClick(tab, Qt::LeftButton, {}, at);
        // No waiting here: with animations off for the bar's subtree, a complete click must
        // already have left the ink at zero.
        QCOMPARE(tab->inkOpacity(), 0.0);
    }

    // The own shell's tab carries the count badge widget over the icon's top-end corner; the
    // panel shells' tab paints it inline.
    void tabBadgeSitsAtTheIconsTopEnd_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void tabBadgeSitsAtTheIconsTopEnd()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget bar;
        bar.setLayoutDirection(direction);
        bar.resize(120, 60);
        auto* tab = new BottomTabItem(
            Icon::accountBalanceWallet, Icon::accountBalanceWallet, QStringLiteral("Debts"), true, &bar);
        tab->setGeometry(10, 8, 48, 44);
        bar.show();
        QVERIFY(!tab->badge()->isVisible());
        tab->setCount(120);
        QVERIFY(tab->badge()->isVisible());
        QCOMPARE(tab->badge()->count(), 120);
        const QRect badge = tab->badge()->geometry();
        // Half the tab's width of 48, where the icon of a closed tab is centred. The badge's
        // centre must fall on the end side of it, which is the left in a right-to-left layout.
        const int iconCentre = 24;
        if (direction == Qt::RightToLeft)
            QVERIFY(badge.center().x() < iconCentre);
        else
            QVERIFY(badge.center().x() > iconCentre);
        QVERIFY(badge.center().y() < tab->height() / 2);
        // A count of zero hides the badge widget but keeps it, so badge() can still be called on
        // afterwards.
        tab->setCount(0);
        QVERIFY(!tab->badge()->isVisible());

        BottomTabItem panel(Icon::accountBalanceWallet, Icon::accountBalanceWallet, QStringLiteral("Debts"));
        // Built without the fourth argument, the tab has no badge widget and badge() returns null,
        // so callers have to check it.
        QVERIFY(!panel.badge());
    }

    void menuDotSitsAtTheTopEndCorner_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void menuDotSitsAtTheTopEndCorner()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget bar;
        bar.setLayoutDirection(direction);
        bar.resize(200, 80);
        auto* button = new ShellIconButton(Icon::menu, QStringLiteral("Menu"), &bar);
        button->setGeometry(80, 20, 38, 40);
        // The dot becomes a child of the bar, beside the button, since it reaches past the
        // button's edges and a child would be clipped there. It is found as the one widget missing
        // from this list.
        const QList<QWidget*> before = bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        button->setShowDot(true);
        bar.show();
        QWidget* dot = nullptr;
        for (QWidget* w : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!before.contains(w))
                dot = w;
        }
        QVERIFY(dot && dot->isVisible());
        // The button spans x 80 to 117 and starts at y 20. The dot must begin above 20 and reach
        // beyond 117, or start before 80 when the layout is mirrored.
        QVERIFY(dot->geometry().top() < button->geometry().top());
        if (direction == Qt::RightToLeft)
            QVERIFY(dot->geometry().left() < button->geometry().left());
        else
            QVERIFY(dot->geometry().right() > button->geometry().right());
        button->setShowDot(false);
        // Waits, because the dot may leave the bar only after the event loop has turned. It has to
        // be removed, not just hidden, for the number of children to match.
        QTRY_VERIFY(bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() == before.size());
    }

    void themeToggleNamesTheModeATapSwitchesTo()
    {
        LanguageScope::current().setCode(QStringLiteral("en"));
        AppTheme::instance().setLight(true);
        ThemeModeButton panel(true, ThemeModeButton::Variant::panelShell);
        // The icon stands for the mode in use, while the tooltip names the one a tap leads to. The
        // tint is a fixed colour in light mode and the theme's accent in dark mode.
        QCOMPARE(panel.currentIcon(), Icon::lightMode);
        QCOMPARE(panel.tint(), QColor(0xF59E0B));
        QCOMPARE(panel.toolTip(), QStringLiteral("Dark mode"));
        panel.setLightTheme(false);
        QCOMPARE(panel.currentIcon(), Icon::darkMode);
        QCOMPARE(panel.toolTip(), QStringLiteral("Light mode"));
        QCOMPARE(panel.tint(), appColors().accent);

        ThemeModeButton own(true, ThemeModeButton::Variant::ownShell);
        QCOMPARE(own.toolTip(), QStringLiteral("Switch to dark mode"));
        LanguageScope::current().setCode(QStringLiteral("ar"));
        // Both buttons were made while the language was English, so the tooltip must be looked up
        // when asked for, not stored at construction. The two variants keep their own wording in
        // each language.
        QCOMPARE(own.toolTip(), QStringLiteral("تفعيل الوضع الليلي"));
        QCOMPARE(panel.toolTip(), QStringLiteral("الوضع الساطع"));
    }

    void themeRevisionRisesOnRealChangesOnly()
    {
        auto& theme = AppTheme::instance();
        // Puts the singleton into a known state before the spy and the starting revision are
        // taken, so that what earlier tests left behind is not counted.
        theme.setLight(true);
        theme.setOffline(false);
        QSignalSpy changed(&theme, &AppTheme::themeChanged);
        const int start = theme.themeRevision();
        theme.setLight(true);
        QCOMPARE(changed.size(), 0);
        theme.setOffline(true);
        QCOMPARE(theme.themeRevision(), start + 1);
        // Being offline replaces the accent with a red, a different one for light and for dark,
        // and the normal accent returns when it ends.
        QCOMPARE(theme.colors().accent, QColor(0xDC2626));
        QCOMPARE(accentColor(), QColor(0xDC2626)); // the painters' flags follow
        theme.setLight(false);
        QCOMPARE(theme.colors().accent, QColor(0xFF6B6B));
        QCOMPARE(accentColor(), QColor(0xFF6B6B));
        theme.setOffline(false);
        QCOMPARE(theme.colors().accent, QColor(0x3D9EFF));
        // Three real changes: offline on, light off, offline off. The repeated setLight(true) adds
        // none, and the last call below comes after this check because it would be a fourth.
        QCOMPARE(changed.size(), 3);
        theme.setLight(true);
    }
};

QTEST_MAIN(TestShellControls)
#include "tst_shell_controls.moc"
