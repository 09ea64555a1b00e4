// The SAS4 expiry reminders: who gets one (enabled, named by his name or username, due within 14
// days), the SAS4 block and payload, stale ones withdrawn, the 90 s throttle and the forced run,
// and the one-time withdrawal of the old "s4:" reminders from the EarthLink block.

#include "app/data/local_notifier.h"
#include "app/sas4/s4_reminders.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Runs planSas4ExpiryReminders on small lists of subscribers and reads back what it left in the
// notifier's blocks. Each test builds its own clock, notifier and host, makes subscribers with
// due(), and looks at the SAS4 block, the neighbouring blocks or the text stored in the host. The
// time of the last run is kept outside those objects, so it has to be reset between tests, and
// within a test before a second unforced run.
Sas4Subscriber due(const QString& username, std::optional<QDateTime> at, bool enabled = true,
    const QString& first = u"Ali"_s, const QString& last = u"Hasan"_s)
{
    Sas4Subscriber s;
    s.username = username;
    s.firstname = first;
    s.lastname = last;
    s.expiration = at;
    s.enabled = enabled;
    return s;
}

} // namespace

class TestS4Reminders : public QObject
{
    Q_OBJECT

private slots:
    // Without this, a test starting within 90 s of another's run would have its first run refused.
    void init() { resetSas4RemindersForTests(); }

    void whoGetsOne()
    {
        ScaledClock clock(1);
        LocalNotifier notifier(nullptr);
        MemoryElHost host;
        const QDateTime now = clock.now();
        // All but the last fall out: a minute over 14 days, 15 days, already past, disabled, no
        // username, no expiry. "bare" has only blank names, yet its username is enough.
        const QList<Sas4Subscriber> list{due(u"edge"_s, now.addDays(14).addSecs(60)), due(u"beyond"_s, now.addDays(15)),
            due(u"past"_s, now.addSecs(-5)), due(u"off"_s, now.addDays(2), false), due(QString(), now.addDays(2)),
            due(u"none"_s, std::nullopt), due(u"bare"_s, now.addDays(3), true, u" "_s, QString())};
        QVERIFY(planSas4ExpiryReminders(notifier, host, list, u"en"_s));
        QCOMPARE(notifier.pendingKeys(notifyblocks::sas4Expiry), (QSet<QString>{u"bare"_s}));
        // Fourteen days to the second: still within, once the clock's start is past.
        resetSas4RemindersForTests();
        // One second inside the limit. "bare" is not in this list, so its reminder goes as well.
        QVERIFY(
            planSas4ExpiryReminders(notifier, host, {due(u"edge"_s, clock.now().addDays(14).addSecs(-1))}, u"en"_s));
        QCOMPARE(notifier.pendingKeys(notifyblocks::sas4Expiry), (QSet<QString>{u"edge"_s}));
        const std::optional<NotificationEntry> edge = notifier.entry(notifyblocks::sas4Expiry, u"edge"_s);
        QVERIFY(edge);
        // The payload is "s4_expiry:" followed by the username, which is also the reminder's key
        // in the block.
        QCOMPARE(edge->payload, u"s4_expiry:edge"_s);
        QCOMPARE(edge->body, u"Subscription of Ali Hasan has expired"_s);
        // The block's ids must stay from 3,100,000 up to 3,199,999.
        QVERIFY(LocalNotifier::notificationIdFor(notifyblocks::sas4Expiry, u"edge"_s) >= 3'100'000);
        QVERIFY(LocalNotifier::notificationIdFor(notifyblocks::sas4Expiry, u"edge"_s) < 3'200'000);
        // The run above was only just made, so an unforced one would be refused here.
        resetSas4RemindersForTests();
        QVERIFY(planSas4ExpiryReminders(notifier, host, {due(u"bare"_s, now.addDays(3), true, u""_s, u""_s)}, u"ar"_s));
        // With no first or last name, the text names him by his username.
        QCOMPARE(notifier.entry(notifyblocks::sas4Expiry, u"bare"_s)->body, u"انتهى اشتراك bare"_s);
        QCOMPARE(notifier.entry(notifyblocks::sas4Expiry, u"bare"_s)->title, u"انتهاء اشتراك"_s);
    }

