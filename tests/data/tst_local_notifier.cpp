/*
 * Exercises LocalNotifier as a schedule: entries are filed under a block and a key, shown through
 * the callback given to start once they are due, and then dropped. Most tests pass a null store
 * and stay in memory; those about keeping entries open a PrefsStore in a temporary directory and
 * build further notifiers on it to stand for later runs. ScaledClock supplies the time, either
 * sped up so that real timers fire soon or moved ahead by hand before start.
 */
#include "app/data/local_notifier.h"
#include "app/store/prefs_store.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kOwn = notifyblocks::ownSubscriberExpiry;

// Joins title, body and payload; the numeric ids are not part of it.
QStringList idsOf(const QList<ShownNotification>& shown)
{
    QStringList out;
    for (const ShownNotification& n : shown)
        out << n.title + u'|' + n.body + u'|' + n.payload;
    return out;
}

} // namespace

// The program's own schedule of local notifications: ids, filing by block and key, withdrawal,
// what is kept across runs and what is shown when.
class TestLocalNotifier : public QObject
{
    Q_OBJECT

private slots:
    void idsHashCodePointsIntoTheBlock_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        // With nothing to hash the offset is 0, so the id is the block's base, 1,000,000.
        QTest::newRow("empty key is the base") << kOwn << QString() << kOwn;
        // 120 * 31 + 128,512 = 132,232, and its remainder by the block size of 100,000 is 32,232.
        // Hashing the two UTF-16 halves one by one would give another id.
        QTest::newRow("a surrogate pair is one code point") << kOwn << u"x\U0001F600"_s << 1'032'232;
        // The running hash is cut to 31 bits at each step and ends at 2,108,450,600, which leaves
        // 50,600 as the offset.
        QTest::newRow("wraps at 31 bits") << kOwn << u"ahmed.karim_2024"_s << 1'050'600;
        // 1593 * 961 + 1604 * 31 + 1610 = 1,582,207; the offset 82,207 is added to this block's
        // base of 3,100,000.
        QTest::newRow("Arabic") << notifyblocks::sas4Expiry << u"علي"_s << 3'182'207;
        // 65 * 31 + 97 and 66 * 31 + 66 are both 2112, so ids cannot tell these two keys apart.
        QTest::newRow("colliding key") << kOwn << u"Aa"_s << 1'002'112;
        QTest::newRow("its twin") << kOwn << u"BB"_s << 1'002'112;
    }
    void idsHashCodePointsIntoTheBlock()
    {
        QFETCH(int, base);
        QFETCH(QString, key);
        QFETCH(int, id);
        QCOMPARE(LocalNotifier::notificationIdFor(base, key), id);
    }

    void filesByBlockAndKey()
    {
        test::ScaledClock clock(1.0);
        LocalNotifier notifier(nullptr);
        const QDateTime now = clock.now();
        QVERIFY(!notifier.scheduleAt(kOwn, u"past"_s, u"t"_s, u"b"_s, now.addSecs(-5), u"p"_s));
        // A time that is not ahead of the clock is refused, the present moment included.
        QVERIFY(!notifier.scheduleAt(kOwn, u"now"_s, u"t"_s, u"b"_s, now.addSecs(-0), u"p"_s));
        QVERIFY(notifier.scheduleAt(kOwn, u"Aa"_s, u"t"_s, u"first"_s, now.addSecs(60), u"p:Aa"_s));
        // Filing the same block and key again replaces the entry, both its text and its time.
        QVERIFY(notifier.scheduleAt(kOwn, u"Aa"_s, u"t"_s, u"moved"_s, now.addSecs(120), u"p:Aa"_s));
        // Same hashed id, another subscriber: both stay filed, and each goes by its own key.
        QVERIFY(notifier.scheduleAt(kOwn, u"BB"_s, u"t"_s, u"twin"_s, now.addSecs(60), u"p:BB"_s));
        QCOMPARE(notifier.pendingKeys(kOwn), (QSet<QString>{u"Aa"_s, u"BB"_s}));
        QCOMPARE(notifier.entry(kOwn, u"Aa"_s)->body, u"moved"_s);
        QCOMPARE(notifier.entry(kOwn, u"Aa"_s)->at, now.addSecs(120).toUTC());
        notifier.cancel(kOwn, u"Aa"_s);
        QCOMPARE(notifier.pendingKeys(kOwn), QSet<QString>{u"BB"_s});
        // The key exists, but in another block, so nothing is withdrawn.
        notifier.cancel(notifyblocks::earthlinkExpiry, u"BB"_s);
        QCOMPARE(notifier.pendingRequests().size(), 1);
    }

    void cancelRangeKeepsToItsBlock_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("own") << kOwn << QList<int>{notifyblocks::earthlinkExpiry, notifyblocks::sas4Expiry};
        QTest::newRow("EarthLink") << notifyblocks::earthlinkExpiry << QList<int>{kOwn, notifyblocks::sas4Expiry};
        QTest::newRow("SAS4") << notifyblocks::sas4Expiry << QList<int>{kOwn, notifyblocks::earthlinkExpiry};
        // One block size below the first base: the range ends at 999,999, just short of the first
        // id in use.
        QTest::newRow("none below the first block")
            << 900'000 << QList<int>{kOwn, notifyblocks::earthlinkExpiry, notifyblocks::sas4Expiry};
    }
    void cancelRangeKeepsToItsBlock()
    {
        QFETCH(int, base);
        QFETCH(QList<int>, left);
        test::ScaledClock clock(1.0);
        LocalNotifier notifier(nullptr);
        // A day ahead, so that no entry falls due while the ranges are being checked.
        const QDateTime later = clock.now().addDays(1);
        // Keys hashed to the first and to the last id of each block.
        for (const int block : {kOwn, notifyblocks::earthlinkExpiry, notifyblocks::sas4Expiry})
            for (const QString& key : {QString(), u"zzzzzzz"_s, u"x\U0001F600"_s})
                notifier.scheduleAt(block, key, u"t"_s, u"b"_s, later, u"p"_s);
        notifier.cancelRange(base);
        QSet<int> blocks;
        for (const PendingRequest& r : notifier.pendingRequests()) {
            blocks.insert(r.block);
            // An id has to stay inside its own block, or withdrawing a range would reach into its
            // neighbour.
            QVERIFY(r.id >= r.block && r.id < r.block + notifyblocks::size);
        }
        QCOMPARE(blocks, QSet<int>(left.begin(), left.end()));
        // Three keys in each of three blocks make nine entries; withdrawing one block leaves 2 * 3
        // = 6, and the empty range leaves all nine.
        QCOMPARE(notifier.pendingRequests().size(), left.size() * 3);
    }

    void showsEachEntryWhenDue()
    {
        // A hundred times faster: the entries set 20 and 60 seconds ahead fall due after about 0.2
        // and 0.6 real seconds.
        test::ScaledClock clock(100.0);
        LocalNotifier notifier(nullptr);
        QList<ShownNotification> shown;
        notifier.start([&](const ShownNotification& n) { shown.append(n); });
        const QDateTime now = clock.now();
        // The later entry is filed first, so the wait already set for it has to be shortened when
        // the sooner one arrives.
        notifier.scheduleAt(kOwn, u"late"_s, u"t"_s, u"late"_s, now.addSecs(60), u"subscriber_expiry:late"_s);
        notifier.scheduleAt(kOwn, u"soon"_s, u"t"_s, u"soon"_s, now.addSecs(20), u"subscriber_expiry:soon"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 5000);
        QCOMPARE(shown[0].body, u"soon"_s);
        QCOMPARE(shown[0].id, LocalNotifier::notificationIdFor(kOwn, u"soon"_s));
        // An entry may show late but not before its time.
        QVERIFY(clock.now() >= now.addSecs(20));
        QCOMPARE(notifier.pendingKeys(kOwn), QSet<QString>{u"late"_s});
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 5000);
        QCOMPARE(shown[1].payload, u"subscriber_expiry:late"_s);
        QVERIFY(notifier.pendingRequests().isEmpty());
    }

    void entriesDueWhileClosedShowOnceAtTheNextStart_data()
    {
        QTest::addColumn<int>("missed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("one") << 1 << QStringList{u"t|b0|subscriber_expiry:u0"_s};
        QTest::newRow("three, each") << 3
                                     << QStringList{u"t|b0|subscriber_expiry:u0"_s, u"t|b1|subscriber_expiry:u1"_s,
                                            u"t|b2|subscriber_expiry:u2"_s};
        // Up to three missed entries are shown one by one and a fourth turns them into one
        // summary. All four are of one kind, so the payload keeps that kind's prefix with no name
        // after it.
        QTest::newRow("four, one summary")
            << 4 << QStringList{u"Subscriptions expired|4 subscriptions have expired|subscriber_expiry:"_s};
    }
    void entriesDueWhileClosedShowOnceAtTheNextStart()
    {
        QFETCH(int, missed);
        QFETCH(QStringList, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.sqlite"_s);
        test::ScaledClock clock(1.0);
        {
            // The store and the notifier live in this inner scope; leaving it plays the part of
            // closing the program.
            const auto prefs = PrefsStore::open(path);
            QVERIFY(prefs);
            LocalNotifier notifier(prefs);
            for (int i = 0; i < missed; ++i)
                notifier.scheduleAt(kOwn, u"u%1"_s.arg(i), u"t"_s, u"b%1"_s.arg(i), clock.now().addSecs(60 + i),
                    u"subscriber_expiry:u%1"_s.arg(i));
            notifier.scheduleAt(kOwn, u"future"_s, u"t"_s, u"f"_s, clock.now().addDays(2), u"subscriber_expiry:f"_s);
        }
        // An hour passes every missed entry, due after 60 to 63 seconds, and stays well short of
        // the one set two days ahead.
        clock.advance(1h);
        QList<ShownNotification> got;
        {
            const auto prefs = PrefsStore::open(path);
            LocalNotifier notifier(prefs);
            // Loading alone drops nothing: overdue entries are still pending until start shows
            // them.
            QCOMPARE(notifier.pendingRequests().size(), missed + 1);
            notifier.start([&](const ShownNotification& n) { got.append(n); });
            // Checked with no turn of the event loop in between, so start has to show the missed
            // entries before it returns.
            QCOMPARE(idsOf(got), shown);
            QCOMPARE(notifier.pendingKeys(kOwn), QSet<QString>{u"future"_s});
        }
        // Shown once: the next start finds only what is still to come.
        const auto prefs = PrefsStore::open(path);
        LocalNotifier notifier(prefs);
        got.clear();
        notifier.start([&](const ShownNotification& n) { got.append(n); });
        QVERIFY(got.isEmpty());
        QCOMPARE(notifier.pendingKeys(kOwn), QSet<QString>{u"future"_s});
    }

    // A run that files entries a few at a time, giving the event loop turns between, writes the
    // store once when its hold goes, not at every turn; what it filed is then kept.
    void aHeldRunWritesTheStoreOnceAfterIt()
    {
        QTemporaryDir dir;
        const auto prefs = PrefsStore::open(dir.filePath(u"prefs.sqlite"_s));
        QVERIFY(prefs);
        test::ScaledClock clock(1.0);
        LocalNotifier notifier(prefs);
        const QString key(storekeys::localNotifications);
        {
            // Must be gone before the store is read for the result, hence the inner scope.
            const LocalNotifier::Hold hold(&notifier);
            for (int i = 0; i < 3; ++i) {
                QVERIFY(notifier.scheduleAt(
                    kOwn, u"u%1"_s.arg(i), u"t"_s, u"b"_s, clock.now().addDays(1), u"subscriber_expiry:u%1"_s.arg(i)));
                // Gives a postponed write its chance to run; the check after the loop proves that
                // the hold kept it back.
                QCoreApplication::processEvents();
            }
            QVERIFY(!prefs->value(key));
        }
        // Waits instead of checking at once, since the write may come in a later turn of the event
        // loop.
        QTRY_VERIFY(prefs->value(key));
        // A second notifier on the same store reads the entries back, so this checks what was
        // written and not what is in memory.
        QCOMPARE(LocalNotifier(prefs).pendingKeys(kOwn), (QSet<QString>{u"u0"_s, u"u1"_s, u"u2"_s}));
    }

    void summaryOfMixedKindsLeadsNowhere()
    {
        test::ScaledClock clock(1.0);
        LocalNotifier notifier(nullptr);
        // Three of one kind and one of another make four, the number from which a summary is
        // shown.
        for (int i = 0; i < 3; ++i)
            notifier.scheduleAt(
                kOwn, u"u%1"_s.arg(i), u"t"_s, u"b"_s, clock.now().addSecs(5), u"subscriber_expiry:u"_s);
        notifier.scheduleAt(
            notifyblocks::earthlinkExpiry, u"7"_s, u"t"_s, u"b"_s, clock.now().addSecs(5), u"el_expiry:7"_s);
        clock.advance(10s);
        QList<ShownNotification> got;
        // Set before start, because the summary's text is made there.
        notifier.setLanguage(u"ar"_s);
        notifier.start([&](const ShownNotification& n) { got.append(n); });
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].title, u"اشتراكات منتهية"_s);
        QVERIFY(got[0].body.contains(u"4"_s));
        // With two kinds in one summary there is no single prefix to lead to, so the payload is
        // empty.
        QVERIFY(got[0].payload.isEmpty());
    }

    void tapsWithAPayloadReachTheListeners()
    {
        LocalNotifier notifier(nullptr);
        QSignalSpy taps(&notifier, &LocalNotifier::tapped);
        // A tap without a payload is swallowed, so the spy counts just the second one.
        notifier.deliverTap(QString());
        notifier.deliverTap(u"subscriber_expiry:ali"_s);
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps[0][0].toString(), u"subscriber_expiry:ali"_s);
        // A tap delivered to a running program is not also kept as the payload it was launched
        // with.
        QVERIFY(notifier.takeLaunchPayload().isEmpty());
    }
};

// No widgets are involved, so a core application is enough; it still supplies the event loop that
// the timers need.
QTEST_GUILESS_MAIN(TestLocalNotifier)
#include "tst_local_notifier.moc"
