// The SAS4 debts sync: the page's router id, which activations become refills and how, the window
// back to the first day of the previous month; then against the sample backend and its sample
// panel on 127.0.0.1 (activations in the panel's own clock, per-plan prices, debts_sync.php): the
// start question and "now", the price cache, the throttles and single flight, the verdicts of
// refused and "page moved" replies, the page trigger's unchanged-list rule, and a stress run of
// 500 triggers within a minute of the stepped clock.

#include "app/base/deployment.h"
#include "app/data/background_tasks.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/net/session_user.h"
#include "app/sas4/s4_activations.h"
#include "app/sas4/s4_background_sync.h"
#include "app/sas4/s4_debts_part.h"
#include "app/sas4/s4_debts_sync.h"
#include "app/sas4/s4_router_id.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sas4_panel.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/signed_in_session.h"
#include "tests/support/stepped_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Goes to both the sample backend's options and the client's deployment settings, so the two ends
// work with the same passphrase.
const QString kPass = u"sample-pass-81"_s;

JsonObject row(const char* json)
{
    return parseJson(std::string_view(json)).value().get_object();
}

QString text(const JsonObject& o, const char* key)
{
    const JsonValue* v = o.if_contains(key);
    return !v ? u"<none>"_s : v->is_string() ? toQString(v->get_string()) : writeJsonText(*v);
}

// What one sync ended with. An empty failure after the sync has ended means that it threw neither
// of the two errors runSync catches.
struct Outcome
{
    bool done = false;
    QString failure;
};

// Turns both error types of a sync into text, so that tests can compare messages. The input is
// taken by value because the coroutine may outlive the caller's copy; the engine and out are held
// by reference and pointer and must live until it ends.
QCoro::Task<> runSync(Sas4DebtsSync& sync, Sas4SyncInput input, Outcome* out)
{
    try {
        auto syncing = sync.sync(std::move(input));
        co_await syncing;
    } catch (const Sas4DebtsSyncError& e) {
        out->failure = e.error().message;
    } catch (const Sas4Error& e) {
        out->failure = e.message;
    }
    out->done = true;
}

// A manager signed in to the sample backend and its panel, with the first refresh done. The member
// order matters: members are destroyed in reverse, so the debts part goes before the session part
// it was given, and both go before the context, the sample and the clock.
struct Fixture
{
    std::unique_ptr<SteppedClock> clock;
    sample::SampleBackend sample{[] {
        sample::SampleBackend::Options o;
        o.sas4Passphrase = kPass;
        return o;
    }()};
    SessionContext context{std::make_shared<ClientContext>()};
    std::shared_ptr<MemoryElHost> host = std::make_shared<MemoryElHost>();
    std::unique_ptr<Sas4SessionPart> part;
    std::unique_ptr<Sas4DebtsPart> debts;
    qint64 managerId = 0;
    int syncPosts = 0;
    JsonObject lastBody;

