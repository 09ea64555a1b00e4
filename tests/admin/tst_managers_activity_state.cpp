// The staff's activity screen state against the sample backend on 127.0.0.1: the stored view, the
// per-system cache, answers for a system no longer selected, and what a failure leaves on screen.

#include "app/admin/managers_activity_state.h"
#include "app/store/prefs_store.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the activity screen state against a local HTTP server and checks which requests it sends,
// what it stores and what it still shows afterwards. Three of the four cases build a Fixture,
// whose observer notes the system named in each activity request, and then await start,
// selectSystem or refresh. The state gets its client through a callback, so a case can change the
// signed-in account after the state exists. The late-answer case uses a FakeBackend instead,
// because it has to hold one reply back.
struct Fixture
{
    Fixture()
    {
        QVERIFY(sample.start() != 0);
        client = signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client;
        prefs = PrefsStore::open(dir.filePath(u"prefs.db"_s));
        // Set after the sign-in and limited to one path, so asked gains one entry per activity
        // request, in order of arrival.
        sample.setObserver([this](const sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/admin/activity.php")
                asked.append(r.text(u"system"));
        });
    }
    // The getter reads client through this on every call instead of copying it, so assigning
    // f.client later reaches a state already built. The Fixture must therefore outlive the state.
    std::unique_ptr<ManagersActivityState> state(std::optional<ActivityLevel> level = {})
    {
        return std::make_unique<ManagersActivityState>([this] { return client; }, [] { return u"en"_s; }, prefs, level);
    }

    // Declared first and so destroyed last: the fixture lets go of the preferences store before
    // the folder holding its file is removed.
    QTemporaryDir dir;
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<PrefsStore> prefs;
    QStringList asked;
};

} // namespace

class TestManagersActivityState : public QObject
{
    Q_OBJECT

private slots:
    void theStoredViewComesBackButNotOverTheOpenersLevel()
    {
        Fixture f;
        f.prefs->set(QString::fromLatin1(kActivityViewKey), u"work|dormant|sas4"_s);
        const auto opened = f.state(ActivityLevel::today);
        QCoro::waitFor(opened->start());
        QCOMPARE(activityViewText(opened->view()), u"work|today|sas4"_s);
        // One request, for the stored system: the view is restored before the first load, so the
        // default system is not fetched first.
        QCOMPARE(f.asked, QStringList{u"sas4"_s});
        QVERIFY(!opened->loading());
        QCOMPARE(opened->report()->system, u"sas4"_s);
        for (const ActivityRow& r : opened->visibleRows())
            QCOMPARE(r.member.level, ActivityLevel::today);

        // A search changes the rows and not the stored view; a filter or an order does.
        opened->setSearch(u"  ZZZ-nobody "_s);
        QVERIFY(opened->visibleRows().isEmpty());
        // The middle part still reads dormant, so neither the opener's today nor the search has
        // been written back.
        QCOMPARE(f.prefs->value(QString::fromLatin1(kActivityViewKey)), u"work|dormant|sas4"_s);
        opened->setSearch(QString());
        opened->selectFilter(std::nullopt, false);
        QCOMPARE(opened->visibleRows().size(), opened->rows().size());
        QCOMPARE(f.prefs->value(QString::fromLatin1(kActivityViewKey)), u"work|all|sas4"_s);

        const auto plain = f.state();
        QCoro::waitFor(plain->start());
        QCOMPARE(activityViewText(plain->view()), u"work|all|sas4"_s);
    }

    void eachSystemIsAskedOnceUntilARefresh()
    {
        Fixture f;
        const auto s = f.state();
        QCoro::waitFor(s->start());
        QCoro::waitFor(s->selectSystem(u"earthlink"_s));
        QCoro::waitFor(s->selectSystem(u"orvex"_s));
        // Going back to orvex adds no entry: its report from start is reused. Only the refresh
        // below asks again, which makes three.
        QCOMPARE(f.asked, (QStringList{u"orvex"_s, u"earthlink"_s}));
        QCOMPARE(s->report()->system, u"orvex"_s);
        QCoro::waitFor(s->refresh());
        QCOMPARE(f.asked.size(), 3);
    }

    void anAnswerForASystemNoLongerSelectedIsDropped()
    {
        // EarthLink answers late, after SAS4 was chosen and answered: SAS4 stays on screen.
        ScaledClock clock(20); // the late answer: 1 s, well inside the 40 s (2 s) receive time-out
        FakeBackend backend;
        // The reply repeats the system it was asked for, so the report on screen tells which
        // answer it came from.
        backend.setResponder([](const RecordedRequest& r) -> std::optional<FakeReply> {
            const QString system = r.query.queryItemValue(u"system"_s);
            const FakeReply reply = FakeReply::success(JsonObject{{"system", jsonString(system)}, {"generated_at", 5}});
            return system == u"earthlink" ? reply.after(std::chrono::seconds(20)) : reply;
        });
        const auto client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        ManagersActivityState s([&] { return client; }, [] { return u"en"_s; }, nullptr, std::nullopt);
        QCoro::waitFor(s.start());
        // Kept without waiting: a QCoro task runs as soon as it is called, so this request is
        // under way when sas4 is chosen.
        auto earthlink = s.selectSystem(u"earthlink"_s);
        QCoro::waitFor(s.selectSystem(u"sas4"_s));
        QCOMPARE(s.report()->system, u"sas4"_s);
        // Lets the late answer arrive before the last checks, which would otherwise pass without
        // it having been handled.
        QCoro::waitFor(std::move(earthlink));
        QCOMPARE(backend.count(u"orvex-api/admin/activity.php"_s), 3);
        QCOMPARE(s.view().system, u"sas4"_s);
        QCOMPARE(s.report()->system, u"sas4"_s);
    }

    void aFailureKeepsTheReportOnScreen()
    {
        Fixture f;
        const auto s = f.state();
        QCoro::waitFor(s->start());
        const qint64 shown = s->report()->generatedAt;
        // The state's getter hands out this client on the next call, so the refresh goes out under
        // an account the server refuses.
        f.client = signedInSession(f.sample.baseUrl(), u"manager"_s, u"manager123"_s).client; // refused: 403
        QCoro::waitFor(s->refresh());
        QVERIFY(!s->loading());
        QVERIFY(!s->error().isEmpty());
        QCOMPARE(s->report()->generatedAt, shown);
    }
};

QTEST_GUILESS_MAIN(TestManagersActivityState)
#include "tst_managers_activity_state.moc"
