/*
 * Checks that one process-wide ticker runs only while it holds a step and the app is in the
 * foreground. The ticker and the foreground flag are singletons that outlive a test, so init()
 * starts from the foreground and an empty ticker. A test that leaves a step behind makes the next
 * init() fail.
 */
#include "app/base/app_foreground.h"
#include "app/kit/shared_ticker.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

using namespace orvex;

// Counts the ticks it receives.
class Counter : public QObject
{
public:
    int ticks = 0;
};

class TestSharedTicker : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        AppForeground::instance().setValue(true);
        QCOMPARE(SharedTicker::instance().stepCount(), 0);
    }

    void cleanup() { AppForeground::instance().setValue(true); }

    void startsOnlyInTheForegroundAndResumes()
    {
        test::ScaledClock clock(20);
        auto& ticker = SharedTicker::instance();
        Counter c;
        AppForeground::instance().setValue(false);
        // Added in the background, the step is registered but starts no timer; the change to
        // foreground below does.
        ticker.add(&c, [&c] { ++c.ticks; });
        QVERIFY(!ticker.isRunning());

        AppForeground::instance().setValue(true);
        QVERIFY(ticker.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(c.ticks >= 3, 2000);

        // Backgrounded: the timer goes, the step stays registered and keeps its place.
        AppForeground::instance().setValue(false);
        QVERIFY(!ticker.isRunning());
        QCOMPARE(ticker.stepCount(), 1);
        // Read after the timer has stopped, so a higher count can only come from the resumed
        // timer.
        const int frozen = c.ticks;

        AppForeground::instance().setValue(true);
        QTRY_VERIFY_WITH_TIMEOUT(c.ticks > frozen, 2000);
        ticker.remove(&c);
        QVERIFY(!ticker.isRunning());
    }

    void sameOwnerRegistersOnceAndDestroyedOwnersLeave()
    {
        auto& ticker = SharedTicker::instance();
        Counter c;
        ticker.add(&c, [] {});
        ticker.add(&c, [] {});
        QCOMPARE(ticker.stepCount(), 1);
        ticker.remove(&c);
        QCOMPARE(ticker.stepCount(), 0);
        QVERIFY(!ticker.isRunning());

        // The last argument tells one owner's steps apart: 1 and 2 count as two, and each is
        // removed by its own number.
        ticker.add(
            &c, [] {}, 1);
        ticker.add(
            &c, [] {}, 2);
        QCOMPARE(ticker.stepCount(), 2);
        {
            // Destroyed without remove(); its step captures it by reference and must go with it.
            Counter gone;
            ticker.add(&gone, [&gone] { ++gone.ticks; });
            QCOMPARE(ticker.stepCount(), 3);
        }
        QCOMPARE(ticker.stepCount(), 2);
        ticker.remove(&c, 1);
        ticker.remove(&c, 2);
        QVERIFY(!ticker.isRunning());
    }

    void stepRemovingItselfDoesNotSkipOthers()
    {
        test::ScaledClock clock(20);
        auto& ticker = SharedTicker::instance();
        Counter first, second;
        ticker.add(&first, [&] {
            // Removal happens inside the ticker's own pass, with the second step still to be
            // called.
            ++first.ticks;
            ticker.remove(&first);
        });
        ticker.add(&second, [&] { ++second.ticks; });
        QTRY_VERIFY_WITH_TIMEOUT(second.ticks >= 2, 2000);
        QCOMPARE(first.ticks, 1);
        ticker.remove(&second);
        QVERIFY(!ticker.isRunning());
    }
};

QTEST_MAIN(TestSharedTicker)
#include "tst_shared_ticker.moc"
