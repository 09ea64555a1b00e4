/*
 * Checks the shell's small widgets one by one: the product title, the bottom bar with its tabs and
 * badges, the online ring, the language picker, the app bar and the view tile. Most tests build a
 * widget, feed it entries or a size, click where it reports its parts to be, and compare what it
 * shows or which callbacks ran. The bottom bar is also compared pixel by pixel with a second bar
 * built directly in the wanted state. The theme and the ring's look are shared by the process, so
 * tests that change them put them back at their end.
 */
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/shell_pieces.h"
#include "app/shell/product_title_label.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/elided_label.h"
#include "app/kit/shell_nav_controls.h"

#include <QLayout>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Rows of colours under the bar, so that every see-through pixel of it blends with something.
class StripedGround final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int y = 0; y < height(); y += 3)
            p.fillRect(0, y, width(), 3, QColor::fromHsv((y * 7) % 360, 160, 90 + (y * 5) % 160));
    }
};

// The page owns the bar as its Qt parent, so nav is valid only while page lives. Returning the
// struct moves the page and leaves the pointer good.
struct BarPage
{
    std::unique_ptr<QWidget> page;
    ShellBottomNav* nav = nullptr;
};

// Builds the same page each time apart from the four arguments, so two pages made with equal
// arguments can be compared as pictures. The devices and dashboard entries stay fixed, the latter
// with a badge of 3.
BarPage barPage(Qt::LayoutDirection direction, const QString& debtsLabel, int debts, const QString& tab)
{
    BarPage made{std::make_unique<QWidget>(), nullptr};
    made.page->setLayoutDirection(direction);
    // The ground is made before the bar, so it lies beneath it in the stacking order, and it
    // covers the whole page.
    made.page->resize(430, 120);
    (new StripedGround(made.page.get()))->setGeometry(0, 0, 430, 120);
    made.nav = new ShellBottomNav({}, made.page.get());
    made.nav->setEntries({{u"/tabs/devices"_s, Icon::router, u"Devices"_s, 0},
        {u"/tabs/reseller"_s, Icon::spaceDashboard, u"Dashboard"_s, 3},
        {u"/tabs/debts"_s, Icon::accountBalanceWallet, debtsLabel, debts}});
    // The bar keeps its own height and sits on the page's bottom edge.
    made.nav->setGeometry(0, 120 - made.nav->height(), 430, made.nav->height());
    // The tab is set after the entries, because a tab with no entry on the bar does not become the
    // selected one.
    made.nav->setTab(tab);
    return made;
}

} // namespace

class TestShellPieces : public QObject
{
    Q_OBJECT

private slots:
    // Label widths and pictures depend on the fonts, so these are installed once before the first
    // test measures anything.
    void initTestCase() { installAppFonts(); }

    void productTitle()
    {
        QWidget arabic;
        arabic.setLayoutDirection(Qt::RightToLeft);
        auto* label = new ProductTitleLabel({}, &arabic);
        QCOMPARE(label->text(), u"Orvex Pro"_s);
        // The suffix is joined to the product name with a middle dot between spaces.
        label->setSuffix(u"v2.0.7"_s);
        QCOMPARE(label->text(), u"Orvex Pro · v2.0.7"_s);
        // The version stays left to right inside an Arabic page.
        QCOMPARE(label->layoutDirection(), Qt::LeftToRight);
    }