    Fixture()
    {
        DeploymentSettings s;
        s.sas4PayloadPassphrase = kPass;
        overrideDeploymentSettingsForTests(s);
        setSas4Language(u"en"_s);
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        // Starts at the sample's seeding time, so the age of its activations is known: the check
        // that the newest one is an hour old relies on this.
        clock = std::make_unique<SteppedClock>(true, sample.world().seededAt());
        setAppClock(clock.get());
        // Counts each debts post as the request arrives, whatever the reply will be, so refused
        // posts count too.
        sample.setObserver([this](const sample::SampleRequest& request) {
            if (request.path().endsWith(u"sas4/debts_sync.php")) {
                ++syncPosts;
                // Cleared first, so that a member absent from this post cannot be left over from
                // the one before.
                lastBody.clear();
                for (const char* key : {"refills", "prices", "start_mode", "manager_id"})
                    if (const JsonValue* v = request.jsonMember(key))
                        lastBody[key] = *v;
            }
        });
        context.set(signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s));
        // The backend user's id, under which the sample keeps the page link. It is not the panel
        // account's id, which input() takes from the session state.
        managerId = sample.world().userByUsername(u"manager"_s)->id;
        part = std::make_unique<Sas4SessionPart>(context, host);
        debts = std::make_unique<Sas4DebtsPart>(context, *part, host);
        // A result that tests true is a refusal here; sign-in success gives an empty one.
        if (QCoro::waitFor(part->session().signIn(sample.baseUrl() + u"sas4"_s, u"s4manager"_s, u"s4pass"_s)))
            qFatal("SAS4 sign-in refused");
        // input() dereferences the account and copies the plans and subscribers, so no test may
        // start before the first refresh has filled the state.
        if (!QTest::qWaitFor([this] { return part->state().lastRefresh.has_value(); }, 20'000))
            qFatal("SAS4 refresh did not end");
    }
    // Runs before the members are destroyed, so the program's clock pointer is taken back while
    // the clock still exists.
    ~Fixture() { setAppClock(nullptr); }

    // A fresh copy of the current session state at each call; tests change the copy to play a new
    // price, an empty list or another page without touching the session. The offset of 180 minutes
    // matches the sample panel, whose clock runs three hours behind.
    Sas4SyncInput input(bool force = false) const
    {
        const Sas4SessionState& s = part->state();
        Sas4SyncInput in;
        in.client = part->session().client();
        in.force = force;
        in.managerId = s.account->id;
        in.clockOffsetMinutes = 180;
        in.plans = s.plans;
        in.routerId = debts->routerId();
        in.subscribers = s.subscribers;
        in.backend = context.client();
        return in;
    }
    // Runs the event loop until the sync has ended, which is why the local out can be handed to
    // the coroutine by address.
    Outcome sync(Sas4DebtsSync& engine, Sas4SyncInput in)
    {
        Outcome out;
        QCoro::waitFor(runSync(engine, std::move(in), &out));
        return out;
    }
    // Sums the debt items of the debtors that belong to this router's page. A router without a
    // page yields a default page from value(), and the test for an id above 0 then keeps debtors
    // that belong to no page out of the sum.
    qsizetype debtItems()
    {
        const sample::S4DebtsPage page = sample.world().sas4Panel.debtPages.value(debts->routerId());
        qsizetype n = 0;
        for (const sample::Debtor& d : sample.world().debtors())
            if (d.routerId == page.routerId && page.routerId > 0)
                n += d.items.size();
        return n;
    }
    // Until relink(), the backend refuses each sync of this manager with "No SAS4 account is
    // linked."
    void unlink() { sample.world().sas4Panel.links.remove(managerId); }
    // Puts back the link for the same panel address and username the fixture signed in with, so
    // the page is the old one again. It also replaces a link to another account, since the key is
    // the same manager.
    void relink()
    {
        sample.world().sas4Panel.links.insert(
            managerId, {u"s4manager@127.0.0.1"_s, sample.baseUrl() + u"sas4/"_s, u"s4manager"_s});
    }
};

} // namespace

