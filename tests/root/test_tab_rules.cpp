/*
 * Checks the rules for switching tabs in the shell: whether a change is applied, refused or
 * ignored, when it loads the dashboard, and which tab is shown in the end. The functions under
 * test get the user and the tab as arguments, so each case is one call and one comparison with no
 * setup. The user is optional throughout, and an empty one stands for nobody signed in.
 */
#include "app/session/tab_rules.h"
#include "app/subscribers/subscribers_notifier.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(orvex::AppTab)
Q_DECLARE_METATYPE(orvex::TabChange)
Q_DECLARE_METATYPE(std::optional<orvex::SessionUser>)

namespace {

// Returns an optional so that the result fits the "who" column directly, next to the rows that
// have no user.
std::optional<SessionUser> user(const QString& role, QMap<QString, bool> permissions = {})
{
    SessionUser u;
    u.id = u"1"_s;
    u.role = role;
    u.permissions = std::move(permissions);
    return u;
}

} // namespace

class TestTabRules : public QObject
{
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<std::optional<SessionUser>>("who");
        QTest::addColumn<AppTab>("tab");
        QTest::addColumn<TabChange>("result");
        const auto viewDevices = QMap<QString, bool>{{u"view_devices"_s, true}};
        // An admin needs no permission entry for the devices tab. A collector needs view_devices
        // to be present and true: a stored false is refused just like a missing entry.
        QTest::newRow("manager, devices") << user(u"admin"_s) << AppTab::devices << TabChange::apply;
        QTest::newRow("collector with view_devices")
            << user(u"collector"_s, viewDevices) << AppTab::devices << TabChange::apply;
        QTest::newRow("collector without it") << user(u"collector"_s) << AppTab::devices << TabChange::notPermitted;
        QTest::newRow("collector, permission false")
            << user(u"collector"_s, {{u"view_devices"_s, false}}) << AppTab::devices << TabChange::notPermitted;
        QTest::newRow("no user, devices") << std::optional<SessionUser>() << AppTab::devices << TabChange::notPermitted;
        // The admin tab is refused differently: the change is ignored, while a forbidden devices
        // tab gives notPermitted, which callers can tell apart.
        QTest::newRow("manager, admin") << user(u"admin"_s) << AppTab::admin << TabChange::ignored;
        QTest::newRow("no user, admin") << std::optional<SessionUser>() << AppTab::admin << TabChange::ignored;
        QTest::newRow("super admin, admin") << user(u"super_admin"_s) << AppTab::admin << TabChange::apply;
        QTest::newRow("collector, debts") << user(u"collector"_s) << AppTab::debts << TabChange::apply;
        QTest::newRow("manager, reseller") << user(u"admin"_s) << AppTab::reseller << TabChange::apply;
    }

    void decide()
    {
        QFETCH(std::optional<SessionUser>, who);
        QFETCH(AppTab, tab);
        QFETCH(TabChange, result);
        QCOMPARE(decideTabChange(who, tab), result);
    }

    void dashboardLoadsOnlyWhenMissingAndIdle()
    {
        // The flags say whether the dashboard is already there and whether it is loading. Either
        // one stops a second load, and the debts tab starts none even when both are false.
        QVERIFY(tabChangeLoadsDashboard(AppTab::reseller, false, false));
        QVERIFY(!tabChangeLoadsDashboard(AppTab::reseller, true, false));
        QVERIFY(!tabChangeLoadsDashboard(AppTab::reseller, false, true));
        QVERIFY(!tabChangeLoadsDashboard(AppTab::debts, false, false));
    }

    void adminTabShownOnlyToSuperAdmins()
    {
        QCOMPARE(visibleShellTab(user(u"admin"_s), AppTab::admin), AppTab::reseller);
        QCOMPARE(visibleShellTab(user(u"super_admin"_s), AppTab::admin), AppTab::admin);
        // Only the admin tab is swapped for another one in these cases. Devices passes through
        // even without a user, although decideTabChange answers notPermitted for the same pair, so
        // this function does not replace that check.
        QCOMPARE(visibleShellTab(std::nullopt, AppTab::devices), AppTab::devices);
    }
};

QTEST_GUILESS_MAIN(TestTabRules)
#include "test_tab_rules.moc"