    // 99 is the last count written out; from 100 on the text stays "99+", which bounds the width
    // of the badge.
    void badge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("some") << 7 << u"7"_s;
        QTest::newRow("99") << 99 << u"99"_s;
        QTest::newRow("100") << 100 << u"99+"_s;
    }
    void badge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(ShellBottomNav::badgeText(count), text);
    }

    void bottomNavOrderAndTaps()
    {
        QStringList asked;
        // This bar is never shown, so order, rectangles and taps have to work from its entries and
        // its size alone.
        ShellBottomNav nav([&](const QString& route) { asked << route; });
        nav.setEntries({{u"/tabs/devices"_s, Icon::router, u"Devices"_s, 0},
            {u"/tabs/reseller"_s, Icon::spaceDashboard, u"Dashboard"_s, 0},
            {u"/tabs/debts"_s, Icon::accountBalanceWallet, u"Debts"_s, 0}});
        // Item rectangles follow from the size, so the bar is resized before any of them is read.
        nav.resize(430, nav.sizeHint().height());
        QCOMPARE(nav.tabs(), (QStringList{u"/tabs/devices"_s, u"/tabs/reseller"_s, u"/tabs/debts"_s}));
        QCOMPARE(nav.item(u"/tabs/debts"_s)->objectName(), u"shell.tab.debts"_s);
        nav.setLayoutDirection(Qt::RightToLeft);
        // Devices leads: on the right in a right-to-left page.
        QVERIFY(nav.itemRect(u"/tabs/devices"_s).left() > nav.itemRect(u"/tabs/debts"_s).left());
        // The click goes to the bar itself at the item's centre, so the bar has to find the item
        // from the point.
        QTest::mouseClick(&nav, Qt::LeftButton, {}, nav.itemRect(u"/tabs/reseller"_s).center().toPoint());
        QCOMPARE(asked, QStringList{u"/tabs/reseller"_s});
        // A fourth entry must get its place from setEntries alone, with no resize after it.
        nav.setEntries({{u"/tabs/devices"_s, Icon::router, u"Devices"_s, 0},
            {u"/tabs/reseller"_s, Icon::spaceDashboard, u"Dashboard"_s, 0},
            {u"/tabs/debts"_s, Icon::accountBalanceWallet, u"Debts"_s, 0},
            {u"/tabs/admin"_s, Icon::adminPanelSettings, u"Super admin"_s, 0}});
        QCOMPARE(nav.tabs().last(), u"/tabs/admin"_s);
        QVERIFY(nav.itemRect(u"/tabs/admin"_s).isValid());
    }

    // The bar is made of the kit's tabs: the current one open, the debts count on its badge, the
    // items spaced from the leading edge, and a tap on an item asks for its tab.
    void bottomNavIsMadeOfTabItems()
    {
        QStringList asked;
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        page.resize(430, 200);
        auto* nav = new ShellBottomNav([&](const QString& route) { asked << route; }, &page);
        const QString devices = u"/tabs/devices"_s, reseller = u"/tabs/reseller"_s, debts = u"/tabs/debts"_s,
                      admin = u"/tabs/admin"_s;
        // The admin tab was on the bar and goes: its item hides.
        nav->setEntries({{devices, Icon::router, u"مراقب الأجهزة"_s, 0},
            {reseller, Icon::spaceDashboard, u"لوحة التحكم"_s, 0}, {debts, Icon::accountBalanceWallet, u"الديون"_s, 0},
            {admin, Icon::adminPanelSettings, u"المدير العام"_s, 0}});
        // The second call drops admin, raises the debts count to 120 and names the selected tab in
        // the same step.
        nav->setEntries(
            {{devices, Icon::router, u"مراقب الأجهزة"_s, 0}, {reseller, Icon::spaceDashboard, u"لوحة التحكم"_s, 0},
                {debts, Icon::accountBalanceWallet, u"الديون"_s, 120}},
            reseller);
        nav->setGeometry(0, 200 - nav->height(), 430, nav->height());
        nav->setTab(admin); // a stored admin tab without the admin item
        page.show();
        // The unknown tab was passed over and the selection stayed on reseller. The admin item
        // still exists and can be asked for, but it is hidden and no longer among the tabs.
        QVERIFY(nav->item(reseller)->isSelected());
        QVERIFY(!nav->item(admin)->isVisible());
        QVERIFY(!nav->tabs().contains(admin));
        // The badge keeps the true count of 120; only its text is cut to "99+".
        QCOMPARE(nav->item(debts)->badge()->count(), 120);
        QVERIFY(nav->item(debts)->badge()->isVisible());
        QVERIFY(!nav->item(devices)->badge()->isVisible());

        nav->setTab(devices);
        QVERIFY(nav->item(devices)->isSelected());
        QVERIFY(!nav->item(reseller)->isSelected());
        // The label opens over time and the item's width with it, so geometry is compared only
        // after the factor has reached 1.
        QTRY_COMPARE(nav->item(devices)->labelFactor(), 1.0);
        QTRY_COMPARE(nav->item(devices)->geometry(), nav->itemRect(devices).toRect());
        // Devices leads: the rightmost item in a right-to-left page.
        const QRect devicesRect = nav->item(devices)->geometry();
        // QRect::right() is the last column inside the rectangle, so a strictly greater left edge
        // means the items do not overlap.
        QVERIFY(devicesRect.left() > nav->item(reseller)->geometry().right());
        QVERIFY(nav->item(reseller)->geometry().left() > nav->item(debts)->geometry().right());

        QTest::mouseClick(nav->item(debts), Qt::LeftButton);
        // The list holds this one tap alone, so the setTab calls above did not report back as if
        // the user had asked.
        QCOMPARE(asked, QStringList{debts});
    }

    // At rest the bar and its items go down as one picture, which looks as the widgets painting one
    // after another did over any ground; a change to an item, its badge, the theme or the direction
    // shows at the next paint, as a bar built in that state shows it.
    void bottomNavDrawnFromOnePictureLooksAsItsItems_data()
    {
        // The number picks the one thing that the test changes; everything else keeps its starting
        // state, so a stale picture points to that change.
        QTest::addColumn<int>("change");
        QTest::newRow("badge count") << 0;
        QTest::newRow("badge gone") << 1;
        QTest::newRow("other tab") << 2;
        QTest::newRow("label") << 3;
        QTest::newRow("theme") << 4;
        QTest::newRow("direction") << 5;
    }
    void bottomNavDrawnFromOnePictureLooksAsItsItems()
    {
        QFETCH(int, change);
        // Set at the start as well as at the end, since a failed check leaves the function early
        // and could leave the theme dark for the next row.
        AppTheme::instance().setLight(true);
        const QString debts = u"/tabs/debts"_s;
        BarPage shown = barPage(Qt::LeftToRight, u"Debts"_s, 120, debts);
        shown.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.page.get()));
        // At rest means that the selected item's label is fully open, the others fully closed, and
        // each item stands in its final rectangle. Comparing pictures before that would catch an
        // animation halfway.
        const auto settled = [&shown] {
            for (const QString& route : shown.nav->tabs()) {
                BottomTabItem* item = shown.nav->item(route);
                if (item->labelFactor() != (item->isSelected() ? 1 : 0)
                    || item->geometry() != shown.nav->itemRect(route).toRect())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(settled());
        // Order matters: this picture is taken before the wait for drawsFromOnePicture(), and
        // serves as the measure for the one drawn afterwards.
        const QImage drawnOneByOne = shown.page->grab().toImage();
        QTRY_VERIFY(shown.nav->drawsFromOnePicture());
        QCOMPARE(shown.page->grab().toImage(), drawnOneByOne);

        // These start as the values the bar was built with; the switch changes at most one of
        // them, and both bars are then given the same set.
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QString label = u"Debts"_s;
        int count = 120;
        QString tab = debts;
        switch (change) {
        case 0:
            count = 7;
            break;
        case 1:
            count = 0;
            break;
        case 2:
            tab = u"/tabs/reseller"_s;
            break;
        case 3:
            label = u"Money owed"_s;
            break;
        case 4:
            AppTheme::instance().setLight(false);
            break;
        case 5:
            direction = Qt::RightToLeft;
            break;
        }
        // All the settings are applied in each case, also the unchanged ones, so a bar that misses
        // its one change is not helped by a different path.
        shown.page->setLayoutDirection(direction);
        shown.nav->setEntries({{u"/tabs/devices"_s, Icon::router, u"Devices"_s, 0},
            {u"/tabs/reseller"_s, Icon::spaceDashboard, u"Dashboard"_s, 3},
            {debts, Icon::accountBalanceWallet, label, count}});
        shown.nav->setTab(tab);
        QTRY_VERIFY(settled());
        // Built after the theme has been switched, so it takes its colours from the same theme as
        // the shown bar.
        const BarPage fresh = barPage(direction, label, count, tab);
        QCoreApplication::sendPostedEvents(); // the items' new widths laid out
        const QImage expected = fresh.page->grab().toImage();
        // Compared twice: first right after the change has settled, when an outdated picture would
        // show, and again once the bar draws from one picture anew.
        QCOMPARE(shown.page->grab().toImage(), expected);
        QTRY_VERIFY(shown.nav->drawsFromOnePicture());
        QCOMPARE(shown.page->grab().toImage(), expected);
        AppTheme::instance().setLight(true);
    }

    // A pressed item shows its ink: the bar's picture of its rest stands for it no longer.
    void bottomNavPressedItemDrawsItself()
    {
        BarPage shown = barPage(Qt::RightToLeft, u"Debts"_s, 5, u"/tabs/debts"_s);
        shown.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.page.get()));
        // The bar has to be resting on its picture first, or the check after the press would pass
        // without proving anything.
        QTRY_VERIFY(shown.nav->drawsFromOnePicture());
        BottomTabItem* item = shown.nav->item(u"/tabs/devices"_s);
        QTest::mousePress(item, Qt::LeftButton, {}, item->rect().center());
        // Checked without a retry: the press itself has to end the use of the picture, not a later
        // timer.
        QVERIFY(!shown.nav->drawsFromOnePicture());
        QTest::mouseRelease(item, Qt::LeftButton, {}, item->rect().center());
    }

    void ringValue_data()
    {
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("total");
        QTest::addColumn<qreal>("ratio");
        // The ratio is held between 0 and 1: 30 of 20 would be 1.5 and gives 1.0, and a total of 0
        // gives 0.0 instead of a division by zero.
        QTest::newRow("half") << 10 << 20 << 0.5;
        QTest::newRow("more online than total") << 30 << 20 << 1.0;
        QTest::newRow("no total") << 5 << 0 << 0.0;
    }
    void ringValue()
    {
        QFETCH(int, online);
        QFETCH(int, total);
        QFETCH(qreal, ratio);
        QCOMPARE(OnlineCountRing::ratio(online, total), ratio);
        OnlineCountRing ring;
        ring.setCounts(online, total); // hidden: lands at once
        QCOMPARE(ring.shownValue(), ratio);
        // The line keeps the raw counts even where the ratio is cut, so 30 of 20 reads "30 / 20"
        // beside a full ring.
        QCOMPARE(ring.countsLine(), QString::number(online) + u" / "_s + QString::number(total));
    }

    // The ring takes the look chosen in the settings, also a change while it stands.
    void ringFollowsTheChosenLook()
    {
        HeroLook::instance().setStyle(u"neon"_s);
        OnlineCountRing ring;
        QCOMPARE(ring.style(), u"neon"_s);
        // The ring already exists here, so it has to follow the change and not just read the style
        // when it is built.
        HeroLook::instance().setStyle(u"orbital"_s);
        QCOMPARE(ring.style(), u"orbital"_s);
        HeroLook::instance().setStyle(u"classic"_s);
    }

    void languagePicker()
    {
        QCOMPARE(PanelLanguagePicker::selectedFor(u"ar"_s), u"ar"_s);
        QCOMPARE(PanelLanguagePicker::selectedFor(u"en"_s), u"en"_s);
        // A language the picker does not offer falls back to English.
        QCOMPARE(PanelLanguagePicker::selectedFor(u"tr"_s), u"en"_s);
        QStringList chosen;
        PanelLanguagePicker picker([&](const QString& code) { chosen << code; });
        // The choices' rectangles depend on the size, so it is fixed before they are clicked.
        picker.resize(320, 48);
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.choiceRect(u"en"_s).center().toPoint());
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.choiceRect(u"ar"_s).center().toPoint());
        QCOMPARE(chosen, (QStringList{u"en"_s, u"ar"_s}));
    }

    // The tab's own actions sit after the title, each running its action; the menu and the theme
    // switch lead on every bar.
    void appBarActions_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("two") << QStringList{u"shell.add"_s, u"shell.views"_s};
        QTest::newRow("one") << QStringList{u"shell.views"_s};
        QTest::newRow("none") << QStringList{};
    }
    void appBarActions()
    {
        // The log is declared before the bar, so it outlives the callbacks that write to it by
        // reference.
        QFETCH(QStringList, actions);
        QStringList ran;
        ShellAppBar::Actions a;
        a.openMenu = [&] { ran << u"menu"_s; };
        a.toggleTheme = [&] { ran << u"theme"_s; };
        QList<ShellBarAction> trailing;
        // The name serves as the object name by which the button is found below. The callback
        // copies it, because the loop variable is gone by the time of the click.
        for (const QString& name : actions)
            trailing.append({Icon::tune, name, QColor(Qt::blue), name, [&ran, name] { ran << name; }, {}});
        ShellAppBar bar(false, a, trailing, nullptr);
        QStringList present;
        // Both names are looked for in the order of the data rows, so a button that should be
        // absent fails the comparison too.
        for (const QString& name : {u"shell.add"_s, u"shell.views"_s})
            if (bar.findChild<QWidget*>(name))
                present << name;
        QCOMPARE(present, actions);
        QTest::mouseClick(bar.findChild<QWidget*>(u"shell.menu"_s), Qt::LeftButton);
        QTest::mouseClick(bar.findChild<QWidget*>(u"shell.theme"_s), Qt::LeftButton);
        for (const QString& name : actions)
            QTest::mouseClick(bar.findChild<QWidget*>(name), Qt::LeftButton);
        QCOMPARE(ran, QStringList({u"menu"_s, u"theme"_s}) + actions);
    }

    // A crowded bar gives the title what the leading area keeps beyond its two buttons, then narrows
    // the gaps between its controls and at its edges, then steps the title's type down, each as far
    // as the title lacks and no further; nothing overlaps, in either direction.
    void aCrowdedBarMakesRoomForItsTitleStepByStep_data()
    {
        // The bar is made exactly this much narrower than its full width; a negative lack leaves
        // room over. The expected numbers follow from a leading area of 104 whose layout needs 82.
        QTest::addColumn<int>("lack"); // what the title lacks beside a full leading area
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("leadingWidth");
        QTest::addColumn<int>("gap"); // between two trailing controls
        QTest::addColumn<int>("titlePixels");
        QTest::addColumn<bool>("whole");
        QTest::newRow("room to spare") << -20 << false << 104 << 6 << 16 << true;
        // The leading area alone covers the lack: 104 - 12 = 92, with gaps and type untouched.
        QTest::newRow("a little short") << 12 << false << 92 << 6 << 16 << true;
        QTest::newRow("a little short, Arabic") << 12 << true << 92 << 6 << 16 << true;
        // Beyond the leading area's 22 spare pixels: each step gives 5 (two gaps, the leading
        // gap, two edges).
        QTest::newRow("short by 8 beyond the spare") << 30 << false << 82 << 4 << 16 << true;
        QTest::newRow("short by 8 beyond the spare, Arabic") << 30 << true << 82 << 4 << 16 << true;
        // Four steps bring the gaps to 2 and the leading area to 78. Together that frees 22 + 20 =
        // 42 of 48, and the last 6 come from type one pixel smaller.
        QTest::newRow("short by 6 beyond the tightest gaps") << 48 << false << 78 << 2 << 15 << true;
        // Here 80 - 42 = 38 pixels are still lacking, more than the smallest type of 13 saves, so
        // the title is shortened.
        QTest::newRow("short beyond the smallest type") << 80 << false << 78 << 2 << 13 << false;
    }
    void aCrowdedBarMakesRoomForItsTitleStepByStep()
    {
        QFETCH(int, lack);
        QFETCH(bool, rightToLeft);
        QFETCH(int, leadingWidth);
        QFETCH(int, gap);
        QFETCH(int, titlePixels);
        QFETCH(bool, whole);
        QList<ShellBarAction> trailing;
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
            trailing.append({Icon::tune, name, QColor(Qt::blue), name, [] {}, {}});
        // As the devices tab makes its title.
        auto* title = new ElidedLabel(u"Device monitor"_s);
        title->setFont(appFont(16, 800));
        title->setAlignment(Qt::AlignCenter);
        // With an ignored width the title does not push the bar wider, so it can really be short
        // of room.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QWidget window;
        window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto* bar = new ShellAppBar(false, {}, trailing, title, &window);
        // Neither area is reached directly, so each is taken as the parent of a control known to
        // lie in it.
        QWidget* leading = bar->findChild<QWidget*>(u"shell.menu"_s)->parentWidget();
        QWidget* actions = bar->findChild<QWidget*>(u"a"_s)->parentWidget();
        // Read before the bar is made narrow, while the type still has its 16 pixels; a later hint
        // could belong to smaller type.
        const int need = title->sizeHint().width();
        // Guards the table above: if the two buttons and their gap take another width, the
        // expected values have to be worked out again.
        QCOMPARE(leading->layout()->sizeHint().width(), 82);
        const int full = 2 * ShellAppBar::kEdge + ShellAppBar::kSideWidth + actions->maximumWidth() + need;
        bar->resize(full - lack, 56);
        window.resize(bar->size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(leading->width(), leadingWidth);
        QList<int> starts;
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
            starts.append(bar->findChild<QWidget*>(name)->x());
        // Right to left, "a" has the greatest x. Sorting makes the distances positive in both
        // directions, and taking off the control's width of 38 leaves the gap.
        std::sort(starts.begin(), starts.end());
        QCOMPARE(starts[1] - starts[0] - 38, gap);
        QCOMPARE(title->font().pixelSize(), titlePixels);
        // The title is whole when it shows one line equal to its full text.
        QCOMPARE(title->shownLines() == QStringList{title->text()}, whole);
        QVERIFY(!leading->geometry().intersects(title->geometry()));
        QVERIFY(!actions->geometry().intersects(title->geometry()));
        QVERIFY(bar->rect().contains(leading->geometry()) && bar->rect().contains(actions->geometry()));
        QCOMPARE(leading->geometry().center().x() > title->geometry().center().x(), rightToLeft);
        // A wider window again: the roomy bar comes back whole.
        bar->resize(full, 56);
        QTRY_COMPARE(leading->width(), int(ShellAppBar::kSideWidth));
        QCOMPARE(title->font().pixelSize(), 16);
        // The distance is signed here: right to left, "b" stands to the left of "a", so it is
        // negative.
        QTRY_COMPARE(bar->findChild<QWidget*>(u"b"_s)->x() - bar->findChild<QWidget*>(u"a"_s)->x(),
            rightToLeft ? -(38 + ShellAppBar::kGap) : 38 + ShellAppBar::kGap);
    }

    void viewTileRunsItsAction()
    {
        int taps = 0;
        ShellViewTile tile(u"Expired"_s, Icon::eventBusy, QColor(0xEF, 0x44, 0x44), [&] { ++taps; });
        tile.resize(200, 54);
        QTest::mouseClick(&tile, Qt::LeftButton);
        // Press and release together make one run; an action fired on both would count 2.
        QCOMPARE(taps, 1);
    }
};

QTEST_MAIN(TestShellPieces)
#include "tst_shell_pieces.moc"
