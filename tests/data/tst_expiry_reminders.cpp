/*
 * Follows a subscription's expiry from its text to a filed reminder. The first two tests check the
 * pure steps: reading one text, then merging the held subscribers and picking those inside the
 * window after a fixed kNow. The others run OwnExpiryReminders into a LocalNotifier and read back
 * its pending keys and entries. Their clock starts at kNow, so that expiries stamped from it lie
 * ahead of the notifier's present. A run is a coroutine and has to be waited for before its result
 * is read.
 */
#include "app/data/expiry_reminder_plan.h"
#include "app/data/local_notifier.h"
#include "app/data/own_expiry_reminders.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kOwn = notifyblocks::ownSubscriberExpiry;
const QDateTime kNow(QDate(2026, 12, 1), QTime(12, 0));

// Leaving out the time gives midnight, which is also what a text with a date alone is expected to
// mean.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

Subscriber sub(const QString& username, const QString& expiry, bool disabled = false, const QString& name = {})
{
    Subscriber s;
    s.username = username;
    s.subscriberName = name;
    s.expirationDate = expiry;
    s.isManuallyDisabled = disabled;
    return s;
}

// Writes a form that the expiry reader accepts, to the whole second, so a time built from kNow
// comes back unchanged.
QString stamp(const QDateTime& t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Joins each reminder into one text such as "a|Ali|2026-12-02 12:00:00", so that a comparison
// covers names, times and order at once.
QStringList planned(const QList<ExpiryReminder>& reminders)
{
    QStringList out;
    for (const ExpiryReminder& r : reminders)
        out << r.username + u'|' + r.displayName + u'|' + stamp(r.expiry);
    return out;
}

} // namespace

// Test columns need the list type declared to the meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(QList<Subscriber>)

