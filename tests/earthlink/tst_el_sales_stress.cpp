// Sales through a faulty EarthLink and a faulty relay: EarthLink refuses connections now and then
// (so sales go through the relay), cuts replies, answers late or not at all; the relay does too.
// No sale may reach EarthLink twice, and every sale that may have reached it ends done or as an
// unknown outcome, never as a plain failure. ORVEX_EL_STRESS_SALES=<n> sets the number of sales
// (60 by default); the counts are printed.

#include "app/base/detach.h"
#include "app/earthlink/el_client.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class Ending { done, unknown, failed };

QCoro::Task<> sell(std::shared_ptr<EarthlinkClient> client, int sale, QHash<int, Ending>* endings)
{
    try {
        auto selling = client->postForm(u"user/newuser"_s, JsonObject{{"sale", sale}});
        co_await selling;
        endings->insert(sale, Ending::done);
    } catch (const EarthlinkError& e) {
        endings->insert(sale, e.outcomeUnknown ? Ending::unknown : Ending::failed);
    }
}

// A faulty answer, or none when the sale is answered; `ran` says whether the panel ran it.
std::optional<FakeReply> fault(QRandomGenerator& random, bool* ran)
{
    const int roll = int(random.bounded(100));
    *ran = true;
    if (roll < 10)
        return FakeReply::truncate(); // ran, the answer cut
    if (roll < 18)
        return FakeReply::stall(); // ran, never answered
    if (roll < 26)
        return FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", 1}}).after(40s); // ran, too late
    if (roll < 32) {
        *ran = false;
        return FakeReply::raw(503, "busy", "text/plain"); // refused before running
    }
    return std::nullopt;
}

} // namespace

class TestElSalesStress : public QObject
{
    Q_OBJECT

private slots:
    void noSaleRunsTwice()
    {
        const int sales = qEnvironmentVariableIsSet("ORVEX_EL_STRESS_SALES")
            ? qEnvironmentVariableIntValue("ORVEX_EL_STRESS_SALES")
            : 60;
        ScaledClock clock(20);
        QRandomGenerator random(20261219);
        FakeBackend panel;
        FakeBackend relay;
        QHash<int, int> ranAtPanel;
        int refusedConnections = 0;
        const auto saleOf = [](const QByteArray& body) {
            // "sale=N" in a form, {"b":{"sale":N}} through the relay.
            const qsizetype at = body.indexOf("sale");
            if (at < 0)
                return -1;
            qsizetype i = at + 4;
            while (i < body.size() && !std::isdigit(static_cast<unsigned char>(body[i])))
                ++i;
            qsizetype j = i;
            while (j < body.size() && std::isdigit(static_cast<unsigned char>(body[j])))
                ++j;
            return body.mid(i, j - i).toInt();
        };
        const auto answer = [&](const RecordedRequest& r) -> std::optional<FakeReply> {
            bool ran = false;
            std::optional<FakeReply> reply = fault(random, &ran);
            if (ran)
                ranAtPanel[saleOf(r.body)] += 1;
            return reply ? reply
                         : std::optional<FakeReply>(FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", 1}}));
        };
        panel.setResponder(answer);
        relay.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            // The relay itself times out now and then before it forwards anything.
            if (random.bounded(100) < 8)
                return FakeReply::stall();
            return answer(r);
        });

        // Two clients: one whose EarthLink address refuses connections (its sales go through the
        // relay), one that reaches EarthLink directly.
        const BackendRoute route{relay.baseUrl(), [] { return u"backend"_s; }};
        auto blocked = EarthlinkClient::create(u"t"_s, {u"http://127.0.0.1:9/api/reseller/"_s, nullptr});
        blocked->setRelayRoute(route);
        auto direct = EarthlinkClient::create(u"t"_s, {panel.baseUrl() + u"api/reseller/"_s, nullptr});
        direct->setRelayRoute(route);
        QHash<int, Ending> endings;
        for (int sale = 0; sale < sales; ++sale) {
            const bool viaRelay = random.bounded(100) < 35;
            refusedConnections += viaRelay ? 1 : 0;
            detach(sell(viaRelay ? blocked : direct, sale, &endings));
            // A few at a time, as a reseller's sales come.
            if (sale % 20 == 19)
                QTRY_VERIFY_WITH_TIMEOUT(endings.size() == sale + 1, 120000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(endings.size() == sales, 120000);

        int twice = 0;
        int ranButFailed = 0;
        int done = 0, unknown = 0, failed = 0;
        for (int sale = 0; sale < sales; ++sale) {
            const Ending e = endings.value(sale);
            done += e == Ending::done;
            unknown += e == Ending::unknown;
            failed += e == Ending::failed;
            twice += ranAtPanel.value(sale) > 1;
            ranButFailed += ranAtPanel.value(sale) > 0 && e == Ending::failed;
        }
        qInfo("sales %d (%d with EarthLink unreachable): done %d, outcome unknown %d, failed %d; ran twice %d, "
              "ran but reported failed %d",
            sales, refusedConnections, done, unknown, failed, twice, ranButFailed);
        QCOMPARE(twice, 0);
        QCOMPARE(ranButFailed, 0);
    }
};

QTEST_GUILESS_MAIN(TestElSalesStress)
#include "tst_el_sales_stress.moc"
