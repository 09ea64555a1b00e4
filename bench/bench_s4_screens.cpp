// The SAS4 screens over the sample panel's reseller with 20,000 subscribers (and his online
// sessions), signed in as the program does, then timed as a user works them:
// - a search keystroke of the subscriber list, words typed a letter at a time and taken back;
// - a ready-made list, a sort (each expiry order, by plan) and the plan filter (each of the plans
//   most held, then all plans);
// - the dashboard's figures counted anew (the five counts and the two name cards; a refresh counts
//   them in its worker), then the whole dashboard rebuilt as when a refresh brings new lists: the
//   rows and the name cards (some 5,000 names expiring soon or lately expired) take the refresh's
//   figures, laid out and painted.
// Each must stay under its budget: 15 ms for the list, 20 ms for the dashboard. A timed program,
// not a test: it prints the median and the worst of each, and exits 1 when a worst is over budget.

#include "app/base/deployment.h"
#include "app/base/providers.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/net/session_context.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_dashboard.h"
#include "app/sas4/ui/sas4_list_page.h"
#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "bench/panel_list_bench.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/signed_in_session.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace orvex;
using namespace Qt::StringLiterals;

using bench::Figures;
using bench::timedMs;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString pass = u"bench-pass"_s;
    sample::SampleBackend::Options options;
    options.sas4Passphrase = pass;
    sample::SampleBackend server(options);
    server.world().sas4Panel.subscribersPerAccount = 20000;
    if (server.start() == 0)
        return 1;
    DeploymentSettings settings;
    settings.backendBaseUrl = server.baseUrl();
    settings.sas4PayloadPassphrase = pass;
    overrideDeploymentSettingsForTests(settings);
    s4pins::clearForTests();
    setSas4Language(u"en"_s);
    SessionContext context{std::make_shared<ClientContext>()};
    context.set(test::signedInSession(server.baseUrl(), u"manager"_s, u"manager123"_s));
    Sas4SessionPart part(context, std::make_shared<bench::KeysInMemory>());
    Sas4Session& session = part.session();
    if (QCoro::waitFor(session.signIn(server.baseUrl() + u"sas4"_s, u"s4manager"_s, u"s4pass"_s)))
        return 1;
    while (session.state().busy || !session.state().lastRefresh)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("%lld subscribers, %lld online sessions\n", qlonglong(session.state().subscribers.size()),
        qlonglong(session.state().online.size()));

    LanguageScope::current().setCode(u"en"_s);
    ElSubscriberListPage page(sas4ListSource(session), {});
    page.resize(430, 860);
    page.show();
    QCoreApplication::processEvents();

    bool within = bench::timeListPage(
        page, {u"ali"_s, u"07801"_s, u"zainab kadhim"_s, u"s4u1999"_s, u"hussein"_s, u"omar al"_s}, 15.0);

    // The plan filter: each of the ten most held plans, then all plans again.
    Figures plans;
    const QList<ElPlanCount> held = elPlanCounts(page.list().subscribers());
    for (int round = 0; round < 5; ++round) {
        for (qsizetype i = 0; i < std::min<qsizetype>(held.size(), 10); ++i)
            plans.add(timedMs([&] { page.setPlan(held[i].plan); }));
        plans.add(timedMs([&] { page.setPlan(QString()); }));
    }
    within &= plans.print("plan filter", 15.0);

    Figures dashboard;
    for (int round = 0; round < 20; ++round)
        dashboard.add(timedMs([&] {
            const Sas4DashboardStats stats = computeSas4DashboardStats(
                session.state().subscribers, session.state().online, QDateTime::currentDateTime());
            Q_UNUSED(stats);
        }));
    within &= dashboard.print("dashboard figures", 20);

    // The dashboard as the shell shows it, told that the lists were replaced (as a refresh tells
    // it), until its new rows and cards are laid out and painted.
    QTemporaryDir storeDir;
    auto opening = LocalStore::open(storeDir.filePath(u"prefs.sqlite"_s), nullptr);
    const std::shared_ptr<LocalStore> store = QCoro::waitFor(opening);
    ProviderScope scope;
    scope.overrideWithValue(localStoreProvider, store);
    Sas4Dashboard board(scope, part);
    board.resize(430, 860);
    board.show();
    // Settled, as a shown dashboard is when a refresh ends: laid out, painted, its ring's entrance
    // (700 ms) over.
    QTest::qWait(1000);
    std::printf("name cards: %lld expiring soon, %lld lately expired\n", qlonglong(board.stats().expiringSoon.size()),
        qlonglong(board.stats().recentlyExpired.size()));
    Figures rebuilt;
    for (int round = 0; round < 20; ++round) {
        Sas4SessionState before = part.state();
        before.subscribers = {};
        rebuilt.add(timedMs([&] {
            emit part.changed(before, part.state());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            board.repaint();
        }));
    }
    within &= rebuilt.print("dashboard rebuilt", 20);
    return within ? 0 : 1;
}
