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

// Blocks the test on one API coroutine. QCoro::waitFor runs a nested event loop until the task
// finishes, so socket events and timers are still handled while the test stands still. The task is
// taken by rvalue reference and moved on, which lets a test pass the call's result straight in.
template <typename T> ApiResult<T> wait(QCoro::Task<ApiResult<T>>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// Flattens a recorded form into "name=value" strings. The parts keep the order in which they were
// sent and a repeated name gives two entries, so a QCOMPARE against this list checks the order and
// number of the fields as well as their values. The data is read as UTF-8 with no
// percent-decoding: the id "d 7" is expected as "id=d 7".
QStringList fieldsOf(const RecordedRequest& request)
{
    QStringList out;
    for (const MultipartPart& part : request.parts)
        out.append(part.name + u'=' + QString::fromUtf8(part.data));
    return out;
}

// Signs in with a first client that has no token yet, then builds a second client for the same
// address whose provider hands out the token received. The token is captured by value, because the
// provider outlives this function.
std::shared_ptr<BackendClient> signedInClient(const QString& baseUrl, const QString& user, const QString& password)
{
    auto signIn = SessionApi(BackendClient::configure(baseUrl, [] { return QString(); })).signIn(user, password);
    const auto result = QCoro::waitFor(std::move(signIn));
    // A failed sign-in is not reported here. It leaves the token null and the function still
    // returns a client, so a test that uses it sees the trouble only in its later requests.
    const QString token = result.isSuccess() ? result.value().token : QString();
    return BackendClient::configure(baseUrl, [token] { return token; });
}

} // namespace

class TestDevicesApi : public QObject
{
    Q_OBJECT

private slots:
    // Each call is followed at once by checks on backend.last(), the request recorded last, so a
    // new call must not be put between a request and its checks.
    void requestsCarryWhatTheySay()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const DevicesApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // This reply serves the calls that have nothing queued for their path. It holds an empty
        // data object, which is enough for the calls below that check only isSuccess().
        backend.setFallback(FakeReply::success(JsonObject{}));

