// The SAS4 screens over the sample panel's reseller with 20,000 subscribers (and his online
// sessions), signed in as the program does, then timed as a user works them:
// - a search keystroke of the subscriber list, words typed a letter at a time and taken back;
// - a ready-made list, a sort (each expiry order, by plan) and the plan filter (each of the plans
//   most held, then all plans);
// - the dashboard's figures counted anew (the five counts and the two name cards).
// Each must stay under its budget: 15 ms for the list, 20 ms for the dashboard. A timed program,
// not a test: it prints the median and the worst of each, and exits 1 when a worst is over budget.

#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/sas4/s4_address.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_session.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_list_page.h"
#include "bench/panel_list_bench.h"
#include "sample_backend/sample_backend.h"

#include <QApplication>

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
    Sas4Session session(std::make_shared<bench::KeysInMemory>());
    session.ownerIdOf = [] { return u"1"_s; };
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
    return within ? 0 : 1;
}
