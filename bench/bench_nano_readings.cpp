// The readings notifier under a fast scroll: 20,000 subscribers, 40 rows in view, 2,000 rows
// scrolled three rows a step. Each step does what the list does (hold the reads, unwatch the rows
// that left, watch the rows that came in); the figure is that bookkeeping per step, and the most
// reads in flight seen by the backend. Once with the scroll hold, once without it (the queue
// churns while reads run). A timed program, not a test: it prints the figures.

#include "app/base/app_foreground.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/net/backend_client.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSubscribers = 20000;
constexpr int kInView = 40;
constexpr int kScrolled = 2000;
constexpr int kRowsPerStep = 3;

struct Figures
{
    QList<qint64> stepNs;
    int mostInFlight = 0;
    int reads = 0;
};

NanoTarget targetOf(int row)
{
    return {u"orvex"_s, u"10.%1.%2.%3"_s.arg(row / 65536).arg(row / 256 % 256).arg(row % 256), u"1"_s,
        u"user%1"_s.arg(row)};
}

Figures scroll(sample::SampleBackend& server, const std::shared_ptr<BackendClient>& client, bool hold)
{
    NanoReadingsNotifier notifier([client] { return client; });
    Figures f;
    server.setObserver([&](const sample::SampleRequest&) {
        ++f.reads;
        f.mostInFlight = std::max(f.mostInFlight, notifier.inFlightCount());
    });
    for (int row = 0; row < kInView; ++row)
        notifier.watch(targetOf(row));
    QElapsedTimer step;
    for (int top = kRowsPerStep; top <= kScrolled; top += kRowsPerStep) {
        step.start();
        if (hold)
            notifier.holdWhileScrolling();
        for (int row = top - kRowsPerStep; row < top; ++row)
            notifier.unwatch(targetOf(row));
        for (int row = top + kInView - kRowsPerStep; row < top + kInView; ++row)
            notifier.watch(targetOf(row));
        f.stepNs.append(step.nsecsElapsed());
        f.mostInFlight = std::max(f.mostInFlight, notifier.inFlightCount());
        // One frame of events between steps: replies come in as they would while scrolling.
        QElapsedTimer frame;
        frame.start();
        while (frame.elapsed() < 4)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    // After the scroll stops, the rows in view are read.
    QElapsedTimer settle;
    settle.start();
    while (
        settle.elapsed() < 3000 && (notifier.inFlightCount() > 0 || notifier.queuedCount() > 0 || notifier.isPaused()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    server.setObserver({});
    return f;
}

void print(const char* name, Figures f)
{
    std::sort(f.stepNs.begin(), f.stepNs.end());
    const auto at = [&](double q) { return double(f.stepNs[qsizetype(q * double(f.stepNs.size() - 1))]) / 1e6; };
    double sum = 0;
    for (qint64 ns : f.stepNs)
        sum += double(ns);
    std::printf("%-22s steps %lld  per step: mean %.4f ms  median %.4f ms  p99 %.4f ms  max %.4f ms  "
                "reads %d  most in flight %d\n",
        name, qlonglong(f.stepNs.size()), sum / double(f.stepNs.size()) / 1e6, at(0.5), at(0.99), at(1.0), f.reads,
        f.mostInFlight);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sample::SampleBackend::Options options;
    options.subscribers = kSubscribers;
    sample::SampleBackend server(options);
    if (server.start() == 0)
        return 1;
    QString token;
    const auto client = BackendClient::configure(server.baseUrl(), [&token] { return token; });
    auto signIn = SessionApi(client).signIn(u"manager"_s, u"manager123"_s);
    const auto signedIn = QCoro::waitFor(signIn);
    if (signedIn.isFailure())
        return 1;
    token = signedIn.value().token;
    AppForeground::instance().setValue(true);

    print("fast scroll, held", scroll(server, client, true));
    print("fast scroll, not held", scroll(server, client, false));
    return 0;
}