        QVERIFY(wait(api.cachedStatuses(0)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().path, u"orvex-api/devices/cached_statuses.php"_s);
        QCOMPARE(backend.last().query.toString(), u"lite=1"_s);
        // A negative time is treated like zero: "since" is left out, and the query is the same
        // "lite=1" as for the call above. With 1717 it becomes "since=1717&lite=1", with "since"
        // in front.
        QVERIFY(wait(api.cachedStatuses(-5)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"lite=1"_s);
        QVERIFY(wait(api.cachedStatuses(1717)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"since=1717&lite=1"_s);

        QVERIFY(wait(api.freshStatuses(false)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("POST"));
        // "max_age=180" goes out in both cases. Forcing adds "force=1" before it and does not
        // replace it.
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"max_age=180"_s}));
        QVERIFY(wait(api.freshStatuses(true)).isSuccess());
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"force=1"_s, u"max_age=180"_s}));

        QVERIFY(wait(api.deviceDetails(u"d 7"_s)).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/devices/status.php"_s);
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"id=d 7"_s, u"mode=details"_s}));

        // The mute call returns the backend's own muted_until, here 1234, and does not work out an
        // end time from the minutes. The 10080 minutes, seven days, are sent unchanged.
        backend.enqueue(u"orvex-api/devices/mute.php"_s, FakeReply::success(JsonObject{{"muted_until", 1234}}));
        QCOMPARE(wait(api.muteDevice(u"9"_s, 10080)).value(), 1234);
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"id=9"_s, u"minutes=10080"_s}));

        QVERIFY(wait(api.listDevices()).isSuccess());
        QCOMPARE(backend.last().path, u"orvex-api/devices/list.php"_s);
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QVERIFY(backend.last().query.isEmpty());
    }

    // Pins the form fields of the editor's calls, which share one action path and differ in their
    // "action" field. Since fieldsOf keeps the order, moving a field in the API breaks these
    // checks even when the set of fields stays the same.
    void editorRequestsCarryTheirFields()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const DevicesApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        backend.setFallback(FakeReply::success());
        const QString action = u"orvex-api/devices/action.php"_s;
        // The values are positional: tower id, new tower name, type, device name, address, user,
        // password, community, port, interface. The tower id is left blank here because the draft
        // names a new tower, "Hill".
        const DeviceDraft device{
            {}, u"Hill"_s, u"cisco"_s, u"Core"_s, u"10.0.0.2"_s, u"snmp"_s, u"pw"_s, u"v3|SHA|AES|"_s, 0, u"Gi1/0/1"_s};
        // The form's order is not the draft's: the two tower fields come last. Values that are
        // blank or zero are still sent, as "tower_id=" and "port=0" show.
        const QStringList deviceFields{u"category=switch"_s, u"device_name=Core"_s, u"device_type=cisco"_s,
            u"ip_address=10.0.0.2"_s, u"username=snmp"_s, u"password=pw"_s, u"snmp_community=v3|SHA|AES|"_s,
            u"port=0"_s, u"interface_name=Gi1/0/1"_s, u"tower_id="_s, u"new_tower_name=Hill"_s};
        // The id "5" is passed for an add too, but must not appear in the form. Only the edit
        // below sends it, straight after the action.
        QVERIFY(wait(api.saveDevice(false, u"5"_s, u"switch"_s, device)).isSuccess());
        QCOMPARE(backend.last().path, action);
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"action=add"_s} + deviceFields));
        QVERIFY(wait(api.saveDevice(true, u"5"_s, u"switch"_s, device)).isSuccess());
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"action=edit"_s, u"id=5"_s} + deviceFields));

        // Tower id and new tower name come first, then the master and the slave, each as type,
        // name, address, user, password, community, port, interface. This draft uses an existing
        // tower, so here the new name is the blank one.
        const LinkDraft link{u"3"_s, {},
            {u"mikrotik"_s, u"A"_s, u"10.1.0.1"_s, u"admin"_s, u"p"_s, {}, 8729, u"wlan1"_s},
            {u"ubnt"_s, u"B"_s, u"10.1.0.2"_s, u"ubnt"_s, u"q"_s, {}, 0, u"ath0"_s}};
        // The two ends are not symmetrical: the form has "master_port" but no port field for the
        // slave, whose draft port is 0.
        const QStringList linkFields{u"master_name=A"_s, u"master_type=mikrotik"_s, u"master_ip=10.1.0.1"_s,
            u"master_user=admin"_s, u"master_password=p"_s, u"master_community="_s, u"master_port=8729"_s,
            u"master_interface=wlan1"_s, u"slave_name=B"_s, u"slave_type=ubnt"_s, u"slave_ip=10.1.0.2"_s,
            u"slave_user=ubnt"_s, u"slave_password=q"_s, u"slave_community="_s, u"slave_interface=ath0"_s,
            u"tower_id=3"_s, u"new_tower_name="_s};
        const QStringList pair{u"is_link_pair=1"_s};
        // Adding a pair ignores both ids. Editing puts "master_id" and "slave_id" between the pair
        // mark and the link's own fields.
        QVERIFY(wait(api.saveLinkPair(false, u"31"_s, u"32"_s, link)).isSuccess());
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"action=add"_s} + pair + linkFields));
        QVERIFY(wait(api.saveLinkPair(true, u"31"_s, u"32"_s, link)).isSuccess());
        QCOMPARE(fieldsOf(backend.last()),
            (QStringList{u"action=edit"_s} + pair + QStringList{u"master_id=31"_s, u"slave_id=32"_s} + linkFields));
        // Both values must leave "slave_id" out of the form altogether, where the edit above with
        // "32" sends it. The rest of the form stays the same, the slave's fields included.
        for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(u""_s)}) {
            QVERIFY(wait(api.saveLinkPair(true, u"35"_s, none, link)).isSuccess());
            QCOMPARE(fieldsOf(backend.last()),
                (QStringList{u"action=edit"_s} + pair + QStringList{u"master_id=35"_s} + linkFields));
        }

        QVERIFY(wait(api.deleteDevice(u"12"_s)).isSuccess());
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"action=delete"_s, u"id=12"_s}));
        QVERIFY(wait(api.renameTower(u"2"_s, u"North"_s)).isSuccess());
        QCOMPARE(
            fieldsOf(backend.last()), (QStringList{u"action=edit_tower"_s, u"tower_id=2"_s, u"tower_name=North"_s}));
        QVERIFY(wait(api.deleteTower(u"2"_s)).isSuccess());
        QCOMPARE(fieldsOf(backend.last()), (QStringList{u"action=delete_tower"_s, u"tower_id=2"_s}));

        // No data object is needed, but a refusal carries its message; a broken connection is
        // not tried again: the add may have reached the backend.
        backend.enqueue(action, FakeReply::failure(u"Address in use"_s, 422));
        QCOMPARE(wait(api.deleteDevice(u"1"_s)).error().message, u"Address in use"_s);
        // The earlier saves and deletes went to this same path. Without clearing them, the count
        // below would include them and could not show that the cut-off add was sent exactly once.
        backend.clearRequests();
        backend.enqueue(action, FakeReply::truncate());
        QVERIFY(wait(api.saveDevice(false, {}, u"sector"_s, device)).isFailure());
        QCOMPARE(backend.count(action), 1);

        const QString interfaces = u"orvex-api/devices/interfaces.php"_s;
        backend.enqueue(interfaces, FakeReply::success(JsonObject{{"ok", true}, {"default", "ether1"}}));
        // The spaces around the password must survive: " p " goes out untrimmed. With port 0, the
        // flag true and no community, neither "port" nor "snmp_community" is sent. The next call,
        // with 1161, false and "public", sends both.
        const auto read = wait(api.deviceInterfaces({u"mikrotik"_s, u"10.0.0.1"_s, u"admin"_s, u" p "_s, 0, true, {}}));
        QCOMPARE(read.value().defaultName, u"ether1"_s);
        QCOMPARE(backend.last().path, interfaces);
        QCOMPARE(fieldsOf(backend.last()),
            (QStringList{u"device_type=mikrotik"_s, u"ip_address=10.0.0.1"_s, u"username=admin"_s, u"password= p "_s}));
        QVERIFY(wait(api.deviceInterfaces({u"cisco"_s, u"10.0.0.2"_s, {}, {}, 1161, false, u"public"_s})).isSuccess());
        QCOMPARE(fieldsOf(backend.last()),
            (QStringList{u"device_type=cisco"_s, u"ip_address=10.0.0.2"_s, u"username="_s, u"password="_s,
                u"port=1161"_s, u"snmp_community=public"_s}));
    }

    // One run of edits against a single sample backend, where the steps lean on each other: the
    // sector added first is later moved to tower 2, loses that tower, and is deleted last.
    // Reordering the steps changes what the later checks mean.
    void sampleBackendKeepsTheEdits()
    {
        ScaledClock clock(100);
        sample::SampleBackend::Options options;
        // A fixed time keeps the sample network the same on every run, whatever the real date is.
        options.clock = [] { return QDateTime(QDate(2026, 12, 1), QTime(12, 0)); };
        sample::SampleBackend sample(options);
        QVERIFY(sample.start() != 0);
        const DevicesApi api(signedInClient(sample.baseUrl(), u"manager"_s, u"manager123"_s));
        // Fetches the list anew on each call, so the checks see what the backend holds after an
        // edit and not an earlier copy.
        const auto listed = [&api] { return wait(api.listDevices()).value(); };

        const DeviceDraft added{
            {}, u"Hill"_s, u"ubnt"_s, u"Hill sector"_s, u"10.9.0.1"_s, u"ubnt"_s, u"pw"_s, {}, 0, {}};
        QVERIFY(wait(api.saveDevice(false, {}, u"sector"_s, added)).isSuccess());
        DevicesList list = listed();
        QCOMPARE(list.towers.last().name, u"Hill"_s);
        // A copy, not a reference, because the list is assigned again further down while the
        // device's id is needed until the final deletes. The new sector and its new tower are both
        // expected at the end of their lists.
        const MonitoredDevice device = list.sectors.last();
        QCOMPARE(device.ipAddress, u"10.9.0.1"_s);
        QCOMPARE(device.towerId, list.towers.last().id);
        // A second device at that address, and a tower that is gone, are refused with a reason.
        const CommandResult twice = wait(api.saveDevice(false, {}, u"sector"_s, added));
        QCOMPARE(twice.error().code, 422);
        QVERIFY(twice.error().message.contains(u"10.9.0.1"_s));
        // The new tower's name is cleared so that the draft points only to an existing tower by
        // id. Tower 99 is refused and tower 2 accepted. The address is unchanged in both edits, so
        // a device's own address does not count as a duplicate when it is edited.
        DeviceDraft moved = added;
        moved.newTowerName.clear();
        moved.towerId = u"99"_s;
        QVERIFY(wait(api.saveDevice(true, device.id, u"sector"_s, moved)).error().message.contains(u"tower"_s));
        moved.towerId = u"2"_s;
        moved.name = u"Renamed"_s;
        QVERIFY(wait(api.saveDevice(true, device.id, u"sector"_s, moved)).isSuccess());
        QCOMPARE(listed().sectors.last().name, u"Renamed"_s);

        const LinkDraft link{u"1"_s, {}, {u"mikrotik"_s, u"A"_s, u"10.9.1.1"_s, u"admin"_s, u"p"_s, {}, 0, {}},
            {u"mikrotik"_s, u"B"_s, u"10.9.1.2"_s, u"admin"_s, u"p"_s, {}, 0, {}}};
        QVERIFY(wait(api.saveLinkPair(false, {}, std::nullopt, link)).isSuccess());
        const DeviceLink stored = listed().links.last();
        QCOMPARE(stored.slave->ipAddress, u"10.9.1.2"_s);
        // The slave side keeps only its type. Although the stored slave's id is still passed,
        // saving this draft leaves the link with its master alone.
        LinkDraft lone = link;
        lone.slave = {u"mikrotik"_s, {}, {}, {}, {}, {}, 0, {}};
        QVERIFY(wait(api.saveLinkPair(true, stored.master.id, stored.slave->id, lone)).isSuccess());
        QVERIFY(!listed().links.last().slave);

        // Tower names must be unique: once tower 2 is "Ridge", giving tower 1 the same name fails.
        QVERIFY(wait(api.renameTower(u"2"_s, u"Ridge"_s)).isSuccess());
        QVERIFY(wait(api.renameTower(u"1"_s, u"Ridge"_s)).isFailure());
        // Deleting a tower does not delete its devices. The sector moved to tower 2 above no
        // longer carries that tower id, yet its own delete below still succeeds. The second delete
        // fails because the device is gone by then.
        QVERIFY(wait(api.deleteTower(u"2"_s)).isSuccess());
        list = listed();
        QVERIFY(std::none_of(list.towers.cbegin(), list.towers.cend(), [](const Tower& t) { return t.id == u"2"; }));
        QVERIFY(std::none_of(
            list.sectors.cbegin(), list.sectors.cend(), [](const MonitoredDevice& d) { return d.towerId == u"2"; }));
        QVERIFY(wait(api.deleteDevice(device.id)).isSuccess());
        QVERIFY(wait(api.deleteDevice(device.id)).isFailure());

        // Interfaces by type; one address range does not answer, another refuses the sign-in.
        const auto interfaces = [&api](const QString& type, const QString& ip, const QString& user) {
            // Calling value() at once relies on the request itself succeeding. A device that
            // cannot be read is not a failed ApiResult: it comes back as a normal reply with its
            // reason in "error", as the "unreachable" and "auth" checks show.
            return wait(api.deviceInterfaces({type, ip, user, u"p"_s, 0, true, {}})).value();
        };
        const DeviceInterfacesReply mikrotik = interfaces(u"mikrotik"_s, u"10.9.0.5"_s, u"admin"_s);
        QVERIFY(mikrotik.ok);
        QCOMPARE(mikrotik.defaultName, u"ether1"_s);
        QVERIFY(mikrotik.interfaces.size() > 3);
        QVERIFY(interfaces(u"cisco"_s, u"10.9.0.6"_s, {}).ok);
        QCOMPARE(interfaces(u"ubnt"_s, u"192.0.2.7"_s, u"ubnt"_s).error, u"unreachable"_s);
        QCOMPARE(interfaces(u"ubnt"_s, u"198.51.100.7"_s, u"ubnt"_s).error, u"auth"_s);

        // The collector signs in to the same backend but may not edit devices, so the refusal is a
        // 403 rather than the 422 given for bad input.
        const DevicesApi collector(signedInClient(sample.baseUrl(), u"collector"_s, u"collector123"_s));
        QCOMPARE(wait(collector.deleteDevice(u"11"_s)).error().code, 403);
    }

    void badRepliesFail()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const DevicesApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        const QString list = u"orvex-api/devices/list.php"_s;
        // The links arrive as an object where the list reader needs another shape. The reply
        // itself was a success, so the error has code 0 and not an HTTP status, unlike the 422 at
        // the end of this test.
        backend.enqueue(list, FakeReply::success(JsonObject{{"links", JsonObject{{"a", 1}}}}));
        const ApiResult<DevicesList> wrongShape = wait(api.listDevices());
        QVERIFY(wrongShape.isFailure());
        QCOMPARE(wrongShape.error().code, 0);

        // Null statuses are read as no entries, so this call succeeds with an empty result. Only
        // the shape above is treated as an error.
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

    // Walks through the network the sample backend starts with, moving its clock by hand to see
    // which statuses change and when.
    void sampleNetwork()
    {
        ScaledClock clock(100);
        QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
        sample::SampleBackend::Options options;
        // The clock captures "now" by reference, so assigning to it below moves the backend's time
        // without any waiting. It must be declared before the backend and outlive it.
        options.clock = [&now] { return now; };
        sample::SampleBackend sample(options);
        QVERIFY(sample.start() != 0);
        const DevicesApi api(signedInClient(sample.baseUrl(), u"manager"_s, u"manager123"_s));

        const ApiResult<DevicesList> listed = wait(api.listDevices());
        QVERIFY(listed.isSuccess());
        const DevicesList& list = listed.value();
        QCOMPARE(list.towers.size(), 3);
        QVERIFY(list.sectors.size() >= 6);
        // The list hands out the backend's current time as the starting point for the next delta.
        // The cachedStatuses calls below pass it back as "since".
        QCOMPARE(list.nextSince, now.toSecsSinceEpoch());
        // The sample data must contain these three special cases. Each flag is or-ed over its
        // whole list, so one match anywhere is enough and later entries cannot clear it.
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
        // Together with the second before, this is 62 seconds after the list was read: 12:01:02
        // against 12:00:00. The delta still asks from the list's own time, and its nextSince moves
        // on to the new "now".
        now = now.addSecs(61);
        const StatusDelta delta = wait(api.cachedStatuses(list.nextSince)).value();
        QVERIFY(!delta.statuses.isEmpty());
        QCOMPARE(delta.nextSince, now.toSecsSinceEpoch());

        const QString id = list.sectors.first().id;
        const DeviceStatus details = wait(api.deviceDetails(id)).value();
        QVERIFY(!details.tx.isEmpty());
        QVERIFY(!details.clientsList.isEmpty());
        QVERIFY(wait(api.deviceDetails(u"nope"_s)).isFailure());

        // Sixty minutes become 3600 seconds added to the backend's time. The list is then read
        // again to show that the mute was stored, and a mute of 0 minutes lifts it and returns 0.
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
