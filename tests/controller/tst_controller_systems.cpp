#include "controller_fixture.h"

#include "app/session/controller_systems.h"

using namespace orvex;
using namespace orvex::test;

// The system choice and the account's systems record follow the controller's session: loaded for
// the user who signs in, fetched through his session, forgotten at sign-out.
class TestControllerSystems : public QObject
{
    Q_OBJECT
private slots:
    void systemsFollowSignInAndSignOut()
    {
        ControllerFixture f;
        f.store->setText(u"management_system_default_v3_15"_s, u"sas4"_s);
        f.store->setText(u"management_system_last_v3_15"_s, u"earthlink"_s);
        f.store->setText(u"management_system_last_v2"_s, u"orvex"_s);
        auto& c = f.start();

        DefaultSystemNotifier defaultSystem;
        SystemChoiceLoadedNotifier loaded;
        ManagementSystemNotifier systems(f.store, defaultSystem, loaded);
        AccountSystemsNotifier accountSystems(f.store, accountSystemsFetchFor(c));
        followSignedInUser(c, systems, accountSystems);

        // Signed out: no system, the choice counts as read, legacy keys are gone.
        QTRY_VERIFY(loaded.state());
        QVERIFY(!systems.state());
        QVERIFY(!f.store->text(u"management_system_last_v2"_s));
        QCOMPARE(f.backend.count(u"orvex-api/systems/status.php"_s), 0);

        JsonObject data;
        data["token"] = "tok-1";
        data["user"] = userJson(u"15"_s, u"admin"_s);
        data["routers"] = JsonArray{routerJson(u"7"_s, u"Tower"_s)};
        f.backend.enqueue(u"orvex-api/auth/login.php"_s, FakeReply::success(data));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(u"orvex-api/systems/status.php"_s,
            FakeReply::success(js("{'systems':{'earthlink':{'account':'el-1','collector_access':true},"
                                  "'sas4':'not an object'}}")));
        await(c.signIn(u"manager"_s, u"pw"_s, false));

        // The stored default wins over the last choice.
        QTRY_COMPARE(systems.state(), std::make_optional(ManagementSystem::sas4));
        QCOMPARE(defaultSystem.state(), std::make_optional(ManagementSystem::sas4));
        QVERIFY(loaded.state());
        QTRY_VERIFY(accountSystems.state().has_value());
        QCOMPARE(f.backend.requestsTo(u"orvex-api/systems/status.php"_s).last().header("Authorization"),
            QByteArray("Bearer tok-1"));
        QCOMPARE(systemRecordFor(*accountSystems.state(), ManagementSystem::earthlink).account, u"el-1"_s);
        QVERIFY(!accountSystems.state()->systems.contains(ManagementSystem::sas4));
        QVERIFY(collectorMayUse(accountSystems.state(), ManagementSystem::earthlink));
        QTRY_VERIFY(f.store->text(u"account_systems_v1_15"_s).has_value());

        // Choosing stores the last choice under the user's own key, the default stays.
        await(systems.choose(ManagementSystem::orvex));
        QCOMPARE(f.store->text(u"management_system_last_v3_15"_s), std::make_optional(u"orvex"_s));
        QCOMPARE(f.store->text(u"management_system_default_v3_15"_s), std::make_optional(u"sas4"_s));

        await(c.signOut());
        QTRY_VERIFY(!accountSystems.state().has_value());
        QTRY_VERIFY(loaded.state());
        QVERIFY(!systems.state());
        QVERIFY(!defaultSystem.state());
        // The user's keys stay for his next sign-in.
        QCOMPARE(f.store->text(u"management_system_default_v3_15"_s), std::make_optional(u"sas4"_s));
    }
};

QTEST_GUILESS_MAIN(TestControllerSystems)
#include "tst_controller_systems.moc"
