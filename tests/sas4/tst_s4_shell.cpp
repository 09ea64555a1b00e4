// The SAS4 shell over a controller signed in to the sample backend and its sample panel on
// 127.0.0.1: the last tab brought back once a run (never admin), the tab written as it changes,
// the timed refresh only in the foreground and never over a load, the hook after each new
// refresh, and the menu's way out of the panel.

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/earthlink/ui/el_account_menu.h"
#include "app/kit/system_shell_frame.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_list_prefs.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/sas4/ui/sas4_shell.h"
#include "tests/sas4/s4_window.h"
#include "tests/support/scaled_clock.h"

#include <QAbstractButton>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

class TestS4Shell : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        applyLook({u"en"_s, true});
        AppForeground::instance().setValue(true);
    }

    void tabToRestore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("openOnLastTab");
        QTest::addColumn<bool>("restoredBefore");
        QTest::addColumn<QString>("shown");
        QTest::newRow("debts") << u"debts"_s << true << false << u"debts"_s;
        QTest::newRow("devices") << u"devices"_s << true << false << u"devices"_s;
        QTest::newRow("admin never") << u"admin"_s << true << false << u"dashboard"_s;
        QTest::newRow("unknown name") << u"reports"_s << true << false << u"dashboard"_s;
        QTest::newRow("setting off") << u"debts"_s << false << false << u"dashboard"_s;
        QTest::newRow("once a run") << u"debts"_s << true << true << u"dashboard"_s;
    }
    // The stored tab comes back after the first frame, as far as the rules allow.
    void tabToRestore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, openOnLastTab);
        QFETCH(bool, restoredBefore);
        QFETCH(QString, shown);
        resetSas4TabRestoreForTests();
        if (restoredBefore)
            QVERIFY(takeSas4TabRestore());
        S4Window w;
        QVERIFY(w.signIn());
        AppSettings settings = w.f.controller->state().appSettings;
        settings.openOnLastTab = openOnLastTab;
        w.f.controller->setAppSettings(settings);
        w.f.store->setText(s4keys::lastTab, stored);
        auto* shell = qobject_cast<Sas4Shell*>(w.build(routes::sas4Shell));
        QVERIFY(shell);
        w.showHome(shell);
        QTest::qWait(50);
        QCOMPARE(enumName(shell->shownTab()), shown);
        QCOMPARE(shell->frame()->shownRoute(), sas4TabRoute(shell->shownTab()));
    }

    // A tab the user picks is kept for the next run; admin shows the dashboard to a manager.
    void tabChoiceIsKept()
    {
        resetSas4TabRestoreForTests();
        S4Window w;
        QVERIFY(w.signIn());
        auto* shell = qobject_cast<Sas4Shell*>(w.build(routes::sas4Shell));
        w.showHome(shell);
        w.scope.read(s4TabProvider).set(S4Tab::devices);
        QCOMPARE(w.f.store->text(s4keys::lastTab), u"devices"_s);
        QCOMPARE(shell->shownTab(), S4Tab::devices);
        w.scope.read(s4TabProvider).set(S4Tab::admin);
        QCOMPARE(shell->shownTab(), S4Tab::dashboard);
        QVERIFY(shell->frame()->tabPage(QString(routes::sas4DebtsTab)) == nullptr);
        w.scope.read(s4TabProvider).set(S4Tab::debts);
        QVERIFY(shell->frame()->tabPage(QString(routes::sas4DebtsTab)));
    }

    // Every period a refresh while in front; none while away, and each new refresh reaches the hook.
    void timedRefreshInTheForegroundOnly()
    {
        resetSas4TabRestoreForTests();
        S4Window w;
        QVERIFY(w.signIn());
        Sas4Shell* shell = nullptr;
        {
            // Only the shell's period runs fast: the panel calls keep their real time-outs.
            ScaledClock fast(600);
            shell = qobject_cast<Sas4Shell*>(w.build(routes::sas4Shell));
        }
        QVERIFY(shell);
        int hooked = 0;
        shell->onRefreshed = [&hooked](const Sas4SessionState& s) { hooked += s.subscribers.isEmpty() ? 0 : 1; };
        w.showHome(shell);
        QVERIFY(shell->refreshTimer().isActive());
        QVERIFY(QTest::qWaitFor([&] { return shell->timedRefreshes() >= 1 && hooked >= 1; }, 10'000));
        QVERIFY(w.waitForLists());
        AppForeground::instance().setValue(false);
        QVERIFY(!shell->refreshTimer().isActive());
        const int before = shell->timedRefreshes();
        QTest::qWait(800);
        QCOMPARE(shell->timedRefreshes(), before);
        AppForeground::instance().setValue(true);
        QVERIFY(shell->refreshTimer().isActive());
    }

    // The menu's entries are the panel's own; "Leave the panel" signs the session out.
    void menuLeavesThePanel()
    {
        S4Window w;
        QVERIFY(w.signIn());
        auto* shell = qobject_cast<Sas4Shell*>(w.build(routes::sas4Shell));
        w.showHome(shell);
        auto opening = openSas4Menu(shell, w.scope);
        EarthlinkAccountMenu* menu = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (menu = w.modal<EarthlinkAccountMenu>()) != nullptr; }, 3000));
        QCOMPARE(menu->topKeys(), QStringList({u"unlink"_s, u"leave"_s}));
        auto* leave = menu->findChild<QAbstractButton*>(u"elMenu_leave"_s);
        QVERIFY(leave);
        QTest::mouseClick(leave, Qt::LeftButton, {}, leave->rect().center());
        QVERIFY(QTest::qWaitFor([&] { return !w.part->state().signedIn(); }, 3000));
        QVERIFY(!w.part->state().signedIn());
    }
};

QTEST_MAIN(TestS4Shell)
#include "tst_s4_shell.moc"
