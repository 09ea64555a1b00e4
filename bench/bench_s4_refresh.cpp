// A manager's SAS4 page refreshed over the sample panel's reseller with 20,000 subscribers (67 pages
// of 300) and 3,000 online sessions, the sample answering from a thread of its own as a panel
// elsewhere would. The dashboard and the subscriber list watch the session, as in the shell.
// Prints, for the sign-in's first load and for each refresh after it, the time from the call to
// the lists in place and the longest gap of the event loop beyond its 2 ms tick (a stall of the UI
// thread), then the worst of them. Exits 1 when a stall is over 50 ms. `--rounds N` (5).

#include "app/base/deployment.h"
#include "app/base/providers.h"
#include "app/base/texts.h"
#include "app/net/session_context.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_dashboard.h"
#include "app/sas4/ui/sas4_list_page.h"
#include "bench/panel_list_bench.h"
#include "bench/stall_watch.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/sas4_panel.h"
#include "tests/support/signed_in_session.h"

#include <QApplication>
#include <QElapsedTimer>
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

namespace {

constexpr int kSubscribers = 20000;
constexpr int kOnline = 3000;
constexpr double kStallBudgetMs = 50;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 5;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(u"--rounds"_s); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());
    const QString pass = u"bench-pass"_s;

    sample::SampleBackend::Options options;
    options.sas4Passphrase = pass;
    std::atomic<quint16> port{0};
    QThread server;
    std::unique_ptr<sample::SampleBackend> backend;
    QObject::connect(&server, &QThread::started, [&] {
        backend = std::make_unique<sample::SampleBackend>(options);
        backend->world().sas4Panel.subscribersPerAccount = kSubscribers;
        if (sample::S4SampleAccount* account = sample::sas4SampleAccount(backend->world(), u"s4manager"_s))
            for (qsizetype i = 0; i < account->subscribers.size(); ++i)
                account->subscribers[i].online
                    = i % (kSubscribers / kOnline) == 0 && i / (kSubscribers / kOnline) < kOnline;
        port = backend->start();
    });
    QObject::connect(&server, &QThread::finished, [&] { backend.reset(); });
    server.start();
    if (!QTest::qWaitFor([&] { return port.load() != 0; }, 10000))
        return 1;
    const QString baseUrl = u"http://127.0.0.1:%1/"_s.arg(port.load());

    DeploymentSettings settings;
    settings.backendBaseUrl = baseUrl;
    settings.sas4PayloadPassphrase = pass;
    overrideDeploymentSettingsForTests(settings);
    s4pins::clearForTests();
    setSas4Language(u"en"_s);
    LanguageScope::current().setCode(u"en"_s);

    SessionContext context{std::make_shared<ClientContext>()};
    context.set(test::signedInSession(baseUrl, u"manager"_s, u"manager123"_s));
    Sas4SessionPart part(context, std::make_shared<bench::KeysInMemory>());
    Sas4Session& session = part.session();

    ProviderScope scope;
    Sas4Dashboard dashboard(scope, part);
    dashboard.resize(430, 860);
    dashboard.show();
    ElSubscriberListPage list(sas4ListSource(session), {});
    list.resize(430, 860);
    list.show();
    QCoreApplication::processEvents();

    bench::StallWatch stall;
    bench::Figures times;
    bench::Figures stalls;
    const auto listsIn = [&] { return session.state().lastRefresh.has_value() && !session.state().busy; };

    // The sign-in and its first load of the lists.
    stall.worst = 0;
    stall.start();
    QElapsedTimer clock;
    clock.start();
    auto signingIn = session.signIn(baseUrl + u"sas4"_s, u"s4manager"_s, u"s4pass"_s);
    if (const std::optional<QString> refused = QCoro::waitFor(signingIn)) {
        std::fprintf(stderr, "sign-in refused: %s\n", qPrintable(*refused));
        return 1;
    }
    if (!QTest::qWaitFor(listsIn, 120000))
        return 1;
    QCoreApplication::processEvents();
    stall.stop();
    std::printf("%lld subscribers, %lld online sessions\n", qlonglong(session.state().subscribers.size()),
        qlonglong(session.state().online.size()));
    std::printf(
        "%-24s %8.0f ms   longest stall %6.1f ms\n", "sign-in and first load", double(clock.elapsed()), stall.worst);
    double worstStall = stall.worst;

    for (int round = 1; round <= rounds; ++round) {
        const std::optional<QDateTime> before = session.state().lastRefresh;
        stall.worst = 0;
        stall.start();
        clock.start();
        auto refreshing = session.refresh();
        QCoro::waitFor(refreshing);
        // The screens take the new lists as they are told of them; their repaint is part of it.
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        stall.stop();
        if (session.state().lastRefresh == before || session.state().subscribers.size() != kSubscribers) {
            std::fprintf(stderr, "refresh %d did not bring the lists\n", round);
            return 1;
        }
        times.add(ms);
        stalls.add(stall.worst);
        worstStall = std::max(worstStall, stall.worst);
        std::printf("refresh %-16d %8.0f ms   longest stall %6.1f ms\n", round, ms, stall.worst);
    }
    times.print("refresh time");
    stalls.print("refresh longest stall", kStallBudgetMs);
    std::printf("worst stall %.1f ms (budget %.0f ms)\n", worstStall, kStallBudgetMs);
    server.quit();
    server.wait();
    return worstStall <= kStallBudgetMs ? 0 : 1;
}
