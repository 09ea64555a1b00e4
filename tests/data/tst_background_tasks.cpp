/*
 * Drives runBackgroundTask and BackgroundTaskScheduler against a local fake server. A test puts
 * the stored preferences in a hash, runOver wraps that hash and a LocalNotifier into a
 * BackgroundRun, and the job reads its token, router and settings through that lookup. What the
 * job did is then read from two places: the requests FakeBackend recorded and the entries left
 * pending in the notifier. Tests that depend on time create their ScaledClock before they take a
 * time or start a scheduler.
 */
#include "app/base/service_registry.h"
#include "app/data/background_tasks.h"
#include "app/data/local_notifier.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

// Lets FakeReply travel through QVariant as a test data column. It has to stand outside any
// namespace and before the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(orvex::test::FakeReply)

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kOwn = notifyblocks::ownSubscriberExpiry;
const QString kUsers = u"orvex-api/reseller/users.php"_s;
// The switch has to be a JSON true: the same key holding the text "true" counts as off in the
// "switch as text" row.
const QString kOn = uR"({"notify_subscriber_expiry":true})"_s;

using Kept = QHash<QString, QString>;

// The lookup holds its own copy of the hash, so the run does not depend on the caller's. The
// notifier is held by pointer and must outlive the run. A missing key gives nullopt while a stored
// empty text gives an empty string, which keeps the "no settings" and "empty settings" rows
// distinct.
BackgroundRun runOver(const Kept& kept, LocalNotifier& notifier)
{
    return {[kept](const QString& key) { return kept.contains(key) ? std::optional(kept[key]) : std::nullopt; },
        &notifier, nullptr};
}

// One row of the users reply. The disabled flag is sent as the text "1" or "0", not as a JSON
// boolean.
JsonObject user(const char* name, const QString& expiry, bool disabledByHand = false, const char* display = "")
{
    JsonObject o;
    o["username"] = name;
    o["subscriber_name"] = display;
    o["expiration_date"] = expiry.toStdString();
    o["is_manually_disabled"] = disabledByHand ? "1" : "0";
    return o;
}

// The text carries neither milliseconds nor a time zone, so an expiry read back from it is exact
// only to the second.
QString stamp(const QDateTime& at)
{
    return at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

class CountingSync final : public EarthlinkBackgroundSync
{
public:
    int runs = 0;
    QCoro::Task<> run(BackgroundRun) override
    {
        ++runs;
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception is therefore kept in the task and comes out where the task is awaited, after
        // the run has been counted.
        throw std::runtime_error("panel refused");
        co_return;
    }
};

} // namespace

