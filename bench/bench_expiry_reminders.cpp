// The own system's expiry reminders of a large reseller: the sample backend on 127.0.0.1 with
// 20,000 subscribers on the first router (--subscribers N: that many there), every view the
// program prefetches loaded by the controller, then the reminders planned from the held views into
// the notification schedule over the store, as the controller hands them over. Prints one line,
// name=value:
//   held, merged, scheduled  the rows of the held views, the subscribers they merge to, the
//                            reminders on the schedule after the first run;
//   first_ms                 the first, forced run from start to end;
//   first_stall_ms           the longest stall of the event loop meanwhile, and first_busy_ms the
//                            UI thread's own work in it (the rest is the machine's load);
//   again_ms, again_stall_ms a run one second later, within the 90 s throttle: only the stale check;
//   withdrawn_ms             the whole block withdrawn (sign-out);
//   load1                    the machine's load average over the last minute, beside the figures.

#include "app/data/expiry_reminder_plan.h"
#include "app/data/local_notifier.h"
#include "app/data/own_expiry_reminders.h"
#include "app/subscribers/subscribers_notifier.h"
#include "bench/program_driver.h"
#include "tests/support/sample_controller_fixture.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Runs `task` to its end with the heartbeat on; the wall time in ms.
double timedMs(bench::Heartbeat& heartbeat, QCoro::Task<> task)
{
    QElapsedTimer wall;
    wall.start();
    heartbeat.start();
    test::await(std::move(task), 600'000);
    heartbeat.stop();
    return double(wall.nsecsElapsed()) / 1e6;
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({u"subscribers"_s, u"Subscribers on the first router (default 20000)."_s, u"N"_s, u"20000"_s});
    parser.process(app);
    const int wanted = std::max(1, parser.value(u"subscribers"_s).toInt());

    // The sample world spreads its subscribers over three routers, 55 % of them on the first.
    sample::SampleBackend::Options options;
    options.subscribers = int(wanted / 0.55);
    test::SampleControllerFixture f(u"manager"_s, options);
    auto* subscribers = f.controller->registry().part<SubscribersNotifier>();
    // On a loaded machine a view of thousands can miss its deadline: the prefetch goes again.
    for (qsizetype held = -1; held != orvex::subscribersOf(f.controller->registry()).state().views.size();) {
        held = orvex::subscribersOf(f.controller->registry()).state().views.size();
        test::await(subscribers->prefetchSubscriberViews(), 600'000);
    }

    QList<Subscriber> held;
    int views = 0;
    for (const SubscriberView& view : orvex::subscribersOf(f.controller->registry()).state().views) {
        held += view.users;
        ++views;
    }
    const qsizetype merged = mergeHeldSubscribers(held).size();

    LocalNotifier notifier(f.store->prefs());
    OwnExpiryReminders reminders([&notifier] { return &notifier; });

    bench::Heartbeat first;
    const double firstMs = timedMs(first, reminders.schedule(held, u"en"_s, true));
    const qsizetype scheduled = notifier.pendingKeys(notifyblocks::ownSubscriberExpiry).size();

    test::await(delay(std::chrono::seconds(1), &app));
    bench::Heartbeat again;
    const double againMs = timedMs(again, reminders.schedule(held, u"en"_s, false));

    QElapsedTimer withdraw;
    withdraw.start();
    reminders.cancelAll();
    const double withdrawnMs = double(withdraw.nsecsElapsed()) / 1e6;

    std::printf("views=%d held=%lld merged=%lld scheduled=%lld first_ms=%.0f first_stall_ms=%.1f first_busy_ms=%.1f "
                "again_ms=%.1f again_stall_ms=%.1f withdrawn_ms=%.1f load1=%.2f\n",
        views, qlonglong(held.size()), qlonglong(merged), qlonglong(scheduled), firstMs, first.worstMs(),
        first.worstBusyMs(), againMs, again.worstMs(), withdrawnMs, loadAverage());
    return scheduled > 0 ? 0 : 1;
}
