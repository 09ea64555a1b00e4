// The staff's panel state: its stored filters, the three loads, what the list block counts, and a
// late answer of an older load, against real HTTP servers on 127.0.0.1.

#include "app/admin/super_admin_panel_state.h"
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

// Tests the panel state without a window, awaiting its loads and reading the results directly.
// Calling start brings back the stored filters and fills managers, overview and ticket count,
// while the two filter setters change the visible rows and write the choice to the store. The
// client comes through a callback and the ticket count through a coroutine, so each test decides
// what both deliver. The last case lets two calls of loadDashboard overlap, where the result of
// the newer one has to stay.
class TestSuperAdminPanelState : public QObject
{
    Q_OBJECT

private slots:
    // One row for each kind of result: pending is turned into inactive, new stays as it is, and a
    // word not known as a filter becomes all.
    void initialStatus_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("status");
        QTest::newRow("pending") << u"pending"_s << u"inactive"_s;
        QTest::newRow("new") << u"new"_s << u"new"_s;
        QTest::newRow("unknown") << u"blocked"_s << u"all"_s;
    }
    void initialStatus()
    {
        QFETCH(QString, given);
        QFETCH(QString, status);
        QCOMPARE(initialStatusFilter(given), status);
        // Does not depend on the data row: opening without a status also gives all.
        QCOMPARE(initialStatusFilter(std::nullopt), u"all"_s);
    }

    void filtersComeBackAndTheLoadsFillThePanel()
    {
        QTemporaryDir dir;
        sample::SampleBackend sample{sample::SampleBackend::Options{}};
        QVERIFY(sample.start() != 0);
        const auto client = signedInSession(sample.baseUrl(), u"staff"_s, u"staff123"_s).client;
        const auto prefs = PrefsStore::open(dir.filePath(u"prefs.db"_s));
        // Both filters are stored before the state starts, so the values checked after start can
        // only have come from the store.
        prefs->set(QString::fromLatin1(SuperAdminPanelState::kSystemKey), u"earthlink"_s);
        prefs->set(QString::fromLatin1(SuperAdminPanelState::kStatusKey), u"active"_s);
        int ticketReads = 0;
        // Counts its calls and delivers 4, so the test can check both the number shown and that
        // one start reads it once.
        const auto tickets = [&]() -> QCoro::Task<std::optional<qint64>> {
            ++ticketReads;
            co_return 4;
        };

        SuperAdminPanelState panel([&] { return client; }, prefs, std::nullopt, tickets);
        QCoro::waitFor(panel.start());
        QCOMPARE(panel.filter().system, std::optional(ManagementSystem::earthlink));
        QCOMPARE(panel.filter().status, u"active"_s);
        QVERIFY(!panel.loading());
        QVERIFY(panel.error().isEmpty());
        QCOMPARE(panel.supportOpenCount(), 4);
        QCOMPARE(ticketReads, 1);
        QVERIFY(panel.overview() && panel.overview()->activeToday >= 0);
        for (const ManagerSummary& m : panel.visible())
            QCOMPARE(listStatus(m, ManagementSystem::earthlink), u"active"_s);
        const SuperAdminPanelState::Counters el = panel.counters();
        QCOMPARE(el.active + el.inactive, el.total);
        // With the status filter on active, the rows left are exactly those the active counter
        // counts.
        QCOMPARE(qint64(panel.visible().size()), el.active);

        // A change is stored; the strip counts those without a system.
        panel.setSystemFilter(std::nullopt);
        panel.setStatusFilter(u"new"_s);
        QCOMPARE(prefs->value(QString::fromLatin1(SuperAdminPanelState::kSystemKey)), QString());
        QCOMPARE(prefs->value(QString::fromLatin1(SuperAdminPanelState::kStatusKey)), u"new"_s);
        // With status new and no system chosen, the list holds the same managers as the strip
        // counts.
        QCOMPARE(qint64(panel.visible().size()), panel.newManagersCount());
        QVERIFY(panel.newManagersCount() > 0);

        // Opened on a status: the stored one does not replace it.
        SuperAdminPanelState opened([&] { return client; }, prefs, u"pending"_s, tickets);
        QCoro::waitFor(opened.start());
        // The store says new and the opener says pending. The opener's word wins and goes through
        // the same mapping as above, hence inactive.
        QCOMPARE(opened.filter().status, u"inactive"_s);

        // A failed list says why and keeps the managers shown.
        const qsizetype shown = panel.managers()->admins.size();
        // Signed in as a manager, whom the staff list refuses, and built without a store, so no
        // filters are restored.
        SuperAdminPanelState refused(
            [&] { return signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client; }, nullptr,
            std::nullopt);
        QCoro::waitFor(refused.start());
        QVERIFY(!refused.error().isEmpty());
        // This state never had a list, so there is nothing to keep. The line below checks that the
        // other panel is unaffected.
        QVERIFY(!refused.managers());
        QCOMPARE(panel.managers()->admins.size(), shown);
    }

    void anOlderLoadAnsweringLateIsDropped()
    {
        // The first list answers late with a manager a later action deleted; the newer load wins.
        ScaledClock clock(20); // 20 s late: 1 s of real time, inside the 40 s receive time-out
        FakeBackend backend;
        int lists = 0;
        backend.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path == u"orvex-api/admin/list.php") {
                // The server tells the loads apart by arrival: the first list request gets
                // "deleted.one" after the delay, a later one "kept.one" at once.
                const bool first = lists++ == 0;
                const FakeReply reply = FakeReply::success(
                    JsonObject{{"admins", JsonArray{JsonObject{{"username", first ? "deleted.one" : "kept.one"}}}}});
                return first ? reply.after(std::chrono::seconds(20)) : reply;
            }
            // The panel's other requests get an empty success, so only the list decides the
            // outcome.
            return FakeReply::success(JsonObject{});
        });
        const auto client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        SuperAdminPanelState panel([&] { return client; }, nullptr, std::nullopt);
        // Held without waiting, so that the second load can start and end while this one is still
        // open.
        auto older = panel.loadDashboard();
        // The older load must have reached the server before the newer one starts, since the order
        // of arrival picks the reply.
        QVERIFY(backend.waitForRequests(1));
        QCoro::waitFor(panel.loadDashboard());
        QCOMPARE(panel.managers()->admins.first().username, u"kept.one"_s);
        // Brings the late answer in before the name is checked again; without this the test could
        // end before there was anything to drop.
        QCoro::waitFor(std::move(older));
        // Two list requests show that the newer load asked for itself instead of sharing the older
        // one's answer.
        QCOMPARE(lists, 2);
        QCOMPARE(panel.managers()->admins.first().username, u"kept.one"_s);
        QVERIFY(!panel.loading());
    }
};

QTEST_GUILESS_MAIN(TestSuperAdminPanelState)
#include "tst_super_admin_panel_state.moc"
