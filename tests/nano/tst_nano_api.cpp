// The Nano endpoints over real HTTP on 127.0.0.1: what each request carries (a scripted server)
// and what the sample backend's world answers.

#include "app/nano/nano_api.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// QCoro::waitFor runs a nested event loop until the task ends, so the HTTP replies are still
// delivered while the test function stands still. It needs the application object that the main
// macro at the end creates.
template <typename T> ApiResult<T> wait(QCoro::Task<ApiResult<T>>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// Keeps the order of the parts and any repeated name, so comparing the result with a fixed list
// also catches an extra, missing or moved field.
QStringList fieldNames(const RecordedRequest& request)
{
    QStringList names;
    for (const MultipartPart& part : request.parts)
        names.append(part.name);
    return names;
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every slot builds its own backend and
// client, so no scripted reply or token passes from one test to the next.
class TestNanoApi : public QObject
{
    Q_OBJECT

private slots:
    void requestsCarryOnlyWhatIsGiven()
    {
        FakeBackend backend;
        const NanoApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        const QString path = NanoApi::kPath;
        // One reply serves every call in this test: reading() takes "status" from it and
        // addFound() takes "added". The other calls must succeed although it holds none of their
        // own data.
        backend.setDefault(path, FakeReply::success(JsonObject{{"status", "online"}, {"added", 2}}));

        // Arguments left empty must be absent from the form, not sent as empty fields.
        QVERIFY(wait(api.reading(u"10.0.0.2"_s, {}, {})).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(fieldNames(backend.last()), (QStringList{u"action"_s, u"ip"_s}));
        QCOMPARE(backend.last().field(u"action"_s), u"reading"_s);

        // The other way to name a radio is by router and user; now the ip field is the one left
        // out.
        QCOMPARE(wait(api.reading({}, u"1"_s, u"ali"_s)).value().status, u"online"_s);
        QCOMPARE(fieldNames(backend.last()), (QStringList{u"action"_s, u"router_id"_s, u"username"_s}));

        QVERIFY(wait(api.cached({})).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().query.toString(), u"action=cached"_s);
        QVERIFY(wait(api.subscriberConfig({}, u"1"_s, u"ali"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"action=sub_cfg&router_id=1&username=ali"_s);

        const QList<NanoAddressOf> items{{u"ali"_s, u"10.0.0.2"_s}, {u"omar"_s, u"10.0.0.3"_s}};
        // The 2 comes from "added" in the scripted reply, not from the length of items, which
        // happens to match.
        QCOMPARE(wait(api.addFound(u"1"_s, items)).value(), 2);
        QCOMPARE(fieldNames(backend.last()), (QStringList{u"action"_s, u"router_id"_s, u"items"_s}));
        QCOMPARE(backend.last().field(u"items"_s),
            u"[{\"u\":\"ali\",\"ip\":\"10.0.0.2\"},{\"u\":\"omar\",\"ip\":\"10.0.0.3\"}]"_s);

        QVERIFY(wait(api.reportTargets(items)).isSuccess());
        QCOMPARE(fieldNames(backend.last()), (QStringList{u"action"_s, u"targets"_s}));
    }

    void addFoundCountMustBeANumber()
    {
        FakeBackend backend;
        const NanoApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // The queued replies are used up in order, one for each call below. 3.9 is cut to 3, not
        // rounded to 4; a missing count reads as 0; text in its place fails the whole call.
        backend.enqueue(NanoApi::kPath, FakeReply::success(JsonObject{{"added", 3.9}}));
        backend.enqueue(NanoApi::kPath, FakeReply::success(JsonObject{}));
        backend.enqueue(NanoApi::kPath, FakeReply::success(JsonObject{{"added", "many"}}));
        QCOMPARE(wait(api.addFound(u"1"_s, {})).value(), 3);
        QCOMPARE(wait(api.addFound(u"1"_s, {})).value(), 0);
        QVERIFY(wait(api.addFound(u"1"_s, {})).isFailure());
    }

    // The search over all devices may take minutes; an ordinary read still gives up at its usual time.
    void searchWaitsLongerThanAReading()
    {
        // At a thousandfold speed the 90 second delay below passes in about 90 ms of real time.
        ScaledClock clock(1000.0);
        FakeBackend backend;
        const NanoApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // The same delay serves both calls, so the test pins the two limits around it: the search
        // waits more than 90 seconds, a reading less.
        const auto slow = FakeReply::success(JsonObject{{"devices", 4}}).after(std::chrono::seconds(90));
        backend.enqueue(NanoApi::kPath, slow);
        const auto found = wait(api.findAll(u"1"_s));
        QVERIFY(found.isSuccess());
        QCOMPARE(found.value().devices, 4);
        backend.setDefault(NanoApi::kPath, slow);
        QVERIFY(wait(api.reading(u"10.0.0.2"_s, {}, {})).isFailure());
    }

    // The sample world holds radios of every kind among the seeded subscribers.
    void sampleWorldAnswersEveryAction()
    {
        sample::SampleBackend::Options options;
        // The date and the clock are fixed to the same day, so the seeded world does not change
        // with the day the test runs.
        options.today = QDate(2026, 3, 10);
        options.clock = [] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); };
        sample::SampleBackend server(options);
        QVERIFY(server.start() != 0);
        QString token;
        // The token is captured by reference: sign-in goes out while it is still empty, and
        // requests made after the assignment below carry the new one through the same client.
        const auto client = BackendClient::configure(server.baseUrl(), [&token] { return token; });
        const auto signedIn = wait(SessionApi(client).signIn(u"manager"_s, u"manager123"_s));
        QVERIFY(signedIn.isSuccess());
        token = signedIn.value().token;
        const NanoApi api(client);

        const auto settings = wait(api.settings());
        QVERIFY(settings.isSuccess());
        QVERIFY(!settings.value().username.isEmpty());

        const auto snapshot = wait(api.cached(u"1"_s));
        QVERIFY(snapshot.isSuccess());
        const NanoSavedLogins& n = snapshot.value();
        QSet<QString> kinds;
        // Sorts online radios by signal: -65 is still good, -70 and -75 are fair, -76 is weak. A
        // radio that is online without a signal goes in under its plain status.
        for (const NanoReading& r : n.byIp) {
            if (r.isOnline() && r.signalDbm)
                kinds.insert(*r.signalDbm >= -65 ? u"good"_s : *r.signalDbm < -75 ? u"weak"_s : u"fair"_s);
            else if (r.status == u"offline"_s && r.lastOk)
                kinds.insert(u"offline"_s);
            else
                kinds.insert(r.status);
        }
        // Fair is not demanded. The message names the kind that is missing, which a bare QVERIFY
        // would not show.
        for (const QString& kind : {u"good"_s, u"weak"_s, u"offline"_s, u"auth_error"_s, u"unsupported"_s})
            QVERIFY2(kinds.contains(kind), qPrintable(kind));
        QVERIFY(!n.cfg.isEmpty());
        QVERIFY(n.logins.tplink.set);
        QVERIFY(!n.det.isEmpty());

        // A subscriber who dials on his own router is read at his radio's own address.
        const QString routed = n.cfg.firstKey();
        // No address is given, so the backend has to find the radio from the router and the
        // username.
        const auto byUser = wait(api.reading({}, u"1"_s, routed));
        QVERIFY(byUser.isSuccess());
        // The address carries an http prefix on purpose; it must lead to the same radio as the
        // lookup by user.
        const auto byAddress = wait(api.reading(u"http://"_s + n.cfg.first().nanoIp, {}, {}));
        QCOMPARE(byAddress.value().status, byUser.value().status);
        const auto setup = wait(api.subscriberConfig({}, u"1"_s, routed));
        QVERIFY(setup.value().cfg && setup.value().cfg->onRouter());

        const auto found = wait(api.findAll(u"1"_s));
        QVERIFY(found.isSuccess());
        const NanoDiscoveryResult& d = found.value();
        QVERIFY(d.found > 0);
        // Each online subscriber falls into exactly one of the four outcomes, so the counts add up
        // to the number online, and there is one row for each.
        QCOMPARE(d.found + d.maybe + d.none + d.ok, d.online);
        QCOMPARE(d.rows.size(), d.online);

        const NanoDiscoveryRow row = d.rows.first();
        // Two pairs go in but the count is 1, because a name the backend does not know is skipped
        // without failing the request.
        QCOMPARE(wait(api.addFound(u"1"_s, {{row.u, u"192.168.77.7"_s}, {u"nobody"_s, u"1.2.3.4"_s}})).value(), 1);
        // Read back through a new snapshot, which shows that the address was stored and not merely
        // counted.
        QCOMPARE(wait(api.cached(u"1"_s)).value().saved.value(row.u), u"192.168.77.7"_s);
        QCOMPARE(wait(api.reportTargets({{row.u, row.ip}})).value(), 1);

        // Another manager's router is refused.
        QVERIFY(wait(api.cached(u"999"_s)).isFailure());
    }
};

// HTTP and coroutines need an event loop but no widgets, so a QCoreApplication is enough and the
// test runs without a display.
QTEST_GUILESS_MAIN(TestNanoApi)
#include "tst_nano_api.moc"
