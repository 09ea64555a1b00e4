#include "app/base/clock.h"
#include "app/base/endable_wait.h"
#include "tests/support/scaled_clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {

// What a detached coroutine saw of its wait; written only while the frame still runs.
struct Outcome
{
    std::optional<bool> waited;
    bool frameGone = false;
};

// Marks the frame's end: the frame was destroyed, not left suspended.
struct FrameEnd
{
    Outcome* outcome;
    ~FrameEnd() { outcome->frameGone = true; }
};

QCoro::Task<> waitFor(std::chrono::milliseconds logical, QObject* context, Outcome* outcome)
{
    FrameEnd end{outcome};
    auto waiting = delay(logical, context);
    outcome->waited = co_await waiting;
}

QCoro::Task<> waitOn(EndableWait* wait, Outcome* outcome)
{
    FrameEnd end{outcome};
    outcome->waited = co_await *wait;
}

} // namespace

// Waits of detached coroutines end, and free their frames, even when their owner or the run ends
// first; a frame never resumed stayed allocated for ever with every frame awaiting it.
class TestWaits : public QObject
{
    Q_OBJECT
private slots:
    void delayRunsItsCourse()
    {
        ScaledClock clock(100.0);
        QObject owner;
        Outcome outcome;
        detachedWait(waitFor(1s, &owner, &outcome));
        QVERIFY(!outcome.waited);
        QVERIFY(QTest::qWaitFor([&] { return outcome.frameGone; }));
        QCOMPARE(outcome.waited, std::optional<bool>(true));
        QCOMPARE(clock.waits(), QList<std::chrono::milliseconds>{1s});
    }

    // The owner's death resumes the coroutine at once, with no event loop turn, and tells it so.
    void delayEndsWithItsContext()
    {
        ScaledClock clock(1.0); // a real minute: it cannot run out first
        auto owner = std::make_unique<QObject>();
        Outcome outcome;
        detachedWait(waitFor(60s, owner.get(), &outcome));
        QVERIFY(!outcome.waited);
        owner.reset();
        QCOMPARE(outcome.waited, std::optional<bool>(false));
        QVERIFY(outcome.frameGone);
    }

    // The end of the run ends the waits whose owners are still there.
    void endAllWaitsEndsEverySuspendedWait()
    {
        ScaledClock clock(1.0);
        QObject owner;
        EndableWait signalled;
        Outcome byTimer;
        Outcome bySignal;
        detachedWait(waitFor(60s, &owner, &byTimer));
        detachedWait(waitOn(&signalled, &bySignal));
        endAllWaits();
        QCOMPARE(byTimer.waited, std::optional<bool>(false));
        QCOMPARE(bySignal.waited, std::optional<bool>(false));
        QVERIFY(byTimer.frameGone && bySignal.frameGone);
    }

    // Ended before anyone awaits it: the coroutine goes on without suspending.
    void waitEndedBeforeItIsAwaited_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::newRow("finished") << true;
        QTest::newRow("ended early") << false;
    }
    void waitEndedBeforeItIsAwaited()
    {
        QFETCH(bool, finished);
        Outcome outcome;
        {
            std::optional<QObject> context(std::in_place);
            EndableWait wait(&*context);
            if (finished)
                wait.finish();
            else
                context.reset();
            detachedWait(waitOn(&wait, &outcome));
        }
        QCOMPARE(outcome.waited, std::optional<bool>(finished));
        QVERIFY(outcome.frameGone);
    }

private:
    static void detachedWait(QCoro::Task<> task) { [[maybe_unused]] auto started = std::move(task); }
};

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
