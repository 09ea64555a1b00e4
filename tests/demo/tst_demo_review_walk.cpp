// The store review end to end over the sample backend on 127.0.0.1: the review account signs in,
// types the review pair on the EarthLink sign-in, works on the sample subscribers, refills one and
// finds the new month among the debts, all answered inside the program; the EarthLink sign-out
// brings the real panel back, and nothing of the demo answers a real session.

#include "app/base/deployment.h"
#include "app/data/local_notifier.h"
#include "app/debts/debts_api.h"
#include "app/demo/demo_hook.h"
#include "app/demo/demo_session.h"
#include "app/demo/demo_world.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_session_part.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps the session's stored texts in a plain map. The map is public, so a test can look straight
// at which keys are left after a sign-out.
class MemoryHost final : public ElSessionHost
{
public:
    std::optional<QString> storedText(const QString& key) const override
    {
        // A missing key gives nullopt, while a key stored with an empty text still gives that
        // empty text.
        return keys.contains(key) ? std::optional<QString>(keys.value(key)) : std::nullopt;
    }
    void storeText(const QString& key, const QString& value) override { keys.insert(key, value); }
    void removeText(const QString& key) override { keys.remove(key); }
    QHash<QString, QString> keys;
};

// Turns the outcome of a refill into a bool: true once the panel's answer has come, false when the
// call throws EarthlinkError. Any other exception passes on to the waiting test. Client and body
// are taken by value, so the coroutine frame owns them while it is suspended.
QCoro::Task<bool> refilled(std::shared_ptr<EarthlinkClient> client, JsonObject body)
{
    try {
        auto refilling = client->postJson(u"user/newrefilldeposit"_s, std::move(body));
        co_await refilling;
        co_return true;
    } catch (const EarthlinkError&) { }
    co_return false;
}

} // namespace

