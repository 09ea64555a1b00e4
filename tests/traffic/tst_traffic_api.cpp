// The traffic endpoints over real HTTP on 127.0.0.1: what each request carries and how a failed
// live sample stays one request (a scripted server), and what the sample backend answers.

#include "app/session/session_api.h"
#include "app/traffic/traffic_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// QCoro::waitFor runs a local event loop until the task finishes, so the test bodies can be plain
// steps in order. The task comes in as an rvalue because a QCoro task can be moved but not copied.
template <typename T> ApiResult<T> wait(QCoro::Task<ApiResult<T>>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// Signs in with one client and returns a second. The first has an empty token because none exists
// yet; the second hands out the token that sign-in returned. A failed sign-in isn't reported here:
// the client then simply carries an empty token.
std::shared_ptr<BackendClient> signedInClient(const QString& baseUrl)
{
    // The SessionApi is a temporary that is gone at the end of this statement, before the wait
    // below, so the sign-in task has to finish without that object.
    auto signIn
        = SessionApi(BackendClient::configure(baseUrl, [] { return QString(); })).signIn(u"manager"_s, u"manager123"_s);
    const auto result = QCoro::waitFor(std::move(signIn));
    const QString token = result.isSuccess() ? result.value().token : QString();
    // The token is captured by value because the client keeps the lambda after this function has
    // returned.
    return BackendClient::configure(baseUrl, [token] { return token; });
}

} // namespace

// The first two tests script the server's replies and look at the requests that arrived; the third
// talks to the sample backend and looks at the records that come back.
class TestTrafficApi : public QObject
{
    Q_OBJECT

private slots:
    // Every request here gets the same empty object as its reply. That is enough for the readers
    // to succeed, so the checks can be about the last request alone.
    void requestsCarryTheirQueries()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const TrafficApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        backend.setFallback(FakeReply::success(JsonObject{}));

