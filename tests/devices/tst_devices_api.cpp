// The device monitor's endpoints over real HTTP on 127.0.0.1: what each request carries (a scripted
// server), how bad replies fail, and what the sample backend's network answers.

#include "app/devices/devices_api.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

template <typename T> ApiResult<T> wait(QCoro::Task<ApiResult<T>>&& task)
{
    return QCoro::waitFor(std::move(task));
}

QStringList fieldsOf(const RecordedRequest& request)
{
    QStringList out;
    for (const MultipartPart& part : request.parts)
        out.append(part.name + u'=' + QString::fromUtf8(part.data));
    return out;
}

std::shared_ptr<BackendClient> signedInClient(const QString& baseUrl, const QString& user, const QString& password)
{
    auto signIn = SessionApi(BackendClient::configure(baseUrl, [] { return QString(); })).signIn(user, password);
    const auto result = QCoro::waitFor(std::move(signIn));
    const QString token = result.isSuccess() ? result.value().token : QString();
    return BackendClient::configure(baseUrl, [token] { return token; });
}

} // namespace

class TestDevicesApi : public QObject
{
    Q_OBJECT

private slots:
    void requestsCarryWhatTheySay()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const DevicesApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        backend.setFallback(FakeReply::success(JsonObject{}));

        QVERIFY(wait(api.cachedStatuses(0)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().path, u"orvex-api/devices/cached_statuses.php"_s);
        QCOMPARE(backend.last().query.toString(), u"lite=1"_s);
        QVERIFY(wait(api.cachedStatuses(-5)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"lite=1"_s);
        QVERIFY(wait(api.cachedStatuses(1717)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"since=1717&lite=1"_s);

        QVERIFY(wait(api.freshStatuses(false)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"max_age=180"_s}));
        QVERIFY(wait(api.freshStatuses(true)).isSuccess());
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"force=1"_s, u"max_age=180"_s}));

        QVERIFY(wait(api.deviceDetails(u"d 7"_s)).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/devices/status.php"_s);
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"id=d 7"_s, u"mode=details"_s}));

        backend.enqueue(u"orvex-api/devices/mute.php"_s, FakeReply::success(JsonObject{{"muted_until", 1234}}));
        QCOMPARE(wait(api.muteDevice(u"9"_s, 10080)).value(), 1234);
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"id=9"_s, u"minutes=10080"_s}));

        QVERIFY(wait(api.listDevices()).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/devices/list.php"_s);
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QVERIFY(backend.last().query.isEmpty());
    }

    void badRepliesFail()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const DevicesApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        const QString list = u"orvex-api/devices/list.php"_s;
        backend.enqueue(list, FakeReply::success(JsonObject{{"links", JsonObject{{"a", 1}}}}));
        const ApiResult<DevicesList> wrongShape = wait(api.listDevices());
        QVERIFY(wrongShape.isFailure());
        QCOMPARE(wrongShape.error().code, 0);

        backend.enqueue(u"orvex-api/devices/statuses.php"_s, FakeReply::success(JsonObject{{"statuses", nullptr}}));
        const ApiResult<StatusEntries> fresh = wait(api.freshStatuses(false));
        QVERIFY(fresh.isSuccess());
        QVERIFY(fresh.value().isEmpty());

        // Success without a data object is no mute.
        backend.enqueue(u"orvex-api/devices/mute.php"_s, FakeReply::json(JsonObject{{"status", "success"}}));
        QVERIFY(wait(api.muteDevice(u"1"_s, 60)).isFailure());
        backend.enqueue(u"orvex-api/devices/mute.php"_s, FakeReply::failure(u"Device is locked"_s, 422));
        const ApiResult<qint64> refused = wait(api.muteDevice(u"1"_s, 60));
        QCOMPARE(refused.error().message, u"Device is locked"_s);
        QCOMPARE(refused.error().code, 422);
    }

    void sampleNetwork()
    {
        ScaledClock clock(100);
        QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
        sample::SampleBackend::Options options;
        options.clock = [&now] { return now; };
        sample::SampleBackend sample(options);
        QVERIFY(sample.start() != 0);
        const DevicesApi api(signedInClient(sample.baseUrl(), u"manager"_s, u"manager123"_s));

        const ApiResult<DevicesList> listed = wait(api.listDevices());
        QVERIFY(listed.isSuccess());
        const DevicesList& list = listed.value();
        QCOMPARE(list.towers.size(), 3);
        QVERIFY(list.sectors.size() >= 6);
        QCOMPARE(list.nextSince, now.toSecsSinceEpoch());
        bool linkWithoutSlave = false;
        bool switchWithPorts = false;
        bool muted = false;
        for (const DeviceLink& link : list.links)
            linkWithoutSlave = linkWithoutSlave || !link.slave;
        for (const MonitoredDevice& d : list.sectors)
            muted = muted || d.isMuted(now.toSecsSinceEpoch());
        for (const auto& [id, status] : list.statuses)
            switchWithPorts = switchWithPorts || status.portsTotal > 0;
        QVERIFY(linkWithoutSlave);
        QVERIFY(switchWithPorts);
        QVERIFY(muted);
        QCOMPARE(list.sectors.first().port, 8728); // sent as text

        // Nothing changes within a second; the flapping devices turn in the next minute.
        now = now.addSecs(1);
        QVERIFY(wait(api.cachedStatuses(list.nextSince)).value().statuses.isEmpty());
        now = now.addSecs(61);
        const StatusDelta delta = wait(api.cachedStatuses(list.nextSince)).value();
        QVERIFY(!delta.statuses.isEmpty());
        QCOMPARE(delta.nextSince, now.toSecsSinceEpoch());

        const QString id = list.sectors.first().id;
        const DeviceStatus details = wait(api.deviceDetails(id)).value();
        QVERIFY(!details.tx.isEmpty());
        QVERIFY(!details.clientsList.isEmpty());
        QVERIFY(wait(api.deviceDetails(u"nope"_s)).isFailure());

        QCOMPARE(wait(api.muteDevice(id, 60)).value(), now.toSecsSinceEpoch() + 3600);
        const DevicesList after = wait(api.listDevices()).value();
        QVERIFY(after.sectors.first().isMuted(now.toSecsSinceEpoch()));
        QCOMPARE(wait(api.muteDevice(id, 0)).value(), 0);

        // The collector without the right to see devices is refused, and may never mute.
        const DevicesApi collector(signedInClient(sample.baseUrl(), u"collector"_s, u"collector123"_s));
        QCOMPARE(wait(collector.listDevices()).error().code, 403);
        QCOMPARE(wait(collector.muteDevice(id, 60)).error().code, 403);
    }
};

QTEST_GUILESS_MAIN(TestDevicesApi)
#include "tst_devices_api.moc"
