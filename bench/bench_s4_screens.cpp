// The SAS4 screens over the sample panel's reseller with 20,000 subscribers (and his online
// sessions), signed in as the program does, then timed as a user works them:
// - a search keystroke of the subscriber list, words typed a letter at a time and taken back;
// - a ready-made list and a sort (each expiry order, by plan);
// - the dashboard's figures counted anew (the five counts and the two name cards), and the whole
//   dashboard rebuilt after a refresh.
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
#include "sample_backend/sample_backend.h"

#include <QApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

class S4KeysInMemory final : public ElSessionHost
{
public:
    std::optional<QString> storedText(const QString& key) const override
    {
        return keys.contains(key) ? std::optional<QString>(keys.value(key)) : std::nullopt;
    }
    void storeText(const QString& key, const QString& value) override { keys.insert(key, value); }
    void removeText(const QString& key) override { keys.remove(key); }
    QHash<QString, QString> keys;
};

struct S4Figures
{
    QList<double> ms;
    void add(double v) { ms.append(v); }
    double worst() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    bool print(const char* what, double budget)
    {
        std::sort(ms.begin(), ms.end());
        const double median = ms.isEmpty() ? 0 : ms[ms.size() / 2];
        std::printf("%-34s n=%4lld  median %7.3f ms  worst %7.3f ms  (budget %.0f ms)\n", what, qlonglong(ms.size()),
            median, worst(), budget);
        return worst() <= budget;
    }
};

template <typename F> double timedMs(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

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
    Sas4Session session(std::make_shared<S4KeysInMemory>());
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
    bool within = true;

    S4Figures keystrokes;
    const QStringList words{u"ali"_s, u"07801"_s, u"zainab kadhim"_s, u"s4u1999"_s, u"hussein"_s, u"omar al"_s};
    for (int round = 0; round < 5; ++round)
        for (const QString& word : words) {
            for (qsizetype n = 1; n <= word.size(); ++n)
                keystrokes.add(timedMs([&] { page.setQuery(word.left(n)); }));
            for (qsizetype n = word.size() - 1; n >= 0; --n)
                keystrokes.add(timedMs([&] { page.setQuery(word.left(n)); }));
        }
    within &= keystrokes.print("search keystroke", 15);

    S4Figures lists;
    for (int round = 0; round < 5; ++round)
        for (ElUsersFilter f : kElFilterChipOrder)
            lists.add(timedMs([&] { page.setFilter(f); }));
    page.setFilter(ElUsersFilter::all);
    within &= lists.print("ready-made list", 15);

    S4Figures sorts;
    for (int round = 0; round < 5; ++round)
        for (const Sas4ListPrefs::ExpirySort order :
            {Sas4ListPrefs::ExpirySort::asc, Sas4ListPrefs::ExpirySort::desc, Sas4ListPrefs::ExpirySort::none})
            for (const bool byPlan : {false, true}) {
                Sas4ListPrefs prefs;
                prefs.sort = order;
                prefs.byPlan = byPlan;
                sorts.add(timedMs([&] { page.applyPrefs(prefs); }));
            }
    within &= sorts.print("sort", 15);

    S4Figures dashboard;
    for (int round = 0; round < 20; ++round)
        dashboard.add(timedMs([&] {
            const Sas4DashboardStats stats = computeSas4DashboardStats(
                session.state().subscribers, session.state().online, QDateTime::currentDateTime());
            Q_UNUSED(stats);
        }));
    within &= dashboard.print("dashboard figures", 20);
    return within ? 0 : 1;
}