        // With no extra interfaces and no rate wanted, the extra and rate keys are left out
        // altogether, not sent empty.
        QVERIFY(wait(api.liveTraffic({}, u"ether1"_s, u"7"_s, false)).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/router/traffic.php"_s);
        QCOMPARE(backend.last().query.toString(), u"router_id=7&interface_name=ether1"_s);
        // The extras travel as one comma-joined value. The query is compared fully decoded, so it
        // doesn't matter whether the comma was percent-encoded on the way.
        QVERIFY(wait(api.liveTraffic({u"e2"_s, u"e3"_s}, u"ether1"_s, u"7"_s, true)).isSuccess());
        QCOMPARE(backend.last().query.toString(QUrl::FullyDecoded),
            u"router_id=7&interface_name=ether1&extra=e2,e3&rate=1"_s);

        // The caller gives no sample count: the 28 comes from the API, and it equals the number of
        // points LiveTrafficSeries keeps.
        QVERIFY(wait(api.trafficHistory(u"ether1"_s, u"7"_s)).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/traffic/history.php"_s);
        QCOMPARE(backend.last().query.toString(), u"router_id=7&interface_name=ether1&samples=28"_s);

        const DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 7)};
        QVERIFY(wait(api.trafficUsageTotals(u"7"_s, march)).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/reseller/traffic_usage.php"_s);
        QCOMPARE(backend.last().query.toString(), u"action=totals&router_id=7&from=2026-03-01&to=2026-03-07"_s);
        QVERIFY(wait(api.trafficUsageSeries(u"7"_s, u"__total"_s, march)).isSuccess());
        QCOMPARE(backend.last().query.toString(),
            u"action=series&router_id=7&iface=__total&from=2026-03-01&to=2026-03-07"_s);

        QVERIFY(wait(api.networkAlerts(u"7"_s)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().query.toString(), u"action=list&router_id=7"_s);
        // An acknowledgement changes state, so it is a POST with the action and router among its
        // fields, and the alert keys go as the text of one JSON array.
        QVERIFY(wait(api.ackNetworkAlerts(u"7"_s, {u"a1"_s, u"b7"_s})).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(backend.last().fields(), (QStringList{u"action=ack"_s, u"router_id=7"_s, uR"(keys=["a1","b7"])"_s}));
    }

    // The request counts add up over the whole test: 1 after the 503 and 2 after the 502, so each
    // failed sample cost exactly one request.
    void aFailedSampleIsNotSentAgain()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const TrafficApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        const QString live = u"orvex-api/router/traffic.php"_s;
        backend.setDefault(live, FakeReply::failure(u"busy"_s, 503));
        QVERIFY(wait(api.liveTraffic({}, u"e1"_s, u"1"_s, false)).isFailure());
        QCOMPARE(backend.count(live), 1);
        backend.setDefault(live, FakeReply::failure(u"gateway"_s, 502));
        QVERIFY(wait(api.liveTraffic({}, u"e1"_s, u"1"_s, false)).isFailure());
        QCOMPARE(backend.count(live), 2);
        // Other reads keep the client's retries.
        const QString history = u"orvex-api/traffic/history.php"_s;
        // The queued replies are used in order: the first try meets the 503 and the second the
        // success. A successful result with a count of 2 therefore shows one retry.
        backend.enqueue(history, FakeReply::failure(u"busy"_s, 503));
        backend.enqueue(history, FakeReply::success(JsonObject{}));
        QVERIFY(wait(api.trafficHistory(u"e1"_s, u"1"_s)).isSuccess());
        QCOMPARE(backend.count(history), 2);
    }

    // The steps build on each other: the clock moves on by a second, then a feeder is stored, then
    // an alert is acknowledged. Moving a block changes what the later ones see.
    void sampleBackendAnswers()
    {
        ScaledClock clock(100);
        QDateTime now(QDate(2026, 3, 10), QTime(15, 30));
        sample::SampleBackend::Options options;
        options.today = now.date();
        // The server's clock reads the local variable by reference, so changing it later moves the
        // server's time. It is declared before the server and so outlives it.
        options.clock = [&now] { return now; };
        sample::SampleBackend server(options);
        QVERIFY(server.start() > 0);
        const TrafficApi api(signedInClient(server.baseUrl()));

        const ApiResult<LiveTrafficSample> first = wait(api.liveTraffic({u"ether2"_s}, u"ether1"_s, u"1"_s, true));
        QVERIFY(first.isSuccess());
        QVERIFY(first.value().rxMbps > 0);
        // The link rate was asked for in this call. The next call doesn't ask, and its record has
        // no rate.
        QCOMPARE(first.value().rateMbps, std::optional<double>(1000));
        // One entry for the main interface and one for the single extra, which comes second.
        QCOMPARE(first.value().interfaces.size(), 2);
        QCOMPARE(first.value().interfaces[1].interface, u"ether2"_s);
        now = now.addSecs(1);
        const ApiResult<LiveTrafficSample> next = wait(api.liveTraffic({}, u"ether1"_s, u"1"_s, false));
        QVERIFY(!next.value().rateMbps);
        QVERIFY(next.value().rxMbps != first.value().rxMbps);
        QVERIFY(wait(api.liveTraffic({}, u"ether1"_s, u"99"_s, false)).isFailure());

        const ApiResult<TrafficHistory> history = wait(api.trafficHistory(u"ether1"_s, u"1"_s));
        QCOMPARE(history.value().series.size(), 28);
        QVERIFY(history.value().series.last().rxBps > 0);

        // Nothing is counted until the manager watches a feeder.
        const DateRange today{now.date(), now.date()};
        const ApiResult<TrafficUsageTotals> idle = wait(api.trafficUsageTotals(u"1"_s, today));
        QVERIFY(idle.isSuccess());
        QVERIFY(!idle.value().watching);
        // Writes the list straight into the preferences of the user the client signed in as. The
        // key ends in the router id used by the requests, and version 2 is the form whose metric
        // parseFeeders takes as written.
        server.world().userByUsername(u"manager"_s)->uiPrefs["traffic_feeders|1"]
            = R"([{"name":"ether2","label":"Line A","metric":"tx","v":2}])";
        const TrafficUsageTotals totals = wait(api.trafficUsageTotals(u"1"_s, today)).value();
        QVERIFY(totals.watching);
        QVERIFY(totals.hasMain());
        QCOMPARE(totals.ifaces.size(), 2);
        QCOMPARE(totals.ifaces[1].label, u"Line A"_s);
        QVERIFY(totals.down > 0);
        QVERIFY(totals.since);

        const TrafficUsageSeries hours = wait(api.trafficUsageSeries(u"1"_s, u"__total"_s, today)).value();
        QCOMPARE(hours.bucket, u"hour"_s);
        QCOMPARE(hours.points.size(), 16); // 00:00 to 15:00
        qint64 sum = 0;
        for (const UsageBucket& b : hours.points)
            sum += b.down;
        // The hourly points must add up to the total for the same day. Both are asked for with the
        // clock standing still.
        QCOMPARE(sum, totals.down);
        // Seven days ending today, 4 to 10 March, which gives the seven daily points below.
        const DateRange week = usagePeriodRange(UsagePeriod::d7, std::nullopt, now);
        const TrafficUsageSeries days = wait(api.trafficUsageSeries(u"1"_s, u"ether2"_s, week)).value();
        QCOMPARE(days.bucket, u"day"_s);
        QCOMPARE(days.points.size(), 7);
        // From 30 November to 10 March, long enough for the backend to answer in months.
        const DateRange long_{now.date().addDays(-100), now.date()};
        QCOMPARE(wait(api.trafficUsageSeries(u"1"_s, u"__total"_s, long_)).value().bucket, u"month"_s);

        const NetworkAlerts alerts = wait(api.networkAlerts(u"1"_s)).value();
        QSet<QString> kinds;
        for (const NetworkAlert& a : alerts.alerts)
            kinds.insert(a.kind);
        // Compared as a set, so neither the order of the alerts nor two of one kind matter.
        QCOMPARE(kinds, (QSet<QString>{u"deth"_s, u"lanoff"_s, u"lan10"_s, u"sig"_s}));
        QCOMPARE(alerts.unacked, alerts.alerts.size());
        // The answer to an acknowledgement is the updated list itself. Reading the list again must
        // give the same, which shows that the change was stored.
        const NetworkAlerts acked = wait(api.ackNetworkAlerts(u"1"_s, {alerts.alerts[0].key})).value();
        QCOMPARE(acked.unacked, alerts.unacked - 1);
        QVERIFY(acked.alerts[0].acked);
        QCOMPARE(wait(api.networkAlerts(u"1"_s)).value(), acked);
    }
};

QTEST_GUILESS_MAIN(TestTrafficApi)
#include "tst_traffic_api.moc"
