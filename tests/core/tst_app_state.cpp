/*
 * Checks a default-built AppState, then what copyWith() does with an empty, an ordinary and a
 * contradictory set of changes, then which of two router ids wins. Each slot builds its own state,
 * so the slots share nothing and their order does not matter.
 */
#include "app/debts/debts_state.h"
#include "app/session/app_state.h"

#include <QTest>

using namespace orvex;

// The state's initial values and copy-with rules.
class TestAppState : public QObject
{
    Q_OBJECT
private slots:
    void initialValues()
    {
        const AppState s;
        QCOMPARE(s.language, QStringLiteral("ar"));
        QCOMPARE(s.themeMode, QStringLiteral("dark"));
        QCOMPARE(s.currentTab, AppTab::debts);
        QCOMPARE(DebtsState().sortMode, SortMode::debtDesc);
        QVERIFY(s.online);
        QCOMPARE(s.appSettings, AppSettings{});
        QVERIFY(!s.user && !s.resellerDashboard && !s.located);
    }

    void copyWithRules()
    {
        AppState s;
        SessionUser u;
        u.id = QStringLiteral("1");
        s.user = u;
        s.resellerDashboard = ResellerDashboard{};
        s.routerId = QStringLiteral("3");

        const AppState same = s.copyWith({});
        QCOMPARE(same.user, s.user);
        QCOMPARE(same.routerId, QStringLiteral("3"));

        AppState::Changes noUser;
        // An empty user among the changes counts as no change: the copy keeps user 1, so this
        // field cannot remove a user.
        noUser.user = std::optional<SessionUser>();
        QCOMPARE(s.copyWith(noUser).user, s.user);

        AppState::Changes changes;
        changes.token = QStringLiteral("t");
        changes.online = false;
        // A new dashboard and the clear flag are both set; the flag wins and the copy has none.
        changes.resellerDashboard = ResellerDashboard{};
        changes.clearResellerDashboard = true;
        const AppState next = s.copyWith(changes);
        QCOMPARE(next.token, QStringLiteral("t"));
        QVERIFY(!next.online);
        QVERIFY(!next.resellerDashboard);
        QCOMPARE(s.token, QString()); // the old state is untouched
    }

    void effectiveRouter()
    {
        AppState s;
        s.routerId = QStringLiteral("3");
        QCOMPARE(s.effectiveRouterId(), QStringLiteral("3"));
        QVERIFY(!s.isPanelDebts());
        // Once set, activeRouterId wins over routerId, which still holds 3.
        s.activeRouterId = QStringLiteral("el-77");
        QCOMPARE(s.effectiveRouterId(), QStringLiteral("el-77"));
        QVERIFY(s.isPanelDebts());
    }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