class TestDemoReviewWalk : public QObject
{
    Q_OBJECT

private slots:
    void reviewerWorksOnSampleDataAndLeavesNothingBehind()
    {
        ScaledClock clock(100);
        DeploymentSettings settings;
        settings.reviewBackendUsers = {u"storereview"_s};
        settings.reviewEarthlinkUser = u"demo@tamiq7.iq"_s;
        settings.reviewEarthlinkPassword = u"Tamiq-26"_s;
        overrideDeploymentSettingsForTests(settings);
        sample::SampleBackend::Options options;
        options.reviewUser = u"storereview"_s;
        options.reviewPassword = u"review123"_s;
        sample::SampleBackend sample{options};
        // A port of 0 means the server did not start. This comes before the clients are built,
        // since they take their addresses from baseUrl().
        QVERIFY(sample.start() != 0);

        // The review account signs in to the backend as anyone does.
        auto anonymous = BackendClient::configure(sample.baseUrl(), [] { return QString(); });
        const ApiResult<SignInResult> signedIn
            = QCoro::waitFor(SessionApi(anonymous).signIn(u"storereview"_s, u"review123"_s));
        QVERIFY(signedIn.isSuccess());
        const QString token = signedIn.value().token;
        const SessionUser user = signedIn.value().user;

        // One context is shared by the session, the backend client and the EarthLink session. The
        // demo mode that the EarthLink sign-in turns on is therefore seen by the debts requests
        // too.
        auto context = std::make_shared<ClientContext>();
        SessionContext session(context);
        SessionRegistry registry;
        registerDemoSession(registry, session);
        auto client = BackendClient::configure(
            sample.baseUrl(), [token] { return token; }, nullptr, context);
        session.set({client, user, {}, u"en"_s, true});
        context->systemName = u"earthlink"_s;

        auto host = std::make_shared<MemoryHost>();
        // The panel address lies on the same sample server, so the ordinary panel sign-in further
        // down has something to answer it.
        EarthlinkSession el(
            host, EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr}));
        el.setClientContext(context);
        // Both lambdas hold `user` by reference, which works because it is declared before `el`
        // and so outlives it.
        el.ownerIdOf = [&user] { return user.id; };
        el.ownerNameOf = [&user] { return user.username; };
        QCoro::waitFor(el.ready());

        // The review pair, typed with other letter case and blanks.
        const int heard = sample.requestsReceived();
        // nullopt means the sign-in was accepted. The request count was read just before, so the
        // earlier backend sign-in is not part of it.
        QCOMPARE(QCoro::waitFor(el.submitSignIn(u" Demo@Tamiq7.iq "_s, u"Tamiq-26"_s)), std::nullopt);
        QVERIFY(el.demoModeActive());
        // The list fills after the sign-in has returned, so the check polls while the event loop
        // runs. The size tells the two sources apart: 80 subscribers in the demo, 620 on the
        // sample server's panel.
        QTRY_COMPARE(el.state().subscribers.size(), 80);
        QVERIFY(el.state().balance.has_value());

        // A refill of one subscriber is a new month of his in the debts.
        const ElSubscriber chosen = el.state().subscribers.at(3);
        QVERIFY(QCoro::waitFor(refilled(el.client(), JsonObject{{"UserID", jsonString(chosen.userId)}})));
        const DebtsApi debts(client);
        const ApiResult<DebtsSnapshot> list = QCoro::waitFor(debts.fetchDebts(u"el-"_s + user.id));
        QVERIFY(list.isSuccess());
        // The month comes from the test's clock in the form of the debts' month keys: a day in
        // March 2026 gives "2026-03".
        const QString month = clock.now().toString(u"yyyy-MM"_s);
        bool found = false;
        for (const Debtor& d : list.value().debts)
            if (d.username == chosen.userId)
                for (const DebtItem& item : d.unpaidItems)
                    found = found || (item.type == u"monthly" && item.monthKey == month);
        QVERIFY(found);
        // The count has not moved since before the sign-in, so the sign-in, the subscriber list,
        // the refill and the debts were all answered without the server.
        QCOMPARE(sample.requestsReceived(), heard);

        // The EarthLink sign-out: the real panel and the real backend are back.
        el.signOut();
        QVERIFY(!context->demoMode);
        QVERIFY(!host->keys.contains(elkeys::token));
        // The answer itself is not looked at. The same client and call that stayed inside the
        // program before must now add exactly one request, heard + 1.
        QCoro::waitFor(debts.fetchDebts(u"el-"_s + user.id));
        QCOMPARE(sample.requestsReceived(), heard + 1);
        QCOMPARE(QCoro::waitFor(el.submitSignIn(u"elreseller"_s, u"el123"_s)), std::nullopt);
        QVERIFY(!el.demoModeActive());
        QTRY_COMPARE(el.state().subscribers.size(), 620);
        overrideDeploymentSettingsForTests(DeploymentSettings());
    }

    void theSampleSubscribersRemindersGoWithTheDemo()
    {
        ScaledClock clock(100);
        DeploymentSettings settings;
        settings.reviewBackendUsers = {u"storereview"_s};
        settings.reviewEarthlinkUser = u"demo@tamiq7.iq"_s;
        settings.reviewEarthlinkPassword = u"Tamiq-26"_s;
        overrideDeploymentSettingsForTests(settings);
        sample::SampleBackend::Options options;
        options.reviewUser = u"storereview"_s;
        options.reviewPassword = u"review123"_s;
        sample::SampleBackend sample{options};
        QVERIFY(sample.start() != 0);
        SessionContext session(std::make_shared<ClientContext>());
        session.set(signedInSession(sample.baseUrl(), u"storereview"_s, u"review123"_s));
        EarthlinkSessionPart part(session, std::make_shared<MemoryHost>(), [&sample] {
            return EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        });
        LocalNotifier notifier(nullptr);

        // QSignalSpy::wait() counts only signals that arrive while it waits, so the refresh must
        // finish from the event loop, after startDemoSession() has returned.
        QSignalSpy refreshed(&part, &EarthlinkSessionPart::refreshed);
        QVERIFY(part.session().startDemoSession());
        QVERIFY(refreshed.wait(20'000));
        QVERIFY(part.planReminders(notifier, u"en"_s, true));
        // Reminders must be pending at this point, or the check for none after the sign-out would
        // prove nothing.
        QVERIFY(notifier.pendingKeys(notifyblocks::earthlinkExpiry).size() > 1);

        // The backend sign-out ends the demo, and its subscribers' reminders with it.
        part.appUserChanged();
        QVERIFY(notifier.pendingKeys(notifyblocks::earthlinkExpiry).isEmpty());
        overrideDeploymentSettingsForTests(DeploymentSettings());
    }

    // Needs no server: the sessions carry a null client and the demo flag is set by hand, so only
    // the reaction to a change of user is tested.
    void anotherAccountEndsTheDemo()
    {
        auto context = std::make_shared<ClientContext>();
        SessionContext session(context);
        SessionRegistry registry;
        registerDemoSession(registry, session);
        QVERIFY(context->demoHook);
        SessionUser reviewer;
        reviewer.id = u"6"_s;
        session.set({nullptr, reviewer, {}, u"en"_s, true});
        // Set after the reviewer's session is in place, so that the next set(), from user 6 to
        // user 1, is the one that has to clear it.
        context->demoMode = true;
        SessionUser manager;
        manager.id = u"1"_s;
        session.set({nullptr, manager, {}, u"en"_s, true});
        QVERIFY(!context->demoMode);
        // Raised again so the last check cannot pass on the flag cleared above. This time the
        // session has no user at all, as after a sign-out.
        context->demoMode = true;
        session.set({nullptr, std::nullopt, {}, u"en"_s, true});
        QVERIFY(!context->demoMode);
    }
};

// Runs on a QCoreApplication, which gives the waits their event loop without needing a display.
QTEST_GUILESS_MAIN(TestDemoReviewWalk)
#include "tst_demo_review_walk.moc"
