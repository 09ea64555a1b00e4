// The background run of the EarthLink debts sync against the sample backend and its EarthLink API on
// 127.0.0.1: from the kept tokens alone it reads the subscribers, files their expiry reminders when
// they are switched on and pushes the sync under the reseller's "el-" id, saying it runs in the
// background; what it must not work from (a collector, no EarthLink token or user, the review's
// demo, no user id) sends nothing.

#include "app/base/deployment.h"
#include "app/base/providers.h"
#include "app/base/service_registry.h"
#include "app/data/background_tasks.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/earthlink/el_background_sync.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/world.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace Qt::StringLiterals;

// Runs the background task once per data row and checks what reached the server. Each row starts
// from a complete set of kept keys and alters at most one of them, and the task gets its stored
// values through a read callback over that map. An observer on the server counts the pushes, while
// the notifier's pending keys show whether reminders were filed. The server has to start first,
// because its address goes into the deployment settings, the client and the kept keys.
class TestElBackgroundSync : public QObject
{
    Q_OBJECT

private slots:
    void aRunSyncsFromTheKeptTokens_data()
    {
        // Matched word for word in the test body; an empty value leaves the kept keys complete.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("syncs");
        QTest::newRow("a manager") << QString() << true;
        QTest::newRow("reminders off") << u"reminders off"_s << true;
        QTest::newRow("a collector's token") << u"collector"_s << false;
        QTest::newRow("no EarthLink token") << u"no el token"_s << false;
        QTest::newRow("no EarthLink user") << u"no el user"_s << false;
        QTest::newRow("the review's demo") << u"demo"_s << false;
        QTest::newRow("no user id") << u"no user"_s << false;
    }
    void aRunSyncsFromTheKeptTokens()
    {
        QFETCH(QString, change);
        QFETCH(bool, syncs);
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        // Only the EarthLink address is changed in a copy of the current settings. The override
        // has to be in place before the task runs, as the run itself is handed no EarthLink
        // address.
        DeploymentSettings settings = deploymentSettings();
        settings.earthlinkApiBase = sample.baseUrl() + u"earthlink/api/reseller/"_s;
        overrideDeploymentSettingsForTests(settings);
        const sample::User* manager = sample.world().userByUsername(u"manager"_s);
        sample.world().earthlinkPanel.links.insert(manager->id, u"elreseller"_s);
        int pushes = 0;
        QStringList foreground;
        // Requests to other paths are ignored, so reading subscribers does not count as a push.
        sample.setObserver([&](const sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/earthlink/debts_sync.php") {
                ++pushes;
                foreground.append(QString::fromUtf8(r.header("X-Orvex-Fg")));
            }
        });
        // Used only to obtain a genuine token; the task is not given this client and must work
        // from the token in the map.
        auto signer = EarthlinkClient::create({}, {settings.earthlinkApiBase, nullptr});
        QHash<QString, QString> kept{{u"token"_s, manager->token},
            {elkeys::token, QCoro::waitFor(signer->signIn(u"elreseller"_s, u"el123"_s))},
            {elkeys::username, u"elreseller"_s},
            {u"user_cache_v1"_s, u"{\"id\":%1,\"role\":\"admin\"}"_s.arg(manager->id)},
            {u"base_url"_s, sample.baseUrl()}, {u"language"_s, u"en"_s},
            {QString(storekeys::earthlinkExpiryReminders), u"true"_s}};
        if (change == u"reminders off")
            kept.insert(QString(storekeys::earthlinkExpiryReminders), u"false"_s);
        // Only the token's prefix changes. The cached user still says admin, so the row shows that
        // the prefix alone stops the run.
        if (change == u"collector")
            kept.insert(u"token"_s, u"c1."_s + manager->token);
        if (change == u"no el token")
            kept.remove(elkeys::token);
        if (change == u"no el user")
            kept.remove(elkeys::username);
        // The token is replaced, not removed, so this row differs from the one without a token: a
        // value is present but must not be used.
        if (change == u"demo")
            kept.insert(elkeys::token, EarthlinkSession::demoTokenSentinel());
        if (change == u"no user")
            kept.insert(u"user_cache_v1"_s, u"{\"role\":\"admin\"}"_s);

        ProviderScope scope;
        // Registered under the interface type, since that is the key by which a service is looked
        // up.
        scope.read(serviceRegistryProvider).provide<EarthlinkBackgroundSync>(std::make_shared<ElBackgroundSync>());
        LocalNotifier notifier(nullptr);
        BackgroundRun run;
        // A missing key gives nullopt, which keeps it distinct from a key that holds an empty
        // text.
        run.read = [&kept](const QString& key) -> std::optional<QString> {
            const auto it = kept.constFind(key);
            return it == kept.cend() ? std::nullopt : std::optional<QString>(*it);
        };
        run.notifier = &notifier;
        // Success is expected in every row: having nothing to work from ends the run quietly and
        // is not a failure.
        QVERIFY(QCoro::waitFor(runBackgroundTask(QString(backgroundtasks::earthlinkDebtsSync), run)));

        QCOMPARE(pushes, syncs ? 1 : 0);
        const bool reminded = !notifier.pendingKeys(notifyblocks::earthlinkExpiry).isEmpty();
        // Reminders need both a run that syncs and the switch left on. With reminders off there is
        // still one push but no pending key.
        QCOMPARE(reminded, syncs && change != u"reminders off");
        if (!syncs)
            return;
        QCOMPARE(foreground, QStringList{u"0"_s});
        // The month debts it made stand under the reseller's id.
        const QString routerId = makeEarthlinkRouterId(QString::number(manager->id), u"elreseller"_s);
        // Checked before value() is used, which would return zero for an unknown id and hide the
        // missing entry.
        QVERIFY(sample.world().earthlinkPanel.debtRouters.contains(routerId));
        const qint64 router = sample.world().earthlinkPanel.debtRouters.value(routerId);
        int debtors = 0;
        for (const sample::Debtor& d : sample.world().debtors())
            debtors += d.routerId == router ? 1 : 0;
        QVERIFY(debtors > 0);
    }
};

// No widgets are involved, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestElBackgroundSync)
#include "tst_el_background_sync.moc"
