#include "app/kit/shell_pieces.h"
#include "app/shell/product_title_label.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/shell_nav_controls.h"

#include <QTest>

Q_DECLARE_METATYPE(orvex::AppTab)

using namespace orvex;
using namespace Qt::StringLiterals;

class TestShellPieces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }

    void productTitle()
    {
        QWidget arabic;
        arabic.setLayoutDirection(Qt::RightToLeft);
        auto* label = new ProductTitleLabel({}, &arabic);
        QCOMPARE(label->text(), u"Orvex Pro"_s);
        label->setSuffix(u"v2.0.7"_s);
        QCOMPARE(label->text(), u"Orvex Pro · v2.0.7"_s);
        // The version stays left to right inside an Arabic page.
        QCOMPARE(label->layoutDirection(), Qt::LeftToRight);
    }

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
        QList<AppTab> asked;
        ShellBottomNav nav([&](AppTab t) { asked << t; });
        nav.setLabels({u"Debts"_s, u"Dashboard"_s, u"Devices"_s, std::nullopt});
        nav.resize(430, nav.sizeHint().height());
        QCOMPARE(nav.tabs(), (QList<AppTab>{AppTab::devices, AppTab::reseller, AppTab::debts}));
        nav.setLayoutDirection(Qt::RightToLeft);
        // Devices leads: on the right in a right-to-left page.
        QVERIFY(nav.itemRect(AppTab::devices).left() > nav.itemRect(AppTab::debts).left());
        QTest::mouseClick(&nav, Qt::LeftButton, {}, nav.itemRect(AppTab::reseller).center().toPoint());
        QCOMPARE(asked, QList<AppTab>{AppTab::reseller});
        nav.setLabels({u"Debts"_s, u"Dashboard"_s, u"Devices"_s, u"Super admin"_s});
        QCOMPARE(nav.tabs().last(), AppTab::admin);
    }

    // The bar is made of the kit's tabs: the current one open, the debts count on its badge, the
    // items spaced from the leading edge, and a tap on an item asks for its tab.
    void bottomNavIsMadeOfTabItems()
    {
        QList<AppTab> asked;
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        page.resize(430, 200);
        auto* nav = new ShellBottomNav([&](AppTab t) { asked << t; }, &page);
        nav->setLabels({u"الديون"_s, u"لوحة التحكم"_s, u"مراقب الأجهزة"_s, std::nullopt});
        nav->setGeometry(0, 200 - nav->height(), 430, nav->height());
        nav->setTab(AppTab::admin); // a stored admin tab without the admin item
        nav->setDebtsBadge(120);
        page.show();
        QVERIFY(nav->item(AppTab::reseller)->isSelected());
        QVERIFY(!nav->item(AppTab::admin)->isVisible());
        QCOMPARE(nav->item(AppTab::debts)->badge()->count(), 120);
        QVERIFY(nav->item(AppTab::debts)->badge()->isVisible());
        QVERIFY(!nav->item(AppTab::devices)->badge()->isVisible());

        nav->setTab(AppTab::devices);
        QVERIFY(nav->item(AppTab::devices)->isSelected());
        QVERIFY(!nav->item(AppTab::reseller)->isSelected());
        QTRY_COMPARE(nav->item(AppTab::devices)->labelFactor(), 1.0);
        QTRY_COMPARE(nav->item(AppTab::devices)->geometry(), nav->itemRect(AppTab::devices).toRect());
        // Devices leads: the rightmost item in a right-to-left page.
        const QRect devices = nav->item(AppTab::devices)->geometry();
        QVERIFY(devices.left() > nav->item(AppTab::reseller)->geometry().right());
        QVERIFY(nav->item(AppTab::reseller)->geometry().left() > nav->item(AppTab::debts)->geometry().right());

        QTest::mouseClick(nav->item(AppTab::debts), Qt::LeftButton);
        QCOMPARE(asked, QList<AppTab>{AppTab::debts});
    }

    void ringValue_data()
    {
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("total");
        QTest::addColumn<qreal>("ratio");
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
        QCOMPARE(ring.countsLine(), QString::number(online) + u" / "_s + QString::number(total));
    }

    void languagePicker()
    {
        QCOMPARE(PanelLanguagePicker::selectedFor(u"ar"_s), u"ar"_s);
        QCOMPARE(PanelLanguagePicker::selectedFor(u"en"_s), u"en"_s);
        QCOMPARE(PanelLanguagePicker::selectedFor(u"tr"_s), u"en"_s);
        QStringList chosen;
        PanelLanguagePicker picker([&](const QString& code) { chosen << code; });
        picker.resize(320, 48);
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.choiceRect(u"en"_s).center().toPoint());
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.choiceRect(u"ar"_s).center().toPoint());
        QCOMPARE(chosen, (QStringList{u"en"_s, u"ar"_s}));
    }

    void appBarActions_data()
    {
        QTest::addColumn<AppTab>("tab");
        QTest::addColumn<bool>("addAllowed");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("dashboard, may add")
            << AppTab::reseller << true << QStringList{u"shell.add"_s, u"shell.views"_s};
        QTest::newRow("dashboard, may not add") << AppTab::reseller << false << QStringList{u"shell.views"_s};
        QTest::newRow("devices") << AppTab::devices << true << QStringList{};
    }
    void appBarActions()
    {
        QFETCH(AppTab, tab);
        QFETCH(bool, addAllowed);
        QFETCH(QStringList, actions);
        QStringList ran;
        ShellAppBar::Actions a;
        a.openMenu = [&] { ran << u"menu"_s; };
        a.toggleTheme = [&] { ran << u"theme"_s; };
        a.addUser = [&] { ran << u"add"_s; };
        a.viewOptions = [&] { ran << u"views"_s; };
        ShellAppBar bar(tab, false, addAllowed, a, nullptr);
        QStringList present;
        for (const QString& name : {u"shell.add"_s, u"shell.views"_s})
            if (bar.findChild<QWidget*>(name))
                present << name;
        QCOMPARE(present, actions);
        QTest::mouseClick(bar.findChild<QWidget*>(u"shell.menu"_s), Qt::LeftButton);
        QTest::mouseClick(bar.findChild<QWidget*>(u"shell.theme"_s), Qt::LeftButton);
        QCOMPARE(ran, (QStringList{u"menu"_s, u"theme"_s}));
        QVERIFY(ShellAppBar::shownOn(AppTab::devices) && !ShellAppBar::shownOn(AppTab::debts));
    }

    void viewTileRunsItsAction()
    {
        int taps = 0;
        ShellViewTile tile(u"Expired"_s, Icon::eventBusy, QColor(0xEF, 0x44, 0x44), [&] { ++taps; });
        tile.resize(200, 54);
        QTest::mouseClick(&tile, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }
};

QTEST_MAIN(TestShellPieces)
#include "tst_shell_pieces.moc"
