// The controller's start from a full start-up state (5,000 debtors, 20,000
// subscribers) until the first state is emitted: what the first frame waits
// for.

#include "app/base/deployment.h"
#include "app/debts/debts_notifier.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "app/subscribers/subscribers_notifier.h"
#include "tests/support/shell_areas.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Builds the start-up state once for the whole benchmark. It is returned as a pointer to const, so
// each iteration starts from the same data.
std::shared_ptr<const StartupState> fullStartupState()
{
    auto s = std::make_shared<StartupState>();
    s->settings = defaultSettings();
    s->settings.routerId = u"7"_s;
    s->settings.routerName = u"Tower"_s;
    DebtsSnapshot debts;
    // The router id and name repeat those in the settings above, so the cached debts belong to the
    // selected router.
    debts.router = DebtsRouter{u"7"_s, u"Tower"_s};
    for (int i = 0; i < 5000; ++i) {
        Debtor d;
        d.username = u"debtor%1"_s.arg(i);
        d.displayName = u"Debtor %1"_s.arg(i);
        // The totals agree with the single unpaid item below: 25000 in full is 25.0 in thousands.
        d.totalDebtFull = 25000;
        d.totalDebtK = 25.0;
        DebtItem item;
        item.type = u"monthly"_s;
        item.monthKey = u"2026-11"_s;
        item.amountFull = 25000;
        d.unpaidItems.append(item);
        debts.debts.append(d);
    }
    debts.summary.debtorsCount = 5000;
    s->routerCaches.insert(QByteArray(DebtsNotifier::kSessionPartName), debts);
    SubscribersCaches held;
    const QStringList views{u"users"_s, u"online"_s, u"offline"_s, u"expired"_s};
    // Four views of 5,000 rows make the 20,000 subscribers. The view's name prefixes each username
    // ("users-0", "online-0"), so no two rows share one.
    for (const QString& view : views) {
        SubscriberView v;
        v.view = view;
        for (int i = 0; i < 5000; ++i) {
            Subscriber sub;
            sub.username = u"%1-%2"_s.arg(view).arg(i);
            sub.expirationDate = u"2026-12-20 10:00:00"_s;
            v.users.append(sub);
        }
        v.total = v.users.size();
        held.views.insert(view, v);
    }
    s->routerCaches.insert(QByteArray(SubscribersNotifier::kSessionPartName), std::move(held));
    return s;
}

// Waits for the asynchronous open by running the event loop here, so a QCoreApplication must
// already exist.
std::shared_ptr<LocalStore> openStore(const QString& path)
{
    std::shared_ptr<LocalStore> store;
    bool done = false;
    // The path is a by-value parameter, so the coroutine keeps its own copy while suspended. The
    // two pointers lead to locals that outlive the loop below.
    auto run = [](QString p, std::shared_ptr<LocalStore>* out, bool* d) -> QCoro::Task<> {
        *out = co_await LocalStore::open(p, nullptr);
        *d = true;
    };
    auto task = run(path, &store, &done);
    // If the open finishes without suspending, the flag is already set and the loop is skipped.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return store;
}

void BM_ControllerStartToFirstState(benchmark::State& state)
{
    // Declared before the store, so the folder is removed only after this function has released
    // its hold on the store.
    QTemporaryDir dir;
    auto store = openStore(dir.filePath(u"prefs.sqlite"_s));
    const auto startup = fullStartupState();
    AppController::Options options;
    options.probe = []() -> QCoro::Task<bool> { co_return true; };
    for (auto _ : state) {
        int emitted = 0;
        {
            // The first state is emitted inside the constructor's start; the probe
            // and the timers only begin.
            AppController controller(store, startup, test::shellAreas(), options);
            emitted = debtsOf(controller.registry()).state().debts.size();
            // Pausing inside the scope leaves the controller's destruction, at the closing brace,
            // out of the measured time.
            state.PauseTiming();
        }
        // Events left pending by this round run while the clock is stopped, not in the next
        // round's figure.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(emitted);
    }
}
BENCHMARK(BM_ControllerStartToFirstState)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DeploymentSettings settings;
    settings.backendBaseUrl = u"http://127.0.0.1:9/"_s;
    // Must precede the benchmarks, which construct the controllers.
    overrideDeploymentSettingsForTests(settings);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