// Tests that talk to the sample build their own Fixture, one for each data row in scheduling(), so
// posts, links and clock steps do not carry over. The router id, refill and window tests call
// plain functions and need none.
class TestS4DebtsSync : public QObject
{
    Q_OBJECT

private slots:
    void routerIds_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("expected");
        // An admin's page carries his own id, 17, and not the owner's 9. The username is
        // lower-cased, and of the address only the host stays, with its dots turned into
        // underscores.
        QTest::newRow("manager") << u"admin"_s << u"17"_s << u"9"_s << u"Ali"_s << u"https://Panel.Example.com/"_s
                                 << u"s4-17-ali_panel_example_com"_s;
        // A collector works on his manager's page, so the owner's 17 is used and not his own 23.
        // The port 8080 is dropped with the scheme.
        QTest::newRow("collector: his manager's page") << u"collector"_s << u"23"_s << u"17"_s << u"ali"_s
                                                       << u"http://10.0.0.5:8080/"_s << u"s4-17-ali_10_0_0_5"_s;
        // One "user_" is taken from "user_User_7", leaving "User_7" and then "user_7"; stripping
        // it repeatedly without regard to case would leave "7". The username is trimmed and its
        // dot becomes an underscore.
        QTest::newRow("user_ once, case kept before lower-casing")
            << u"admin"_s << u"user_User_7"_s << QString() << u" Reseller.One "_s << u"https://net.iq/"_s
            << u"s4-user_7-reseller_one_net_iq"_s;
        // Without a panel username there is no page, and the id is empty.
        QTest::newRow("no page") << u"admin"_s << u"17"_s << QString() << QString() << u"https://net.iq/"_s
                                 << QString();
    }
    void routerIds()
    {
        QFETCH(QString, role);
        QFETCH(QString, id);
        QFETCH(QString, owner);
        QFETCH(QString, username);
        QFETCH(QString, panel);
        QFETCH(QString, expected);
        SessionUser user;
        user.id = id;
        user.role = role;
        user.ownerId = owner;
        QCOMPARE(sas4RouterIdOf(&user, username, panel), expected);
        // With no signed-in user the id is empty too, whatever the username and panel.
        QCOMPARE(sas4RouterIdOf(nullptr, username, panel), QString());
    }

    void refills_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // The offset is added to both times: 09:15 plus 180 minutes is 12:15. The spare space in
        // the last name is trimmed before the names are joined, and the quoted price becomes a
        // number.
        QTest::newRow("full row, offset applied")
            << uR"({"id":"812","created_at":"2026-12-03 09:15:00","user_details":{"id":44,"username":"zain",
                   "firstname":"Zainab","lastname":" Kadhim"},"profile_details":{"name":"Fiber 50"},"user_price":"35000",
                   "new_expiration":"2027-01-02 09:15:00","activation_method":"card","refunded":0})"_s
            << u"serial=812 kind=card subscriber_id=zain subscriber_index=44 subscriber_name=Zainab Kadhim plan=Fiber "
               u"50 recorded_at=2026-12-03 12:15:00 period_end=2027-01-02 12:15:00 status=ok user_price=35000.0"_s;
        // The fallbacks: the username stands in for the missing name, the kind becomes credit and
        // the price 0. The index is left out altogether while period_end is sent empty. Adding
        // three hours to 23:50 on 30 November moves the refill into December.
        QTest::newRow("flat fields, no names, no expiry, refunded")
            << uR"({"id":9,"created_at":"2026-11-30 23:50:00","username":"omar","profile_name":"Fiber 25",
                   "refunded":true})"_s
            << u"serial=9 kind=credit subscriber_id=omar subscriber_index=<none> subscriber_name=omar plan=Fiber 25 "
               u"recorded_at=2026-12-01 02:50:00 period_end= status=refunded user_price=0.0"_s;
        // From here on the rows are activations that must give no refill: no real creation time,
        // no username, or an id of 0.
        QTest::newRow("no creation time")
            << uR"({"id":3,"username":"omar","created_at":"0000-00-00 00:00:00"})"_s << QString();
        QTest::newRow("no username") << uR"({"id":3,"created_at":"2026-12-01 10:00:00"})"_s << QString();
        QTest::newRow("id 0") << uR"({"id":0,"username":"omar","created_at":"2026-12-01 10:00:00"})"_s << QString();
    }
    void refills()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const std::optional<JsonObject> refill
            = activationToRefill(Sas4Activation::fromJson(row(json.toUtf8().constData())), 180);
        // Stays empty when the activation is turned down, which is what an empty expected value in
        // the table stands for.
        QString got;
        if (refill) {
            QStringList parts;
            for (const char* key : {"serial", "kind", "subscriber_id", "subscriber_index", "subscriber_name", "plan",
                     "recorded_at", "period_end", "status", "user_price"})
                parts.append(QString::fromLatin1(key) + u'=' + text(*refill, key));
            got = parts.join(u' ');
        }
        QCOMPARE(got, expected);
    }

    void window_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mid-month") << QDateTime(QDate(2026, 12, 19), QTime(14, 5)) << 0 << u"2026-11-01 00:00:00"_s;
        // Going back a month from January must also step back a year: 9 January 2027 gives 1
        // December 2026.
        QTest::newRow("January: December of the last year")
            << QDateTime(QDate(2027, 1, 9), QTime(8, 0)) << 0 << u"2026-12-01 00:00:00"_s;
        // The window opens earlier by the offset's size whatever its sign: from 1 March the first
        // day is 1 February 00:00, and 90 minutes before that is 31 January 22:30.
        QTest::newRow("offset's size either way")
            << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << -90 << u"2026-01-31 22:30:00"_s;
    }
    void window()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QCOMPARE(formatPanelDateTime(sas4WindowStart(now, offset)), expected);
    }

    // The first sync of a page asks where its debts start and makes no debt; "now" makes the
    // debts of the link's day. The panel's clock runs three hours behind: the refills are in ours.
    void aFirstSyncAsksWhereDebtsStartThenNowMakesDebts()
    {
        Fixture f;
        // An engine of the test's own, separate from the one inside the debts part, so its price
        // cache, times and verdicts start empty.
        Sas4DebtsSync engine;
        QCOMPARE(f.sync(engine, f.input()).failure, QString());
        // The sync itself succeeds; that the start is still to be chosen is a verdict on the
        // engine and not an error.
        QVERIFY(engine.startPending());
        QCOMPARE(engine.unpricedPlans(), QStringList{u"Night 8"_s});
        QCOMPARE(f.debtItems(), 0);
        QCOMPARE(text(f.lastBody, "start_mode"), u"link"_s);
        QCOMPARE(text(f.lastBody, "manager_id"), u"101"_s);
        const JsonObject& prices = f.lastBody.at("prices").get_object();
        QCOMPARE(prices.size(), std::size_t(4));
        QCOMPARE(prices.at("Wireless 10").to_number<double>(), 15000.0); // the panel said 0: the plan's own price
        QCOMPARE(prices.at("Fiber 50").to_number<double>(), 35000.0); // the panel said "35000.00"
        const QString windowStart = formatPanelDateTime(sas4WindowStart(f.clock->now(), 180));
        const QString now = formatPanelDateTime(f.clock->now());
        const JsonArray& refills = f.lastBody.at("refills").get_array();
        QVERIFY(!refills.empty());
        // The times are fixed-width text from year to second, so comparing strings compares times.
        // An activation made an hour ago reads four hours ago on the panel; adding 180 minutes
        // brings it back to one. A missing offset would fail the check on the newest, and one
        // added twice would pass "now".
        QString newest;
        for (const JsonValue& r : refills) {
            const QString at = text(r.get_object(), "recorded_at");
            QVERIFY2(at >= windowStart, qPrintable(at));
            QVERIFY2(at <= now, qPrintable(at));
            newest = std::max(newest, at);
        }
        // The sample's newest activation was an hour ago on our clock.
        QCOMPARE(newest, formatPanelDateTime(f.clock->now().addSecs(-3600)));
        // While the start is unanswered no serial may be marked as synced, or those activations
        // could be taken for done once the answer comes.
        QCOMPARE(f.sample.world().sas4Panel.debtPages.value(f.debts->routerId()).syncedSerials.size(), 0);

        // Answers the start question without a debts post of its own: the count at the end is two,
        // one for each sync.
        const CommandResult started = QCoro::waitFor(f.debts->startNow());
        QVERIFY(started.isSuccess());
        // Forced because the test has not moved the clock since the first sync, and the 60-second
        // throttle would hold back an unforced one.
        QCOMPARE(f.sync(engine, f.input(true)).failure, QString());
        QVERIFY(!engine.startPending());
        QVERIFY(f.debtItems() > 0);
        QCOMPARE(f.syncPosts, 2);
    }

    // One panel read per plan, kept 30 minutes for the same list; a changed price reads again.
    void thePlanPricesAreCachedByThePlanList()
    {
        Fixture f;
        Sas4DebtsSync engine;
        QCOMPARE(f.sync(engine, f.input()).failure, QString());
        QCOMPARE(engine.priceCache().reads(), 4);
        // Just past the 60-second throttle, so the sync really runs, yet far inside the cache's 30
        // minutes: the reads must stay at 4.
        f.clock->advance(61s);
        QCOMPARE(f.sync(engine, f.input()).failure, QString());
        QCOMPARE(engine.priceCache().reads(), 4);
        Sas4SyncInput changed = f.input();
        // One changed price makes it a different plan list, so the whole list is read again: 4
        // more reads, 8 in all.
        changed.plans[1].userPrice = 36000;
        f.clock->advance(61s);
        QCOMPARE(f.sync(engine, changed).failure, QString());
        QCOMPARE(engine.priceCache().reads(), 8);
        // The list is the same as last time, so only the cache's age can cause the third round of
        // reads.
        f.clock->advance(31min);
        QCOMPARE(f.sync(engine, changed).failure, QString());
        QCOMPARE(engine.priceCache().reads(), 12);
    }

    void scheduling_data()
    {
        QTest::addColumn<bool>("firstWithList");
        QTest::addColumn<int>("afterSeconds");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("withList");
        QTest::addColumn<bool>("otherPage");
        QTest::addColumn<int>("posts");
        // The last column is the total of posts after both syncs: 1 means that the second was held
        // back, 2 that it went out.
        QTest::newRow("unchanged within 60 s") << true << 30 << false << true << false << 1;
        QTest::newRow("after 60 s") << true << 61 << false << true << false << 2;
        QTest::newRow("forced within 60 s") << true << 30 << true << true << false << 2;
        // A sync without subscribers does not use up the throttle for the first one that has them.
        QTest::newRow("first list within 60 s") << false << 30 << false << true << false << 2;
        // The throttle belongs to a page: a sync of one router must not hold back another's.
        QTest::newRow("another page within 60 s") << true << 30 << false << true << true << 2;
    }
    void scheduling()
    {
        QFETCH(bool, firstWithList);
        QFETCH(int, afterSeconds);
        QFETCH(bool, force);
        QFETCH(bool, withList);
        QFETCH(bool, otherPage);
        QFETCH(int, posts);
        Fixture f;
        Sas4DebtsSync engine;
        Sas4SyncInput first = f.input();
        if (!firstWithList)
            first.subscribers.clear();
        f.sync(engine, first);
        f.clock->advance(std::chrono::seconds(afterSeconds));
        Sas4SyncInput second = f.input(force);
        if (!withList)
            second.subscribers.clear();
        if (otherPage)
            second.routerId = makeSas4RouterId(QString::number(f.managerId), u"other@10.0.0.1"_s);
        // The outcome is ignored on purpose: only whether a post left counts here, and the
        // observer counts it even when the backend refuses.
        f.sync(engine, second);
        QCOMPARE(f.syncPosts, posts);
        // A manager id of 0 asks nothing, forced or not.
        Sas4SyncInput none = f.input(true);
        // Without a manager id the sync ends quietly, with no error and no post, and force does
        // not override that.
        none.managerId = 0;
        QCOMPARE(f.sync(engine, none).failure, QString());
        QCOMPARE(f.syncPosts, posts);
    }

    // Mend: only a reply the backend took sets the time and the verdicts; a refusal fails the
    // caller and keeps them. "Page moved" says so and keeps them too; the next success clears it.
    void refusedRepliesKeepTheVerdicts()
    {
        Fixture f;
        Sas4DebtsSync engine;
        QCOMPARE(f.sync(engine, f.input()).failure, QString());
        const std::optional<qint64> firstAt = engine.engine().lastSyncAtMs();
        // Moves the clock so that a refusal which wrongly stored its time would show up as a
        // different value. The syncs that follow are forced because 5 seconds is inside the
        // throttle.
        f.clock->advance(5s);
        f.unlink();
        QCOMPARE(f.sync(engine, f.input(true)).failure, u"No SAS4 account is linked."_s);
        QCOMPARE(engine.engine().lastSyncAtMs(), firstAt);
        QCOMPARE(engine.unpricedPlans(), QStringList{u"Night 8"_s});
        QVERIFY(engine.startPending());
        QVERIFY(engine.pageMovedMessage().isEmpty());

        // Another page now stands for this account: the old page's sync hears it moved.
        f.sample.world().sas4Panel.links.insert(
            f.managerId, {u"s4otp@127.0.0.1"_s, f.sample.baseUrl() + u"sas4/"_s, u"s4otp"_s});
        // The input still carries the router id of the old page while the link now names another
        // account; this mismatch is what the backend reports as moved, unlike the missing link
        // above.
        const Outcome moved = f.sync(engine, f.input(true));
        // In the manager's language (Arabic unless he chose English).
        QVERIFY(moved.failure.contains(u"لم تعد المرتبطة بحسابك"_s));
        QCOMPARE(engine.pageMovedMessage(), moved.failure);
        QCOMPARE(engine.unpricedPlans(), QStringList{u"Night 8"_s});
        QVERIFY(engine.startPending());
        QCOMPARE(engine.engine().lastSyncAtMs(), firstAt);

        f.relink();
        QCOMPARE(f.sync(engine, f.input(true)).failure, QString());
        QVERIFY(engine.pageMovedMessage().isEmpty());
        // The success is stored at the stepped time, 5 seconds after the first, which shows that
        // the refusals in between had not blocked the update.
        QVERIFY(engine.engine().lastSyncAtMs() > firstAt);
    }

    // The page trigger: nothing for a collector; an unchanged list waits 15 minutes; mend: a list
    // whose sync failed is not remembered, so the next trigger sends it.
    void thePageTriggerSendsAChangedListUntilItWentThrough()
    {
        Fixture f;
        // What one page shell remembers of the list it last sent. The caller owns it and hands it
        // to each trigger, so two shells can judge the same list differently.
        auto memory = std::make_shared<Sas4PageSyncMemory>();
        QVERIFY(QCoro::waitFor(f.debts->runFromPage(memory, false)));
        QCOMPARE(f.syncPosts, 1);
        // Past the 60-second throttle but inside the 15 minutes, so it is the unchanged list that
        // holds the next trigger back.
        f.clock->advance(2min);
        QVERIFY(!QCoro::waitFor(f.debts->runFromPage(memory, false)));
        QCOMPARE(f.syncPosts, 1);
        // Force passes the unchanged-list rule.
        QVERIFY(QCoro::waitFor(f.debts->runFromPage(memory, true)));
        QCOMPARE(f.syncPosts, 2);

        // A new shell remembers no list: its first trigger runs, past the 60 s throttle.
        auto fresh = std::make_shared<Sas4PageSyncMemory>();
        QVERIFY(QCoro::waitFor(f.debts->runFromPage(fresh, false)));
        QCOMPARE(f.syncPosts, 3);

        f.unlink();
        // Any value that differs from the real fingerprint plays a changed list.
        memory->fingerprint = 1; // the list changed since
        // False covers both a trigger that did nothing and a sync that failed; the post count, now
        // 4, shows that this one was sent and refused.
        QVERIFY(!QCoro::waitFor(f.debts->runFromPage(memory, false)));
        QCOMPARE(f.syncPosts, 4);
        f.relink();
        f.clock->advance(1min);
        // The failed sync left the list unremembered, so it still counts as changed and goes out;
        // only after this success does the trigger below find nothing to do.
        QVERIFY(QCoro::waitFor(f.debts->runFromPage(memory, false)));
        QCOMPARE(f.syncPosts, 5);
        QVERIFY(!QCoro::waitFor(f.debts->runFromPage(memory, false)));
        QCOMPARE(f.syncPosts, 5);

        SessionContext::Values collector = signedInSession(f.sample.baseUrl(), u"collector"_s, u"collector123"_s);
        f.context.set(collector);
        // Neither force nor an empty memory lets a collector's trigger through.
        QVERIFY(!QCoro::waitFor(f.debts->runFromPage(std::make_shared<Sas4PageSyncMemory>(), true)));
        QCOMPARE(f.syncPosts, 5);
    }

    // 500 triggers within one minute of the stepped clock (refreshes with a changed list, debts
    // loads, forced saves, a manager id of 0), with the page unlinked for a while: one sync in
    // flight at a time, each forced trigger followed by exactly one more post, and the verdicts
    // those of the last reply the backend took.
    void stress500TriggersInAMinute()
    {
        Fixture f;
        // Settles the start question first, so that the pending verdict can be expected to be
        // false at the end.
        QVERIFY(QCoro::waitFor(f.debts->startNow()).isSuccess());
        // The part's own engine, because runFromPage() syncs through it; the direct calls below
        // must share its throttle and single flight.
        Sas4DebtsSync& engine = f.debts->sync();
        auto memory = std::make_shared<Sas4PageSyncMemory>();
        int forced = 0, unforcedStarted = 0, zeroManager = 0, done = 0;
        // Holds the tasks while they overlap. They use this function's locals by reference, so the
        // function may not end normally before all 500 are done.
        std::vector<QCoro::Task<>> running;
        // A changed list forces the sync as a forced save does.
        const auto changed = [&] { return memory->fingerprint != usersFingerprint(f.part->state().subscribers); };
        // Ten kinds in rotation: 3 and 7 are forced saves, 9 has no manager id, 5 calls the engine
        // directly and the other six are plain page triggers. The captures live in this lambda
        // object, so it must outlive the coroutines it starts.
        const auto trigger = [&](int i) -> QCoro::Task<> {
            const int kind = i % 10;
            if (kind == 3 || kind == 7) {
                ++forced;
                auto syncing = f.debts->runFromPage(memory, true);
                co_await syncing;
            } else if (kind == 9) {
                ++zeroManager;
                Sas4SyncInput in = f.input(true);
                in.managerId = 0;
                Outcome out;
                const int before = engine.engine().pushesStarted();
                // The coroutine runs at once up to its first suspension, so comparing the counter
                // before and after the call shows whether this very trigger started a push.
                auto syncing = runSync(engine, std::move(in), &out);
                if (engine.engine().pushesStarted() != before)
                    qFatal("a manager id of 0 started a push");
                co_await syncing;
            } else if (kind == 5) {
                // Another caller of the engine (the inventory, the prices page) without force.
                const int before = engine.engine().pushesStarted();
                Outcome out;
                auto syncing = runSync(engine, f.input(false), &out);
                // Whether an unforced call starts depends on the throttle and on what is in
                // flight, so it is observed and counted rather than predicted.
                if (engine.engine().pushesStarted() != before)
                    ++unforcedStarted;
                co_await syncing;
            } else if (changed()) {
                // Counted without looking at the push counter: a forced trigger may have to wait
                // for the sync in flight, but it must still lead to a post of its own.
                ++forced;
                auto syncing = f.debts->runFromPage(memory, false);
                co_await syncing;
            } else {
                const int before = engine.engine().pushesStarted();
                auto syncing = f.debts->runFromPage(memory, false);
                if (engine.engine().pushesStarted() != before)
                    ++unforcedStarted;
                co_await syncing;
            }
            ++done;
        };
        for (int i = 0; i < 500; ++i) {
            // Triggers 200 to 259 meet a backend without the link, about 7 seconds of the stepped
            // clock, so their posts are refused and the list stays unsent.
            if (i == 200)
                f.unlink();
            if (i == 260)
                f.relink();
            // Happens 20 times. At 25 the trigger is of kind 5, which ignores the memory, so
            // trigger 26 is the first to see the change.
            if (i % 25 == 0)
                memory->fingerprint = quint64(i); // a refresh brought a changed list
            running.push_back(trigger(i));
            // 500 steps of 118 ms make 59 seconds, which keeps the whole run within one minute.
            f.clock->advance(118ms);
            // Lets replies arrive between triggers, so that new ones meet syncs at different
            // stages.
            QCoreApplication::processEvents();
            // Drains the engine after each 50 triggers while the stepped clock stands still. The
            // wait after trigger 199 also means that the unlink at 200 does not hit a post still
            // under way.
            if (i % 50 == 49)
                QVERIFY(QTest::qWaitFor([&] { return !engine.engine().inFlight(); }, 30'000));
        }
        QVERIFY(QTest::qWaitFor([&] { return done == 500 && !engine.engine().inFlight(); }, 120'000));
        qInfo("500 triggers: %d forced, %d unforced that started a sync, %d with manager id 0; %d posts, at most %d "
              "at once",
            forced, unforcedStarted, zeroManager, engine.posts(), engine.mostPostsAtOnce());
        QCOMPARE(engine.mostPostsAtOnce(), 1);
        // No forced trigger may be merged with another or sent twice, and an unforced one adds a
        // post only if it started a push. Triggers without a manager id add none.
        QCOMPARE(engine.posts(), forced + unforcedStarted);
        // The engine's own count must agree with what reached the backend.
        QCOMPARE(f.syncPosts, engine.posts());
        // The last posts went through after the relink: its verdicts stand.
        QCOMPARE(engine.unpricedPlans(), QStringList{u"Night 8"_s});
        QVERIFY(!engine.startPending());
        QVERIFY(engine.pageMovedMessage().isEmpty());
    }

    // The background run syncs with a panel client and engine of its own, from what is kept.
    void theBackgroundRunSyncsFromTheKeptSession()
    {
        Fixture f;
        // The keys the sign-in left in the host's store, joined below by the backend token and
        // address; the background run gets its session from these alone.
        QHash<QString, QString> kept = f.host->keys;
        kept.insert(u"token"_s, f.sample.world().userByUsername(u"manager"_s)->token);
        kept.insert(u"base_url"_s, f.sample.baseUrl());
        BackgroundRun run;
        // The lambda holds its own copy of the map, and a key that is absent reads as nullopt, not
        // as an empty string.
        run.read = [kept](const QString& key) -> std::optional<QString> {
            return kept.contains(key) ? std::optional<QString>(kept.value(key)) : std::nullopt;
        };
        Sas4BackgroundDebtsSync job;
        QCoro::waitFor(job.run(run));
        QCOMPARE(f.syncPosts, 1);
        QVERIFY(!f.lastBody.at("refills").get_array().empty());
        QVERIFY(!f.debts->sync().engine().lastSyncAtMs().has_value()); // the program's engine is untouched
        // A collector's run syncs nothing.
        kept.insert(u"token"_s, u"c1.collector"_s);
        // Has to be set again: the first lambda copied the map before the token changed and would
        // still hand out the manager's.
        run.read = [kept](const QString& key) -> std::optional<QString> {
            return kept.contains(key) ? std::optional<QString>(kept.value(key)) : std::nullopt;
        };
        QCoro::waitFor(job.run(run));
        QCOMPARE(f.syncPosts, 1);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestS4DebtsSync)
#include "tst_s4_debts_sync.moc"
