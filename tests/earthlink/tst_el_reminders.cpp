// The EarthLink expiry reminders: who gets one, their texts, and how a run brings the block of
// pending reminders in line with the list (throttle, force, other blocks untouched).

#include "app/data/local_notifier.h"
#include "app/earthlink/el_expiry_reminders.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The defaults describe a subscriber who may get a reminder, active, not blocked and named, so
// each entry in a test changes only what it is there to show.
ElSubscriber subscriber(const QString& id, std::optional<QDateTime> expires, bool active = true, bool blocked = false,
    const QString& name = u"Ali"_s)
{
    ElSubscriber s;
    s.userId = id;
    s.displayName = name;
    s.expiresAt = expires;
    s.active = active;
    s.blocked = blocked;
    return s;
}

} // namespace

class TestElReminders : public QObject
{
    Q_OBJECT

private slots:
    void whoGetsOne()
    {
        // The time is fixed and passed to the function, so the limits can be tested to the second.
        const QDateTime now(QDate(2026, 12, 19), QTime(12, 0));
        // The window leaves out its start and includes its end: an expiry exactly now gets no
        // reminder, one in 14 days does, and one a second later does not. Inactive or blocked
        // subscribers, and those without an id or a date, are left out as well.
        const QList<ElSubscriber> list{subscriber(u"now"_s, now), subscriber(u"past"_s, now.addSecs(-1)),
            subscriber(u"edge"_s, now.addDays(14)), subscriber(u"beyond"_s, now.addDays(14).addSecs(1)),
            subscriber(u"off"_s, now.addDays(1), false), subscriber(u"blocked"_s, now.addDays(1), true, true),
            subscriber(QString(), now.addDays(1)), subscriber(u"none"_s, std::nullopt),
            subscriber(u"unnamed"_s, now.addDays(2), true, false, QString())};
        const QList<ElReminder> due = elExpiryRemindersDue(list, u"en"_s, now);
        QStringList ids;
        for (const ElReminder& r : due)
            ids << r.userId;
        // The order of the list is kept and not sorted by date: "edge" expires in 14 days and
        // still stands before "unnamed", who expires in 2.
        QCOMPARE(ids, (QStringList{u"edge"_s, u"unnamed"_s}));
        QCOMPARE(due[0].title, u"Subscription expired"_s);
        QCOMPARE(due[0].body, u"Subscription of Ali has expired"_s);
        // With an empty display name the text uses the user id.
        QCOMPARE(due[1].body, u"Subscription of unnamed has expired"_s);
        // The reminder is set for the moment of expiry itself, which is why its text says "has
        // expired".
        QCOMPARE(due[0].at, now.addDays(14));
        for (const char* lang : {"ku", "en"})
            QCOMPARE(elExpiryRemindersDue(list, QString::fromLatin1(lang), now)[0].title, u"Subscription expired"_s);
        const QList<ElReminder> ar = elExpiryRemindersDue(list, u"ar"_s, now);
        QCOMPARE(ar[0].title, u"انتهاء اشتراك"_s);
        QCOMPARE(ar[0].body, u"انتهى اشتراك Ali"_s);
    }

    void aRunBringsTheBlockInLine()
    {
        ScaledClock clock(1000);
        LocalNotifier notifier(nullptr);
        const QDateTime now = clock.now();
        // Another kind of reminder, and a stale EarthLink one.
        QVERIFY(notifier.scheduleAt(notifyblocks::ownSubscriberExpiry, u"own"_s, u"t"_s, u"b"_s, now.addDays(1), {}));
        // "gone" is not in the list of the next run, so that run has to remove it.
        QVERIFY(notifier.scheduleAt(notifyblocks::earthlinkExpiry, u"gone"_s, u"t"_s, u"b"_s, now.addDays(1), {}));
        ElExpiryReminders reminders;
        // An empty list changes nothing, not even the throttle.
        QVERIFY(!reminders.plan(notifier, {}, u"en"_s));
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), QSet<QString>{u"gone"_s});

        QVERIFY(reminders.plan(notifier, {subscriber(u"a1"_s, now.addDays(3))}, u"en"_s));
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), QSet<QString>{u"a1"_s});
        QCOMPARE(notifier.pendingKeys(notifyblocks::ownSubscriberExpiry), QSet<QString>{u"own"_s});
        // The payload is the prefix "el_expiry:" followed by the user id.
        QCOMPARE(notifier.entry(notifyblocks::earthlinkExpiry, u"a1"_s)->payload, u"el_expiry:a1"_s);
        // Within 90 s nothing runs unless forced (the switch turned on).
        const QList<ElSubscriber> other{subscriber(u"b2"_s, now.addDays(3))};
        QVERIFY(!reminders.plan(notifier, other, u"en"_s));
        // The run replaces the block and does not add to it: a1 is not in this list, so only b2 is
        // left pending.
        QVERIFY(reminders.plan(notifier, other, u"en"_s, true));
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), QSet<QString>{u"b2"_s});
        // One second past the limit, so the next run goes through without being forced.
        clock.advance(91s);
        // The list has an entry but nobody is due, and this clears the block. An empty list, as
        // tried at the start, leaves the block alone.
        QVERIFY(reminders.plan(notifier, {subscriber(u"b2"_s, now.addDays(3), false)}, u"en"_s));
        QVERIFY(notifier.pendingKeys(notifyblocks::earthlinkExpiry).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestElReminders)
#include "tst_el_reminders.moc"
