// The staff's activity screen over the sample backend on 127.0.0.1 holding `--managers N` managers
// (5,000 by default), offscreen at 420 x 900. Prints one line of figures, name=value:
//   managers             the rows of the own system's report;
//   first_stall_ms       the longest gap of the event loop beyond its 2 ms tick from showing the
//                        screen until its first report is on screen (the window's first paint too);
//   stall_ms_max         the same while a report is fetched, parsed and prepared (in workers) and
//                        applied, the worst of five refreshes;
//   apply_ms_max         the longest of those loads from the changed signal of the applied report
//                        to the end of the repaint, on the UI thread;
//   keystroke_ms_max     a character typed into the search (or erased): the rows refiltered and the
//                        visible rows repainted, the worst of all keystrokes;
//   keystroke_ms_median  the same, the median.

#include "app/admin/managers_activity_state.h"
#include "app/admin/ui/managers_activity_screen.h"
#include "app/base/texts.h"
#include "bench/stall_watch.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/signed_in_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

using namespace orvex;
using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The own system's report holds 15 managers of the drawn world; each generated one is added.
    int extra = 5000 - 19;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(u"--managers"_s); at >= 0 && at + 1 < args.size())
        extra = std::max(0, args.at(at + 1).toInt() - 15);
    LanguageScope::current().setCode(u"en"_s);

    // The backend answers from a thread of its own, as a server elsewhere would: its work is not
    // the screen's.
    sample::SampleBackend::Options options;
    options.managers = extra;
    std::atomic<quint16> port{0};
    QThread server;
    std::unique_ptr<sample::SampleBackend> backend;
    QObject::connect(&server, &QThread::started, [&] {
        backend = std::make_unique<sample::SampleBackend>(options);
        port = backend->start();
    });
    QObject::connect(&server, &QThread::finished, [&] { backend.reset(); });
    server.start();
    if (!QTest::qWaitFor([&] { return port.load() != 0; }, 10000))
        return 1;
    const QString baseUrl = u"http://127.0.0.1:%1/"_s.arg(port.load());
    const auto client = test::signedInSession(baseUrl, u"staff"_s, u"staff123"_s).client;

    bench::StallWatch stall;
    double applyWorst = 0;
    QElapsedTimer applyClock;
    auto* state = new ManagersActivityState([client] { return client; }, [] { return u"en"_s; }, nullptr, std::nullopt);
    // The applied report's change signal comes first to this watcher: from there to the end of the
    // repaint is the UI thread's share of applying it.
    QObject::connect(state, &ManagersActivityState::changed, [&] {
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "changed: loading %d rows %d\n", int(state->loading()), int(state->rows().size()));
        // The last change of a load is its report applied.
        applyClock.start();
    });
    ManagersActivityScreen screen(state);
    screen.resize(420, 900);
    stall.start();
    screen.show();
    const auto measured = [&] {
        screen.repaint();
        applyWorst = std::max(applyWorst, applyClock.nsecsElapsed() / 1e6);
    };
    if (!QTest::qWaitFor([&] { return state->report().has_value(); }, 60000))
        return 1;
    measured();
    const double firstStall = stall.worst;
    stall.worst = 0;
    for (int i = 0; i < 5; ++i) {
        // The timers keep firing in the wait's own loop, so the watch sees every stall.
        QCoro::waitFor(state->refresh());
        measured();
    }
    QTest::qWait(50);
    stall.stop();

    QList<double> keys;
    const auto type = [&](const QString& text) {
        QElapsedTimer t;
        t.start();
        screen.searchField()->setText(text);
        screen.repaint();
        keys.append(t.nsecsElapsed() / 1e6);
    };
    const QString query = u"gen01"_s;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype n = 1; n <= query.size(); ++n)
            type(query.left(n));
        for (qsizetype n = query.size() - 1; n >= 0; --n)
            type(query.left(n));
    }
    std::sort(keys.begin(), keys.end());
    server.quit();
    server.wait();
    std::printf("managers=%lld first_stall_ms=%.1f stall_ms_max=%.1f apply_ms_max=%.1f keystroke_ms_max=%.1f "
                "keystroke_ms_median=%.1f\n",
        qlonglong(state->rows().size()), firstStall, stall.worst, applyWorst, keys.last(), keys.at(keys.size() / 2));
    return 0;
}