// The background run: its job by name, the reminders from a fresh fetch with a client of its own,
// and the cases in which it sends nothing.
class TestBackgroundTasks : public QObject
{
    Q_OBJECT

private slots:
    // The body keeps its %s here; the subscriber's name goes in only when a reminder is scheduled.
    // The last two rows show that a code without an exact match, even one differing only in case,
    // gets the Arabic texts.
    void textsByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("en") << u"en"_s << u"Subscription expired"_s << u"Subscription of %s has expired"_s;
        QTest::newRow("tr") << u"tr"_s << u"Abonelik sona erdi"_s << u"%s aboneliği sona erdi"_s;
        QTest::newRow("fa") << u"fa"_s << u"اشتراک منقضی شد"_s << u"اشتراک %s منقضی شد"_s;
        QTest::newRow("ku") << u"ku"_s << u"بەشداریبوون بەسەرچوو"_s << u"بەشداریبوونی %s بەسەرچوو"_s;
        QTest::newRow("hi") << u"hi"_s << u"सदस्यता समाप्त"_s << u"%s की सदस्यता समाप्त हो गई"_s;
        QTest::newRow("ar") << u"ar"_s << u"انتهاء اشتراك"_s << u"انتهى اشتراك %s"_s;
        QTest::newRow("unknown code") << u"de"_s << u"انتهاء اشتراك"_s << u"انتهى اشتراك %s"_s;
        QTest::newRow("exact match only") << u"EN"_s << u"انتهاء اشتراك"_s << u"انتهى اشتراك %s"_s;
    }
    void textsByLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const auto texts = backgroundReminderTexts(language);
        QCOMPARE(texts.first, title);
        QCOMPARE(texts.second, body);
    }

    void sendsNothingWithout_data()
    {
        QTest::addColumn<Kept>("kept");
        // A complete set of values. Each row spoils just one of them, so that value alone explains
        // why nothing is sent.
        const Kept full{{u"token"_s, u"tok"_s}, {u"router_id"_s, u"r1"_s}, {u"app_settings_v1"_s, kOn}};
        auto without = [&](const QString& key) {
            Kept k = full;
            k.remove(key);
            return k;
        };
        auto with = [&](const QString& key, const QString& value) {
            Kept k = full;
            k.insert(key, value);
            return k;
        };
        QTest::newRow("no token") << without(u"token"_s);
        QTest::newRow("blank token") << with(u"token"_s, u"   "_s);
        QTest::newRow("a collector's token") << with(u"token"_s, u"c1.abc"_s);
        QTest::newRow("no router") << without(u"router_id"_s);
        QTest::newRow("no settings") << without(u"app_settings_v1"_s);
        QTest::newRow("empty settings") << with(u"app_settings_v1"_s, u""_s);
        QTest::newRow("empty object") << with(u"app_settings_v1"_s, u"{}"_s);
        QTest::newRow("corrupt") << with(u"app_settings_v1"_s, u"{\"notify_"_s);
        QTest::newRow("switch off") << with(u"app_settings_v1"_s, uR"({"notify_subscriber_expiry":false})"_s);
        QTest::newRow("switch as text") << with(u"app_settings_v1"_s, uR"({"notify_subscriber_expiry":"true"})"_s);
    }
    void sendsNothingWithout()
    {
        QFETCH(Kept, kept);
        FakeBackend backend;
        // The address points at the live fake server, so a request sent by mistake would be
        // counted.
        kept.insert(u"base_url"_s, backend.baseUrl());
        LocalNotifier notifier(nullptr);
        // Having nothing to do still counts as a finished task. The made-up name is no reason for
        // the silence: another made-up name, "x", does fetch the list in
        // anUnusableReplyChangesNothing.
        QVERIFY(QCoro::waitFor(runBackgroundTask(u"anything"_s, runOver(kept, notifier))));
        QCOMPARE(backend.requests().size(), 0);
    }

    // A fresh list schedules the 14-day set in the run's language, the later row of a user name
    // standing for him; stale reminders go, other blocks stay.
    void schedulesFromAFreshList()
    {
        ScaledClock clock(1.0);
        const QDateTime now = clock.now();
        FakeBackend backend;
        JsonArray users;
        users.push_back(user("ali", stamp(now.addDays(2)), false, "Ali Hassan"));
        users.push_back(user("far", stamp(now.addDays(20))));
        users.push_back(user("off", stamp(now.addDays(1)), true));
        users.push_back(user("dup", stamp(now.addDays(3))));
        users.push_back(user("dup", stamp(now.addDays(4)), true));
        users.push_back(user("twice", stamp(now.addDays(5)), true));
        users.push_back(user("twice", stamp(now.addDays(6))));
        users.push_back(user("past", stamp(now.addSecs(-60))));
        JsonObject data;
        data["view"] = "users";
        data["users"] = users;
        backend.setDefault(kUsers, FakeReply::success(data));

        LocalNotifier notifier(nullptr);
        // A reminder for someone absent from the fetched list, which the run has to withdraw.
        QVERIFY(notifier.scheduleAt(kOwn, u"gone"_s, u"t"_s, u"b"_s, now.addDays(1), u"subscriber_expiry:gone"_s));
        QVERIFY(notifier.scheduleAt(
            notifyblocks::earthlinkExpiry, u"7"_s, u"t"_s, u"b"_s, now.addDays(1), u"el_expiry:7"_s));
        // Untidy but usable values: the token's spaces are trimmed before it is sent, settings
        // that are a list and not an object do not stop the run, and the base address works
        // without its last character.
        const Kept kept{{u"token"_s, u" tok "_s}, {u"router_id"_s, u"r1"_s}, {u"app_settings_v1"_s, u"[1]"_s},
            {u"base_url"_s, backend.baseUrl().chopped(1)}, {u"language"_s, u"ku"_s}};
        QVERIFY(QCoro::waitFor(runBackgroundTask(QString(backgroundtasks::expiryReminders), runOver(kept, notifier))));

        QCOMPARE(backend.count(kUsers), 1);
        const RecordedRequest request = backend.last();
        QCOMPARE(request.header("X-Orvex-Fg"), QByteArray("0"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.queryValue(u"router_id"_s), u"r1"_s);
        QCOMPARE(request.queryValue(u"view"_s), u"users"_s);

        // "far" lies 20 days ahead, beyond the 14, "off" is disabled and "past" expired a minute
        // ago. For a repeated name the last row decides: "dup" ends up disabled and gets nothing,
        // "twice" ends up enabled and is set for day 6, not day 5.
        const QSet<QString> expected{u"ali"_s, u"twice"_s};
        QCOMPARE(notifier.pendingKeys(kOwn), expected);
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), QSet<QString>{u"7"_s});
        const NotificationEntry ali = *notifier.entry(kOwn, u"ali"_s);
        QCOMPARE(ali.title, u"بەشداریبوون بەسەرچوو"_s);
        // The text shows the display name, while the entry's key and payload use the user name.
        QCOMPARE(ali.body, u"بەشداریبوونی Ali Hassan بەسەرچوو"_s);
        QCOMPARE(ali.payload, u"subscriber_expiry:ali"_s);
        QCOMPARE(ali.at, now.addDays(2).toUTC());
        QCOMPARE(notifier.entry(kOwn, u"twice"_s)->at, now.addDays(6).toUTC());
    }

    // A reply the job cannot use ends it before anything is withdrawn.
    void anUnusableReplyChangesNothing_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("data is a list") << FakeReply::success(JsonArray{});
        QTest::newRow("not 200") << FakeReply::json(JsonObject{{"status", "success"}, {"data", JsonObject{}}}, 500);
        QTest::newRow("not JSON") << FakeReply::html(200, "<html></html>");
    }
    void anUnusableReplyChangesNothing()
    {
        QFETCH(FakeReply, reply);
        ScaledClock clock(1.0);
        FakeBackend backend;
        backend.setDefault(kUsers, reply);
        LocalNotifier notifier(nullptr);
        // A usable reply without this name would withdraw the entry, as happens to "gone" above,
        // so its survival shows that the run stopped first.
        QVERIFY(notifier.scheduleAt(kOwn, u"kept"_s, u"t"_s, u"b"_s, clock.now().addDays(1), u"p"_s));
        const Kept kept{{u"token"_s, u"tok"_s}, {u"router_id"_s, u"r1"_s}, {u"app_settings_v1"_s, kOn},
            {u"base_url"_s, backend.baseUrl()}};
        QVERIFY(QCoro::waitFor(runBackgroundTask(u"x"_s, runOver(kept, notifier))));
        QCOMPARE(backend.count(kUsers), 1);
        QCOMPARE(notifier.pendingKeys(kOwn), QSet<QString>{u"kept"_s});
    }

    // The panels' jobs go to their systems' services; a failing one is still a finished task, and
    // without a service the job only ends.
    void panelJobsGoToTheirSystems()
    {
        FakeBackend backend;
        LocalNotifier notifier(nullptr);
        const Kept kept{{u"token"_s, u"tok"_s}, {u"router_id"_s, u"r1"_s}, {u"app_settings_v1"_s, kOn},
            {u"base_url"_s, backend.baseUrl()}};
        ProviderScope scope;
        QVERIFY(
            QCoro::waitFor(runBackgroundTask(QString(backgroundtasks::earthlinkDebtsSync), runOver(kept, notifier))));
        QVERIFY(QCoro::waitFor(runBackgroundTask(QString(backgroundtasks::sas4DebtsSync), runOver(kept, notifier))));
        // The stored values are complete enough for a reminders run to fetch users, so zero
        // requests shows that these names do not end up in that job.
        QCOMPARE(backend.requests().size(), 0);
        auto sync = std::make_shared<CountingSync>();
        scope.read(serviceRegistryProvider).provide<EarthlinkBackgroundSync>(sync);
        QVERIFY(
            QCoro::waitFor(runBackgroundTask(QString(backgroundtasks::earthlinkDebtsSync), runOver(kept, notifier))));
        QCOMPARE(sync->runs, 1);
        QCOMPARE(backend.requests().size(), 0);
    }

    // While the program runs the reminders job comes once an hour; a run asked for while the last
    // one still waits for its reply is skipped.
    void theProgramRunsTheRemindersHourly()
    {
        LocalNotifier notifier(nullptr);
        int runs = 0;
        // Finding no token ends each run before any request, and the token lookups serve as the
        // count of runs. The counter is captured by reference and has to outlive the scheduler.
        BackgroundRun counting{[&runs](const QString& key) -> std::optional<QString> {
                                   runs += key == u"token"_s;
                                   return std::nullopt;
                               },
            &notifier, nullptr};
        {
            // At this speed an hour passes in 36 ms, so two runs fit easily into the 5 seconds.
            // The block ends this scheduler and its clock before the next clock is made.
            ScaledClock clock(100'000.0);
            BackgroundTaskScheduler scheduler(counting);
            QTRY_VERIFY_WITH_TIMEOUT(runs >= 2, 5'000);
        }

        ScaledClock clock(1.0);
        FakeBackend backend;
        // The delay holds the first run open long enough for the second request to run to arrive
        // while it is still waiting.
        backend.setDefault(kUsers, FakeReply::success(JsonObject{{"users", JsonArray{}}}).after(300ms));
        const Kept kept{{u"token"_s, u"tok"_s}, {u"router_id"_s, u"r1"_s}, {u"app_settings_v1"_s, kOn},
            {u"base_url"_s, backend.baseUrl()}};
        BackgroundTaskScheduler scheduler(runOver(kept, notifier));
        QSignalSpy finished(&scheduler, &BackgroundTaskScheduler::finished);
        scheduler.runNow();
        // Once the request has arrived, the run is past its checks and waiting for the reply,
        // which is the state the second runNow has to meet.
        QVERIFY(backend.waitForRequests(1));
        QVERIFY(scheduler.running());
        scheduler.runNow();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(backend.count(kUsers), 1);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundTasks)
#include "tst_background_tasks.moc"
