// The devices area's changes: adding, editing and deleting devices and link pairs, renaming and
// deleting towers ("action.php"), and the interfaces a device reports ("interfaces.php").

#include "sample_backend/devices_world.h"
#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Brings the owner's network up to the present before a change is made, so that the edit works on
// the states a reading at this moment would show.
DevicesNetwork& editedNetwork(const Call& call)
{
    const qint64 now = call.world.now().toSecsSinceEpoch();
    DevicesNetwork& network = call.world.devices().networkOf(call.ownerId, now);
    network.advance(now);
    return network;
}

// One more than the highest numeric id in use: ids 11 to 35 give 36, an empty network gives 1. An
// id that is no number counts as 0. Once the device with the highest id is deleted, its id is
// handed out again.
QString nextDeviceId(const DevicesNetwork& network)
{
    qint64 top = 0;
    for (const SampleDevice& d : network.devices)
        top = std::max(top, d.id.toLongLong());
    return QString::number(top + 1);
}

// The pointer goes into the towers list itself, so it holds only until a tower is added or
// removed.
SampleTower* listedTower(DevicesNetwork& network, const QString& id)
{
    for (SampleTower& t : network.towers)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Another device (not `except`) at the same address.
bool addressTaken(const DevicesNetwork& network, const QString& ip, const QStringList& except)
{
    return std::any_of(network.devices.cbegin(), network.devices.cend(),
        [&](const SampleDevice& d) { return !except.contains(d.id) && d.ip.compare(ip, Qt::CaseInsensitive) == 0; });
}

// The tower the request names: a new one by "new_tower_name", a listed one by "tower_id", or none.
std::variant<QString, Reply> chosenTower(const Call& call, DevicesNetwork& network)
{
    // A new name wins over "tower_id" and the tower is added at once. Callers therefore run this
    // after their other checks; earlier, a request refused later on would leave its new tower
    // behind.
    const QString newName = call.text(u"new_tower_name").trimmed();
    if (!newName.isEmpty()) {
        qint64 top = 0;
        for (const SampleTower& t : network.towers)
            top = std::max(top, t.id.toLongLong());
        network.towers.append({QString::number(top + 1), newName});
        return network.towers.last().id;
    }
    const QString id = call.text(u"tower_id").trimmed();
    if (!id.isEmpty() && !listedTower(network, id))
        return Reply::unprocessable(u"That tower no longer exists."_s);
    // An empty id is a valid answer: the device then stands on no tower.
    return id;
}

// A device's fields as a request names them (`prefix` "" with the device form's names, or
// "master_"/"slave_" with the link form's).
struct DeviceFields
{
    QString name, type, ip, user, password, community, interfaceName;
    int port = 0;
};

// The sign-in name, password and community are taken as sent, since spaces may belong to them; the
// other texts are trimmed. A port that is missing or no number becomes 0.
DeviceFields deviceFieldsOf(const Call& call)
{
    return {call.text(u"device_name").trimmed(), call.text(u"device_type").trimmed(),
        call.text(u"ip_address").trimmed(), call.text(u"username"), call.text(u"password"),
        call.text(u"snmp_community"), call.text(u"interface_name").trimmed(), call.text(u"port").trimmed().toInt()};
}

// Reads the same fields under the link form's shorter names, so the prefix "slave_" asks for
// "slave_ip". Only the master's port is read; for the far end it is 0 whatever the request holds.
DeviceFields endFieldsOf(const Call& call, const QString& prefix)
{
    const auto field = [&](const QString& name) { return call.text(QString(prefix + name)); };
    return {field(u"name"_s).trimmed(), field(u"type"_s).trimmed(), field(u"ip"_s).trimmed(), field(u"user"_s),
        field(u"password"_s), field(u"community"_s), field(u"interface"_s).trimmed(),
        prefix == u"master_" ? field(u"port"_s).trimmed().toInt() : 0};
}

// Overwrites each field the forms carry, also with an empty value, so a form must send the values
// it wants kept. The id, category, tower, state and alert flag are left for the caller.
void applyFields(SampleDevice& d, const DeviceFields& f)
{
    d.name = f.name;
    d.type = f.type;
    d.ip = f.ip;
    d.username = f.user;
    d.password = f.password;
    d.community = f.community;
    d.port = f.port;
    // From here on the port goes out as a JSON number, even for a seeded device whose port was
    // sent as text.
    d.portAsText = false;
    d.interfaceName = f.interfaceName;
    // How the device is read follows from its type alone, so saving a device that was read by ping
    // moves it to "snmp" or "api". The status JSON depends on this: it gives a temperature for
    // online "snmp" devices and no load for "ping".
    d.via = f.type == u"ruijie" || f.type == u"cisco" ? u"snmp"_s : u"api"_s;
}

// Sets what the forms do not carry; applyFields has to follow for the name, type, address and
// sign-in. The device counts as online from `now`, and a link's far end starts out unwatched by
// the alerts.
SampleDevice newDevice(const QString& id, const QString& category, const QString& towerId, qint64 now)
{
    SampleDevice d;
    d.id = id;
    d.category = category;
    d.towerId = towerId;
    d.alertMonitored = category != u"link_slave";
    d.createdAt = QDateTime::fromSecsSinceEpoch(now).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    d.state = u"online"_s;
    d.since = now;
    d.changedAt = now;
    d.version = u"1.0"_s;
    return d;
}

// `role` is the form's prefix, so the refusal names the field as the request spells it, such as
// "master_ip". The type is checked before the address.
std::optional<Reply> refuseFields(const DeviceFields& f, const QString& role)
{
    if (f.type.isEmpty())
        return Reply::missingField(role + u"type"_s);
    if (f.ip.isEmpty())
        return Reply::missingField(role + u"ip"_s);
    return std::nullopt;
}

Reply duplicateAddress(const QString& ip)
{
    return Reply::unprocessable(u"A device with the address %1 is already monitored."_s.arg(ip));
}

Reply saveDevice(const Call& call, DevicesNetwork& network, bool edit)
{
    const DeviceFields f = deviceFieldsOf(call);
    if (f.type.isEmpty())
        return Reply::missingField(u"device_type"_s);
    if (f.ip.isEmpty())
        return Reply::missingField(u"ip_address"_s);
    const QString category = call.text(u"category").trimmed();
    if (category != u"sector" && category != u"switch")
        return Reply::unprocessable(u"\"category\" must be sector or switch."_s);
    const QString id = call.text(u"id").trimmed();
    SampleDevice* edited = edit ? network.device(id) : nullptr;
    // An end of a link is refused here as if it did not exist. Saving it through this form would
    // give it the category sector or switch while a link still pointed to it.
    if (edit && (!edited || (edited->category != u"sector" && edited->category != u"switch")))
        return Reply::notFound(u"No such device."_s);
    // When editing, the device's own id is left out of the search, or saving it with an unchanged
    // address would be refused as a duplicate.
    if (addressTaken(network, f.ip, edit ? QStringList{id} : QStringList{}))
        return duplicateAddress(f.ip);
    const auto tower = chosenTower(call, network);
    if (const Reply* refused = std::get_if<Reply>(&tower))
        return *refused;
    const qint64 now = call.world.now().toSecsSinceEpoch();
    if (!edited) {
        network.devices.append(newDevice(nextDeviceId(network), category, {}, now));
        // The pointer is taken after the append, because appending can move the list's elements.
        edited = &network.devices.last();
    }
    applyFields(*edited, f);
    // Set for edits too, so an edit can turn a sector into a switch and back.
    edited->category = category;
    edited->towerId = std::get<QString>(tower);
    json::object data;
    data["id"] = text(edited->id);
    return Reply::success(std::move(data), edit ? u"Device saved."_s : u"Device added."_s);
}

Reply saveLinkPair(const Call& call, DevicesNetwork& network, bool edit)
{
    const DeviceFields master = endFieldsOf(call, u"master_"_s);
    const DeviceFields slave = endFieldsOf(call, u"slave_"_s);
    // Only the master must be complete. The far end is optional, and its empty address is what
    // marks a link without one.
    if (auto refused = refuseFields(master, u"master_"_s))
        return *refused;
    SampleLink* link = nullptr;
    const QString masterId = call.text(u"master_id").trimmed();
    const QString slaveId = call.text(u"slave_id").trimmed();
    if (edit) {
        for (SampleLink& l : network.links)
            if (l.masterId == masterId)
                link = &l;
        if (!link)
            return Reply::notFound(u"No such link."_s);
        // "slave_id" may be left out, but when sent it must be the stored far end. For a link
        // without a far end the stored id is empty, so any id sent is refused.
        if (!slaveId.isEmpty() && link->slaveId != slaveId)
            return Reply::unprocessable(u"That device is not this link's far end."_s);
    }
    // Both ends of the edited link are exempt from the address check, so an edit may swap the two
    // addresses between them.
    const QStringList own = link ? QStringList{link->masterId, link->slaveId} : QStringList{};
    if (addressTaken(network, master.ip, own))
        return duplicateAddress(master.ip);
    // The two requested addresses are also compared with each other: neither is stored yet, so
    // addressTaken cannot see that clash.
    if (!slave.ip.isEmpty() && (addressTaken(network, slave.ip, own) || slave.ip == master.ip))
        return duplicateAddress(slave.ip);
    const auto tower = chosenTower(call, network);
    if (const Reply* refused = std::get_if<Reply>(&tower))
        return *refused;
    const QString towerId = std::get<QString>(tower);
    const qint64 now = call.world.now().toSecsSinceEpoch();
    if (!link) {
        network.devices.append(newDevice(nextDeviceId(network), u"link_master"_s, towerId, now));
        // The link starts with an empty far end; the code below fills it in, the same way as for
        // an existing link that gains one.
        network.links.append({network.devices.last().id, QString()});
        link = &network.links.last();
    }
    // The master is looked up by id and finished with before a far end is appended below, since
    // that append may move the devices and leave `m` dangling.
    SampleDevice* m = network.device(link->masterId);
    applyFields(*m, master);
    m->towerId = towerId;
    if (slave.ip.isEmpty()) {
        // A far end left empty: the link has none any more.
        const QString gone = link->slaveId;
        link->slaveId.clear();
        // The id was copied before the link was cleared, as it is still needed here to find the
        // device. With no former far end `gone` is empty and nothing is removed.
        network.devices.removeIf([&](const SampleDevice& d) { return !gone.isEmpty() && d.id == gone; });
    } else {
        // An existing far end keeps its id and state and only takes the new fields; a device is
        // created just when the link had none.
        if (link->slaveId.isEmpty()) {
            const QString id = nextDeviceId(network);
            network.devices.append(newDevice(id, u"link_slave"_s, towerId, now));
            link->slaveId = id;
        }
        SampleDevice* s = network.device(link->slaveId);
        applyFields(*s, slave);
        s->towerId = towerId;
    }
    return Reply::success({}, edit ? u"Link saved."_s : u"Link added."_s);
}

// Deleting master 31 of the link 31-32 removes both devices and the link. Deleting 32 removes only
// that device and leaves 31 linked to nothing.
Reply deleteDevice(const Call& call, DevicesNetwork& network)
{
    const QString id = call.text(u"id").trimmed();
    if (id.isEmpty())
        return Reply::missingField(u"id"_s);
    if (!network.device(id))
        return Reply::notFound(u"No such device."_s);
    // A master takes its link (and far end) along; a far end leaves its link without one.
    QStringList gone{id};
    for (SampleLink& l : network.links) {
        if (l.masterId == id && !l.slaveId.isEmpty())
            gone.append(l.slaveId);
        if (l.slaveId == id)
            l.slaveId.clear();
    }
    // The links go only after the loop has noted their far ends; removed earlier, the far end
    // would stay behind as a device that no link names.
    network.links.removeIf([&](const SampleLink& l) { return l.masterId == id; });
    network.devices.removeIf([&](const SampleDevice& d) { return gone.contains(d.id); });
    return Reply::success({}, u"Device deleted."_s);
}

Reply renameTower(const Call& call, DevicesNetwork& network)
{
    SampleTower* tower = listedTower(network, call.text(u"tower_id").trimmed());
    if (!tower)
        return Reply::notFound(u"No such tower."_s);
    const QString name = call.text(u"tower_name").trimmed();
    if (name.isEmpty())
        return Reply::unprocessable(u"The tower needs a name."_s);
    // The tower itself is skipped, so saving it under its present name succeeds. Names are
    // compared exactly, including upper and lower case.
    if (std::any_of(network.towers.cbegin(), network.towers.cend(),
            [&](const SampleTower& t) { return t.id != tower->id && t.name == name; }))
        return Reply::unprocessable(u"Another tower is already named %1."_s.arg(name));
    tower->name = name;
    return Reply::success({}, u"Tower renamed."_s);
}

Reply deleteTower(const Call& call, DevicesNetwork& network)
{
    const QString id = call.text(u"tower_id").trimmed();
    if (!listedTower(network, id))
        return Reply::notFound(u"No such tower."_s);
    // `id` is a copy of the request's text, so it can still be used to clear the devices after the
    // tower itself is gone.
    network.towers.removeIf([&](const SampleTower& t) { return t.id == id; });
    // Its devices stay, on no tower.
    for (SampleDevice& d : network.devices)
        if (d.towerId == id)
            d.towerId.clear();
    return Reply::success({}, u"Tower deleted."_s);
}

// "is_link_pair" matters only for adding and editing. Deleting takes any device's id and finds out
// from the links whether it is part of a pair.
Reply deviceAction(const Call& call)
{
    DevicesNetwork& network = editedNetwork(call);
    const QString action = call.text(u"action").trimmed();
    const bool pair = call.text(u"is_link_pair").trimmed() == u"1";
    if (action == u"add" || action == u"edit")
        return pair ? saveLinkPair(call, network, action == u"edit") : saveDevice(call, network, action == u"edit");
    if (action == u"delete")
        return deleteDevice(call, network);
    if (action == u"edit_tower")
        return renameTower(call, network);
    if (action == u"delete_tower")
        return deleteTower(call, network);
    return Reply::badRequest(u"Unknown action."_s);
}

json::object interfaceJson(
    const QString& name, const QString& type, bool running, bool disabled, const QString& comment)
{
    json::object o;
    o["name"] = text(name);
    o["type"] = text(type);
    o["running"] = running;
    o["disabled"] = disabled;
    o["comment"] = text(comment);
    return o;
}

// What a device of each type reports. Addresses in 192.0.2.0/24 do not answer, and those in
// 198.51.100.0/24 refuse the sign-in.
Reply deviceInterfaces(const Call& call)
{
    const QString type = call.text(u"device_type").trimmed();
    const QString ip = call.text(u"ip_address").trimmed();
    if (type.isEmpty())
        return Reply::missingField(u"device_type"_s);
    if (ip.isEmpty())
        return Reply::missingField(u"ip_address"_s);
    json::object data;
    // A device that cannot be read is still a successful reply: the failure is told by "ok" false,
    // a code and an empty list. `data` is moved out, so the handler has to return right after
    // calling this.
    const auto failed = [&](const char* code) {
        data["ok"] = false;
        data["error"] = code;
        data["interfaces"] = json::array();
        return Reply::success(std::move(data));
    };
    if (ip.startsWith(u"192.0.2."))
        return failed("unreachable");
    if (ip.startsWith(u"198.51.100."))
        return failed("auth");
    // Cisco, ruijie and mimosa need no user name here. The check comes before the type is looked
    // up, so an unknown type without a user name is answered with "auth" and not with
    // "unsupported".
    if (type != u"cisco" && type != u"ruijie" && call.text(u"username").trimmed().isEmpty() && type != u"mimosa")
        return failed("auth");
    json::array list;
    // Only mikrotik and cisco name an interface to preselect; for the other supported types
    // "default" goes out empty.
    QString fallback;
    if (type == u"mikrotik") {
        fallback = u"ether1"_s;
        list.push_back(interfaceJson(u"ether1"_s, u"ether"_s, true, false, u"uplink"_s));
        list.push_back(interfaceJson(u"ether2"_s, u"ether"_s, true, false, QString()));
        list.push_back(interfaceJson(u"ether3"_s, u"ether"_s, false, false, QString()));
        list.push_back(interfaceJson(u"bridge-lan"_s, u"bridge"_s, true, false, u"clients"_s));
        list.push_back(interfaceJson(u"wlan1"_s, u"wlan"_s, true, false, u"sector"_s));
        list.push_back(interfaceJson(u"vlan100"_s, u"vlan"_s, true, false, QString()));
        list.push_back(interfaceJson(u"pppoe-out1"_s, u"pppoe-out"_s, false, true, u"backup"_s));
    } else if (type == u"cisco") {
        fallback = u"Gi1/0/1"_s;
        // Ports 1 to 3 run, 4 and 5 are enabled but down, and 6 is disabled.
        for (int port = 1; port <= 6; ++port)
            list.push_back(interfaceJson(u"Gi1/0/%1"_s.arg(port), u"ether"_s, port < 4, port == 6, QString()));
    } else if (type == u"ubnt" || type == u"tplink" || type == u"mimosa" || type == u"ruijie") {
        list.push_back(interfaceJson(u"eth0"_s, u"ether"_s, true, false, QString()));
        list.push_back(interfaceJson(type == u"ubnt" ? u"ath0"_s : u"wlan0"_s, u"wifi"_s, true, false, QString()));
        list.push_back(interfaceJson(u"br0"_s, u"bridge"_s, true, false, QString()));
    } else {
        return failed("unsupported");
    }
    data["ok"] = true;
    data["default"] = text(fallback);
    data["interfaces"] = std::move(list);
    return Reply::success(std::move(data));
}

} // namespace

// Both routes need manager access, including the one that only lists interfaces.
void addDeviceEditRoutes(Routes& routes)
{
    routes.post(u"orvex-api/devices/action.php"_s, Access::manager, deviceAction);
    routes.post(u"orvex-api/devices/interfaces.php"_s, Access::manager, deviceInterfaces);
}

} // namespace orvex::sample