// The own system's expiry reminders: the strict expiry reader, the merge of the held views, the
// 14-day window and the runs over the notification schedule.
class TestExpiryReminders : public QObject
{
    Q_OBJECT

private slots:
    void readsOnlyWhollyValidExpiries_data()
    {
        QTest::addColumn<QString>("text");
        // An invalid QDateTime in this column means that the text must be refused.
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("date and time") << u"2025-03-05 14:07:09"_s << at(2025, 3, 5, 14, 7, 9);
        QTest::newRow("date only") << u"2024-05-01"_s << at(2024, 5, 1);
        // 3/5 is 5 March, not 3 May.
        QTest::newRow("M/d/yyyy is month first") << u"3/5/2025 08:00:00"_s << at(2025, 3, 5, 8);
        QTest::newRow("MM/dd/yyyy") << u"12/31/2025 23:59:59"_s << at(2025, 12, 31, 23, 59, 59);
        QTest::newRow("spaces around") << u"  2024-05-01 \t"_s << at(2024, 5, 1);
        QTest::newRow("leap day") << u"2024-02-29"_s << at(2024, 2, 29);
        // From here to "minute 60" the shape is right but the day or time does not exist; it must
        // be refused, not rolled over into the next month or hour.
        QTest::newRow("no such day") << u"2024-02-30"_s << QDateTime();
        QTest::newRow("no leap day") << u"2025-02-29 10:00:00"_s << QDateTime();
        QTest::newRow("month 13") << u"2024-13-01 10:00:00"_s << QDateTime();
        QTest::newRow("hour 24") << u"2024-05-01 24:00:00"_s << QDateTime();
        QTest::newRow("minute 60") << u"2024-05-01 10:60:00"_s << QDateTime();
        // The year-first form wants two digits for the month, although the month-first form takes
        // a single one.
        QTest::newRow("short month") << u"2024-5-01"_s << QDateTime();
        QTest::newRow("T joined") << u"2024-05-01T13:05:00"_s << QDateTime();
        QTest::newRow("no seconds") << u"2024-05-01 13:05"_s << QDateTime();
        QTest::newRow("trailing text") << u"2024-05-01 13:05:00x"_s << QDateTime();
        // A date alone is accepted in the year-first form, but the month-first form needs its
        // time.
        QTest::newRow("US form without a time") << u"3/5/2025"_s << QDateTime();
        QTest::newRow("US form, three-digit day") << u"3/005/2025 08:00:00"_s << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("dash") << u"-"_s << QDateTime();
        QTest::newRow("always on") << u"up-"_s << QDateTime();
    }
    void readsOnlyWhollyValidExpiries()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = parseReminderExpiry(text);
        // A refusal becomes the invalid date of the table, so one comparison serves both outcomes.
        QCOMPARE(got.value_or(QDateTime()), expected);
    }

    void plansTheMergedViewsWithinFourteenDays_data()
    {
        QTest::addColumn<QList<Subscriber>>("held");
        QTest::addColumn<QStringList>("expected");
        const QString inADay = stamp(kNow.addDays(1));
        const QString inTwoDays = stamp(kNow.addDays(2));
        // Fourteen days are 14 * 86,400 = 1,209,600 seconds. That last second is still inside and
        // the next one is out; at the near end, an expiry at this very moment is out and one
        // second later is in.
        QTest::newRow("window edges") << QList<Subscriber>{sub(u"edge"_s, stamp(kNow.addSecs(1'209'600))),
            sub(u"after"_s, stamp(kNow.addSecs(1'209'601))), sub(u"now"_s, stamp(kNow)),
            sub(u"past"_s, stamp(kNow.addDays(-1))), sub(u"first second"_s, stamp(kNow.addSecs(1)))}
                                      << QStringList{u"edge|edge|"_s + stamp(kNow.addSecs(1'209'600)),
                                             u"first second|first second|"_s + stamp(kNow.addSecs(1))};
        // One view that says "disabled by hand" is enough to drop the subscriber, whichever view
        // comes first and even when the other has a later expiry.
        QTest::newRow("disabled by hand in a later view")
            << QList<Subscriber>{sub(u"a"_s, inADay), sub(u"a"_s, inTwoDays, true)} << QStringList{};
        QTest::newRow("disabled by hand in the first view")
            << QList<Subscriber>{sub(u"a"_s, inADay, true), sub(u"a"_s, inTwoDays)} << QStringList{};
        QTest::newRow("the later expiry wins") << QList<Subscriber>{sub(u"a"_s, inTwoDays), sub(u"a"_s, inADay),
            sub(u"b"_s, inADay)} << QStringList{u"a|a|"_s + inTwoDays, u"b|b|"_s + inADay};
        QTest::newRow("an unreadable expiry never replaces")
            << QList<Subscriber>{sub(u"a"_s, inADay), sub(u"a"_s, u"2024-02-30"_s)} << QStringList{u"a|a|"_s + inADay};
        // The first sighting fixes the place in the list, while the name and expiry come from the
        // record that replaced it: "a" stays ahead of "b" but is now Ali.
        QTest::newRow("a readable one replaces an unreadable one, in its place")
            << QList<Subscriber>{sub(u"a"_s, u"-"_s), sub(u"b"_s, inTwoDays), sub(u"a"_s, inADay, false, u"Ali"_s)}
            << QStringList{u"a|Ali|"_s + inADay, u"b|b|"_s + inTwoDays};
        // The user name is the reminder's key, so a display name cannot stand in for it.
        QTest::newRow("no user name, no reminder")
            << QList<Subscriber>{sub(QString(), inADay, false, u"Nameless"_s)} << QStringList{};
        QTest::newRow("the name when there is one")
            << QList<Subscriber>{sub(u"u1"_s, inADay, false, u"علي حسن"_s)} << QStringList{u"u1|علي حسن|"_s + inADay};
    }
    void plansTheMergedViewsWithinFourteenDays()
    {
        QFETCH(QList<Subscriber>, held);
        QFETCH(QStringList, expected);
        QCOMPARE(planned(expiryRemindersWithin(mergeHeldSubscribers(held), kNow)), expected);
    }

    void filesRemindersAndWithdrawsStaleOnes()
    {
        test::ScaledClock clock(1.0, kNow);
        const auto notifier = std::make_shared<LocalNotifier>(nullptr);
        OwnExpiryReminders reminders([notifier] { return notifier.get(); });
        // Filed by hand in the same block for someone who is not held below, so the run has to
        // withdraw it.
        notifier->scheduleAt(kOwn, u"gone"_s, u"t"_s, u"b"_s, kNow.addDays(3), u"subscriber_expiry:gone"_s);
        // The same kind of leftover in another block, which the run must not touch.
        notifier->scheduleAt(notifyblocks::earthlinkExpiry, u"7"_s, u"t"_s, u"b"_s, kNow.addDays(3), u"el_expiry:7"_s);
        // "Aa" and "BB" hash to the same id: each is still reminded.
        QList<Subscriber> held{
            sub(u"Aa"_s, stamp(kNow.addDays(1)), false, u"علي"_s), sub(u"BB"_s, stamp(kNow.addDays(2)))};
        for (int i = 0; i < 20; ++i)
            held.append(sub(u"user%1"_s.arg(i), stamp(kNow.addDays(1).addSecs(i))));
        QCoro::waitFor(reminders.schedule(held, u"ar"_s, false));

        // Twenty numbered users plus Aa and BB.
        QCOMPARE(notifier->pendingKeys(kOwn).size(), 22);
        QVERIFY(!notifier->pendingKeys(kOwn).contains(u"gone"_s));
        QCOMPARE(notifier->pendingKeys(notifyblocks::earthlinkExpiry), QSet<QString>{u"7"_s});
        const NotificationEntry aa = *notifier->entry(kOwn, u"Aa"_s);
        QCOMPARE(aa.title, u"انتهى الاشتراك"_s);
        QCOMPARE(aa.body, u"انتهى اشتراك المشترك علي"_s);
        QCOMPARE(aa.payload, u"subscriber_expiry:Aa"_s);
        // The reminder is due at the moment of expiry itself, and the schedule keeps it in UTC.
        QCOMPARE(aa.at, kNow.addDays(1).toUTC());
        // BB has no display name, so the text uses the user name.
        QCOMPARE(notifier->entry(kOwn, u"BB"_s)->body, u"انتهى اشتراك المشترك BB"_s);
    }

    void aRunWithinNinetySecondsOnlyWithdraws()
    {
        test::ScaledClock clock(1.0, kNow);
        const auto notifier = std::make_shared<LocalNotifier>(nullptr);
        OwnExpiryReminders reminders([notifier] { return notifier.get(); });
        const QString inADay = stamp(kNow.addDays(1));
        QCoro::waitFor(reminders.schedule({sub(u"a"_s, inADay), sub(u"b"_s, inADay)}, u"en"_s, false));
        QCOMPARE(notifier->pendingKeys(kOwn), (QSet<QString>{u"a"_s, u"b"_s}));

        clock.advance(60s);
        QCoro::waitFor(reminders.schedule({sub(u"b"_s, inADay), sub(u"c"_s, inADay)}, u"en"_s, false));
        // Sixty seconds after the first run, "a" is no longer held and goes, but the new "c" is
        // not filed.
        QCOMPARE(notifier->pendingKeys(kOwn), QSet<QString>{u"b"_s});
        // The last argument set to true files at once in spite of the ninety seconds, and the
        // count starts anew from this run.
        QCoro::waitFor(reminders.schedule({sub(u"b"_s, inADay), sub(u"c"_s, inADay)}, u"en"_s, true));
        QCOMPARE(notifier->pendingKeys(kOwn), (QSet<QString>{u"b"_s, u"c"_s}));
        QCOMPARE(notifier->entry(kOwn, u"c"_s)->body, u"The subscription of c has expired"_s);

        // 89 seconds after the forced run it is still too early: "b" and "c" go and "d" has to
        // wait.
        clock.advance(89s);
        QCoro::waitFor(reminders.schedule({sub(u"d"_s, inADay)}, u"en"_s, false));
        QCOMPARE(notifier->pendingKeys(kOwn), QSet<QString>{});
        // Now 91 seconds have passed since the forced run but just 2 since the last one. That "d"
        // is filed shows that a run which merely withdraws does not restart the count.
        clock.advance(2s);
        QCoro::waitFor(reminders.schedule({sub(u"d"_s, inADay)}, u"en"_s, false));
        QCOMPARE(notifier->pendingKeys(kOwn), QSet<QString>{u"d"_s});

        // Nothing held: every reminder goes.
        QCoro::waitFor(reminders.schedule({}, u"en"_s, false));
        QVERIFY(notifier->pendingKeys(kOwn).isEmpty());
    }

    void withdrawalEndsARunStillPlanning()
    {
        test::ScaledClock clock(1.0, kNow);
        const auto notifier = std::make_shared<LocalNotifier>(nullptr);
        OwnExpiryReminders reminders([notifier] { return notifier.get(); });
        QList<Subscriber> held;
        for (int i = 0; i < 40; ++i)
            held.append(sub(u"user%1"_s.arg(i), stamp(kNow.addDays(1))));
        // The task is kept rather than awaited, so that the withdrawal comes in between; the run
        // must then file nothing more when it is driven to its end.
        auto run = reminders.schedule(held, u"en"_s, false);
        reminders.cancelAll(); // the sign-out
        QCoro::waitFor(std::move(run));
        QVERIFY(notifier->pendingKeys(kOwn).isEmpty());

        // The ended run does not hold this one back, although it follows within ninety seconds and
        // is not forced.
        QCoro::waitFor(reminders.schedule(held, u"en"_s, false));
        QCOMPARE(notifier->pendingKeys(kOwn).size(), 40);
        reminders.cancelFor(u"user3"_s);
        QCOMPARE(notifier->pendingKeys(kOwn).size(), 39);
        QVERIFY(!notifier->pendingKeys(kOwn).contains(u"user3"_s));
    }
};

QTEST_GUILESS_MAIN(TestExpiryReminders)
#include "tst_expiry_reminders.moc"
