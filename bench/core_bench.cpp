/*
 * Times the reading and saving of the router caches, and the parsing and writing of their JSON,
 * with Google Benchmark. Generated views and debts are turned into cache texts, which the read
 * benchmark stores in a temporary database and the JSON benchmarks take directly; the save
 * benchmark starts from the views themselves. Setup is done before each timed loop, and the JSON
 * benchmarks also count page faults across it. Called without arguments, the program first runs
 * itself again as a child process for the JSON part, then runs all benchmarks in its own process.
 */
#include "app/debts/debts_cache.h"
#include "app/session/local_store.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <boost/json/serialize.hpp>

#include <sys/resource.h>

#include <cstdio>

using namespace orvex;

namespace {

// Nine views holding 20,000 subscribers in all, as a large reseller's cache holds them.
QMap<QString, SubscriberView> makeViews()
{
    // BM_ReadRouterCaches checks that nine views come back, so adding or removing one here means
    // changing that check too.
    const std::pair<const char*, int> sizes[] = {{"users", 6000}, {"all_except_expired", 4000}, {"total_active", 3000},
        {"online", 2500}, {"offline", 1500}, {"expiring_soon", 800}, {"recently_expired", 700}, {"expired", 1000},
        {"disabled_active_subscription", 500}};
    QMap<QString, SubscriberView> views;
    int n = 0;
    for (const auto& [name, count] : sizes) {
        SubscriberView v;
        v.view = QString::fromLatin1(name);
        v.total = count;
        // n isn't reset between views, so ids and usernames stay unique over the whole set: the
        // second view starts at n = 6000, with id "*1770".
        for (int i = 0; i < count; ++i, ++n) {
            Subscriber s;
            s.id = QStringLiteral("*%1").arg(n, 0, 16);
            s.username = QStringLiteral("user%1").arg(n);
            s.subscriberName = QStringLiteral("مشترك رقم %1").arg(n);
            s.phone = QStringLiteral("0770%1").arg(1000000 + n);
            s.profile = QStringLiteral("Plus");
            s.comment = QStringLiteral("tower 3 sector %1").arg(n % 12);
            // The day stays between 01 and 28, valid in any month: n = 27 gives 28 and n = 28
            // starts again at 01.
            s.expirationDate = QStringLiteral("2026-12-%1 12:00:00").arg(1 + n % 28, 2, 10, QLatin1Char('0'));
            s.service = QStringLiteral("pppoe");
            s.callerId = QStringLiteral("AA:BB:CC:%1").arg(n % 256, 2, 16, QLatin1Char('0'));
            s.status = QStringLiteral("active");
            s.isOnline = n % 3 == 0;
            s.activeAddress = QStringLiteral("10.0.%1.%2").arg(n / 256 % 256).arg(n % 256);
            s.activeUptime = QStringLiteral("3d4h");
            v.users.append(s);
        }
        views.insert(v.view, v);
    }
    return views;
}

DebtsSnapshot makeDebts()
{
    DebtsSnapshot d;
    // The same id that makeCacheTexts and the benchmarks use as the cache key.
    d.router = {QStringLiteral("7"), QStringLiteral("Main")};
    for (int i = 0; i < 5000; ++i) {
        Debtor debtor;
        debtor.username = QStringLiteral("user%1").arg(i);
        debtor.displayName = QStringLiteral("مشترك رقم %1").arg(i);
        debtor.phoneNumber = QStringLiteral("0770%1").arg(1000000 + i);
        debtor.profileName = QStringLiteral("Plus");
        // The totals agree with the two items added below: 2 x 25 and 2 x 25,000.
        debtor.totalDebtK = 50.0;
        debtor.totalDebtFull = 50000;
        debtor.monthlyDebtCount = 2;
        for (int m = 0; m < 2; ++m) {
            DebtItem item;
            item.type = QStringLiteral("monthly");
            item.monthKey = QStringLiteral("2026-%1").arg(10 + m);
            item.amountK = 25.0;
            item.amountFull = 25000;
            item.activationDate = QStringLiteral("2026-%1-05 10:00:00").arg(10 + m);
            item.plan = QStringLiteral("Plus");
            debtor.unpaidItems.append(item);
        }
        d.debts.append(debtor);
    }
    // Matches the debtors above: 5000 of them, 5000 x 50 = 250,000 and 5000 x 50,000 =
    // 250,000,000.
    d.summary = {5000, 250000.0, 250000000};
    return d;
}

// Wraps the entry in an object with the router id as its only key, as in {"7": ...}.
QString cacheOf(const QString& routerId, const JsonValue& entry)
{
    JsonObject map;
    // Working buffer for jsonKey(); it stays alive until the entry has been stored under the key.
    QByteArray k;
    map[jsonKey(routerId, k)] = entry;
    return writeJsonText(map);
}

// The router's subscriber views and debts as their caches store them.
struct CacheTexts
{
    QString ppp;
    QString debts;
};

CacheTexts makeCacheTexts()
{
    JsonObject views;
    const auto viewMap = makeViews();
    for (auto it = viewMap.cbegin(); it != viewMap.cend(); ++it) {
        QByteArray k;
        views[jsonKey(it.key(), k)] = it.value().toJson();
    }
    return CacheTexts{cacheOf(QStringLiteral("7"), views), cacheOf(QStringLiteral("7"), makeDebts().toJson())};
}

// The router's large caches as the program reads them after the first screen.
void BM_ReadRouterCaches(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto prefs = PrefsStore::open(dir.filePath(QStringLiteral("prefs.sqlite")));
    const CacheTexts texts = makeCacheTexts();
    prefs->set(QString(storekeys::pppCache), texts.ppp);
    prefs->set(QString(storekeys::debtsCache), texts.debts);
    // Sizes are taken from the UTF-8 form, in millions of bytes, and printed beside the time.
    state.counters["ppp_MB"] = double(texts.ppp.toUtf8().size()) / 1e6;
    state.counters["debts_MB"] = double(texts.debts.toUtf8().size()) / 1e6;
    for (auto _ : state) {
        const QMap<QString, SubscriberView> views = readSubscriberViews(*prefs, QStringLiteral("7"));
        const std::optional<DebtsSnapshot> debts = readDebtsCache(*prefs, QStringLiteral("7"));
        benchmark::DoNotOptimize(views);
        benchmark::DoNotOptimize(debts);
        // Guards against a fast figure that comes from a failed or partial read: the run is
        // reported as an error instead.
        if (views.size() != 9 || !debts || debts->debts.size() != 5000)
            state.SkipWithError("read lost data");
    }
}
BENCHMARK(BM_ReadRouterCaches)->Unit(benchmark::kMillisecond);

// Minor page faults of the process so far: fresh memory touched for the first time.
long minorFaults()
{
    // Covers all threads of the process and only ever grows, so a single reading says little;
    // FaultCount uses the difference of two.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Counts the page faults of a benchmark's loop, per iteration.
struct FaultCount
{
    // Read when the object is created. Create it after the input is ready and right before the
    // loop, or the faults of the setup are counted as well.
    long start = minorFaults();
    void report(benchmark::State& state) const
    {
        // Call after the loop, when the iteration count is final: 5000 new faults over 10
        // iterations are shown as 500.
        state.counters["faults"] = benchmark::Counter(double(minorFaults() - start) / double(state.iterations()));
    }
};

// The reply parse and the writer on a cache of megabytes, with bytes per second. The plain parse is
// the one into the default heap; the arena parse is the one replies and caches use.
QByteArray benchText()
{
    // Built on the first call and kept, so the JSON benchmarks work on the same bytes. Returning
    // it copies no text, since QByteArray shares its data.
    static const QByteArray text = makeCacheTexts().ppp.toUtf8();
    return text;
}

void BM_JsonParseHeap(benchmark::State& state)
{
    const QByteArray text = benchText();
    const FaultCount faults;
    for (auto _ : state) {
        // The value is destroyed at the end of each pass, so the time includes freeing the tree as
        // well as building it.
        auto v = parseJson(text);
        benchmark::DoNotOptimize(v);
    }
    faults.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JsonParseHeap)->Unit(benchmark::kMillisecond);

void BM_JsonParseArena(benchmark::State& state)
{
    const QByteArray text = benchText();
    const FaultCount faults;
    for (auto _ : state) {
        auto v = parseJsonInArena(text);
        benchmark::DoNotOptimize(v);
    }
    faults.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JsonParseArena)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state)
{
    const QByteArray text = benchText();
    // Parsed once outside the loop, so that only writing is timed.
    const JsonValue value = *parseJson(text);
    const FaultCount faults;
    for (auto _ : state) {
        QByteArray out = writeJson(value);
        benchmark::DoNotOptimize(out);
    }
    faults.report(state);
    // The rate is based on the length of the source text, not on the output, which is the same
    // basis as in the parse benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

// Boost's own serializer on the same value, as a yardstick for writeJson().
void BM_JsonSerializeBoost(benchmark::State& state)
{
    const QByteArray text = benchText();
    const JsonValue value = *parseJson(text);
    const FaultCount faults;
    for (auto _ : state) {
        std::string out = boost::json::serialize(value);
        benchmark::DoNotOptimize(out);
    }
    faults.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_JsonSerializeBoost)->Unit(benchmark::kMillisecond);

// The PPP cache save: encode the views, merge them into the stored text in a worker, and write
// the result to SQLite.
void BM_SavePppCache(benchmark::State& state)
{
    QTemporaryDir dir;
    // waitFor() runs an event loop until the task ends, which needs the application object made in
    // main.
    auto store = QCoro::waitFor(LocalStore::open(dir.filePath(QStringLiteral("prefs.sqlite")), nullptr));
    const auto views = makeViews();
    for (auto _ : state) {
        // Encoding the views is an argument of the call and so is timed too. From the second pass
        // on, the merge meets the entry saved by the pass before.
        QCoro::waitFor(store->mergeCacheEntryInBackground(
            QString(storekeys::pppCache), QStringLiteral("7"), subscriberViewMembers(views)));
        // Kept inside the loop so that the write to the database counts towards the save.
        store->prefs()->flush();
    }
}
BENCHMARK(BM_SavePppCache)->Unit(benchmark::kMillisecond);

} // namespace

// Without arguments the JSON figures come twice: first alone in a process of their own (the
// isolated figure), then among all the others in this one, as a process that has done other work
// before (the mixed figure).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set only for the child started below, so that it doesn't start a child in turn.
    const bool isolatedRun = qEnvironmentVariableIsSet("ORVEX_BENCH_ISOLATED");
    if (argc == 1 && !isolatedRun) {
        std::printf("== JSON alone in a process (isolated)\n");
        // The child writes to the same output; without the flush, a buffered heading could appear
        // after its figures.
        std::fflush(stdout);
        QProcess alone;
        alone.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVEX_BENCH_ISOLATED"), QStringLiteral("1"));
        alone.setProcessEnvironment(env);
        alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^BM_Json")});
        // -1 waits without a limit, where the default would give up after 30 seconds. The mixed
        // run must not start while the child is still measuring.
        alone.waitForFinished(-1);
        std::printf("== every benchmark in one process (mixed)\n");
        std::fflush(stdout);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