    // A run withdraws the renewed, disabled and removed, leaves the other blocks, and runs once
    // within 90 s unless forced; an empty list does nothing.
    void aRunBringsTheBlockInLine()
    {
        ScaledClock clock(1000);
        LocalNotifier notifier(nullptr);
        MemoryElHost host;
        const QDateTime now = clock.now();
        // Reminders of two other blocks, placed first to show that a SAS4 run leaves them alone.
        QVERIFY(notifier.scheduleAt(notifyblocks::earthlinkExpiry, u"el_user"_s, u"t"_s, u"b"_s, now.addDays(1), {}));
        QVERIFY(notifier.scheduleAt(notifyblocks::ownSubscriberExpiry, u"own"_s, u"t"_s, u"b"_s, now.addDays(1), {}));
        // The empty list is turned down without starting the 90 s wait: the unforced run right
        // after it goes through.
        QVERIFY(!planSas4ExpiryReminders(notifier, host, {}, u"en"_s));
        QVERIFY(planSas4ExpiryReminders(notifier, host,
            {due(u"renewed"_s, now.addDays(2)), due(u"disabled"_s, now.addDays(2)), due(u"kept"_s, now.addDays(2))},
            u"en"_s));
        QCOMPARE(notifier.pendingKeys(notifyblocks::sas4Expiry).size(), 3);
        // Only "kept" still qualifies: "renewed" has moved to 40 days, past the limit of 14, and
        // "disabled" is switched off.
        const QList<Sas4Subscriber> next{due(u"renewed"_s, now.addDays(40)), due(u"disabled"_s, now.addDays(2), false),
            due(u"kept"_s, now.addDays(2))};
        // A refused run changes nothing, so the two stale reminders are still there.
        QVERIFY(!planSas4ExpiryReminders(notifier, host, next, u"en"_s));
        QCOMPARE(notifier.pendingKeys(notifyblocks::sas4Expiry).size(), 3);
        // The last argument forces the run past the 90 s wait.
        QVERIFY(planSas4ExpiryReminders(notifier, host, next, u"en"_s, true));
        QCOMPARE(notifier.pendingKeys(notifyblocks::sas4Expiry), (QSet<QString>{u"kept"_s}));
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), (QSet<QString>{u"el_user"_s}));
        QCOMPARE(notifier.pendingKeys(notifyblocks::ownSubscriberExpiry), (QSet<QString>{u"own"_s}));
    }

    // The old reminders of the list's usernames leave the EarthLink block once; EarthLink's own stay.
    void oldBandIsWithdrawnOnce()
    {
        ScaledClock clock(1000);
        LocalNotifier notifier(nullptr);
        MemoryElHost host;
        const QDateTime now = clock.now();
        // An old reminder of a listed username, an old one of a name not in the list, and
        // EarthLink's own for the same "ali" without the prefix.
        for (const QString& key : {u"s4:ali"_s, u"s4:stranger"_s, u"ali"_s})
            QVERIFY(notifier.scheduleAt(notifyblocks::earthlinkExpiry, key, u"t"_s, u"b"_s, now.addDays(1), {}));
        // At 30 days ali gets no reminder himself, but his old one is withdrawn all the same:
        // being in the list is what counts.
        QVERIFY(planSas4ExpiryReminders(notifier, host, {due(u"ali"_s, now.addDays(30))}, u"en"_s));
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), (QSet<QString>{u"s4:stranger"_s, u"ali"_s}));
        // This stored mark is what keeps the withdrawal from running again.
        QCOMPARE(host.storedText(s4keys::alarmBand), u"true"_s);
        // The same old key is put back to show that even a forced run now leaves it: forcing skips
        // the wait, not the mark.
        QVERIFY(notifier.scheduleAt(notifyblocks::earthlinkExpiry, u"s4:ali"_s, u"t"_s, u"b"_s, now.addDays(1), {}));
        QVERIFY(planSas4ExpiryReminders(notifier, host, {due(u"ali"_s, now.addDays(30))}, u"en"_s, true));
        QVERIFY(notifier.pendingKeys(notifyblocks::earthlinkExpiry).contains(u"s4:ali"_s));
    }
};

QTEST_MAIN(TestS4Reminders)
#include "tst_s4_reminders.moc"
