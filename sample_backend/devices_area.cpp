// The devices area: the watched network (list, statuses, details, mute), the device alert
// settings with the devices they watch, and the registration of push tokens.

#include "sample_backend/devices_world.h"
#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <QRegularExpression>

#include <cmath>
#include <variant>

using namespace Qt::StringLiterals;

namespace orvex::sample {

// The pointer goes into the devices list, so it must not be kept across an append or a removal.
SampleDevice* DevicesNetwork::device(const QString& id)
{
    for (SampleDevice& d : devices)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Works out flapping from the clock instead of a timer: time is cut into slots of flapSeconds, and
// even slots are online, odd ones offline. With 40 s and phase 0, second 80 is slot 2 and online,
// second 120 is slot 3 and offline. A phase of 1 turns this round. It must run before states are
// read.
void DevicesNetwork::advance(qint64 now)
{
    for (SampleDevice& d : devices) {
        // Other behaviours keep the state they have. The test for a positive length also keeps the
        // divisions below from dividing by zero.
        if (d.behaviour != u"flap" || d.flapSeconds <= 0)
            continue;
        const QString wanted = ((now / d.flapSeconds + d.flapPhase) % 2 == 0) ? u"online"_s : u"offline"_s;
        if (wanted != d.state) {
            d.state = wanted;
            // `since` is the start of the current slot, while `changedAt` is the moment the flip
            // was noticed. With 40 s slots, a flip first seen at second 130 gives 120 and 130.
            // cachedStatuses compares `changedAt`.
            d.since = now - (now % d.flapSeconds);
            d.changedAt = now;
        }
    }
}

namespace {

// Fills in a device with values that follow from its type and category. It sets neither state nor
// times, so startState has to follow. Values that differ for one device are changed by the caller
// afterwards.
SampleDevice sampleDevice(const QString& id, const QString& name, const QString& type, const QString& ip,
    const QString& category, const QString& towerId, const QString& behaviour)
{
    SampleDevice d;
    d.id = id;
    d.name = name;
    d.type = type;
    d.ip = ip;
    d.category = category;
    d.towerId = towerId;
    d.behaviour = behaviour;
    d.alertMonitored = category != u"link_slave";
    d.username = u"admin"_s;
    d.password = u"sample-pass"_s;
    d.port = type == u"mikrotik" ? 8728 : 443;
    d.portAsText = type == u"mikrotik";
    d.interfaceName = type == u"mikrotik" ? u"ether1"_s : u"eth0"_s;
    d.createdAt = u"2026-01-10 09:00:00"_s;
    // Types without an entry here get an empty model, and statusJson then leaves out both model
    // members.
    d.model = type == u"mikrotik" ? u"RB4011"_s
        : type == u"ubnt"         ? u"LiteBeam 5AC"_s
        : type == u"mimosa"       ? u"B5c"_s
                                  : QString();
    d.modelLong = d.model.isEmpty() ? QString() : type + u' ' + d.model;
    d.version = type == u"mikrotik" ? u"7.14.2"_s : type == u"ubnt" ? u"8.7.11"_s : u"2.9.1"_s;
    d.etherSpeed = u"1Gb/s"_s;
    d.signal = u"-58 dBm"_s;
    d.ccq = u"94"_s;
    d.txMbps = 38;
    d.rxMbps = 112;
    return d;
}

// The state a device starts in, stamped a while before the seeding moment.
void startState(SampleDevice& d, qint64 now, qint64 secondsAgo)
{
    // "unstable" and "flap" describe behaviour and are no states, so both begin online. The other
    // behaviours, "online", "offline" and "pending", serve as the state themselves. The next
    // advance puts a flapping device into the state its slot asks for.
    d.state = d.behaviour == u"unstable" ? u"online"_s : d.behaviour == u"flap" ? u"online"_s : d.behaviour;
    d.since = now - secondsAgo;
    d.changedAt = now - secondsAgo;
}

// Builds a fixed network in which the devices differ in state, type and the data they lack. All
// times count back from `now`, so ages such as "offline for ten days" hold whenever the network is
// first asked for.
DevicesNetwork smallNetwork(qint64 now)
{
    DevicesNetwork n;
    // The third tower has no name, so the lists also carry an unnamed one.
    n.towers = {{u"1"_s, u"برج المركز"_s}, {u"2"_s, u"North tower"_s}, {u"3"_s, QString()}};
    SampleDevice north
        = sampleDevice(u"11"_s, u"Sector North 5G"_s, u"mikrotik"_s, u"10.10.1.11"_s, u"sector"_s, u"1"_s, u"online"_s);
    north.clients = 23;
    north.phyRate = u"866.7"_s;
    startState(north, now, 3 * 86400 + 4 * 3600 + 12 * 60);
    SampleDevice east
        = sampleDevice(u"12"_s, u"Sector East"_s, u"ubnt"_s, u"10.10.1.12"_s, u"sector"_s, u"1"_s, u"unstable"_s);
    east.clients = 17;
    startState(east, now, 5 * 3600);
    SampleDevice south
        = sampleDevice(u"13"_s, u"Sector South"_s, u"mimosa"_s, u"10.10.1.13"_s, u"sector"_s, u"2"_s, u"flap"_s);
    south.flapSeconds = 40;
    south.clients = 9;
    startState(south, now, 600);
    SampleDevice old
        = sampleDevice(u"14"_s, u"Old sector"_s, u"ruijie"_s, u"10.10.2.14"_s, u"sector"_s, u"2"_s, u"offline"_s);
    startState(old, now, 10 * 86400);
    SampleDevice west
        = sampleDevice(u"15"_s, u"Sector West"_s, u"tplink"_s, u"10.10.2.15"_s, u"sector"_s, u"3"_s, u"online"_s);
    // Being read by ping takes away the load in the status and the signal series in the history,
    // and makes the diagnostics answer as cached.
    west.via = u"ping"_s;
    west.apiState = u"closed"_s;
    west.model.clear();
    west.modelLong.clear();
    startState(west, now, 2 * 86400);
    // Has no name, no model and the state "pending", for which historyJson answers with only its
    // first few members.
    SampleDevice market
        = sampleDevice(u"16"_s, QString(), u"airmax"_s, u"10.10.3.16"_s, u"sector"_s, u"3"_s, u"pending"_s);
    startState(market, now, 30);
    SampleDevice core
        = sampleDevice(u"21"_s, u"Core switch"_s, u"cisco"_s, u"10.10.0.2"_s, u"switch"_s, u"1"_s, u"online"_s);
    core.via = u"snmp"_s;
    core.community = u"sample-community"_s;
    core.portsTotal = 24;
    // Five ports up is the least that shows the special ports of portsJson: the half-duplex one is
    // the third, the one without "tx" the fourth and the one with errors the fifth, and each must
    // be up.
    core.portsUp = 5;
    startState(core, now, 40 * 86400);
    SampleDevice towerSwitch
        = sampleDevice(u"22"_s, u"Tower switch"_s, u"mikrotik"_s, u"10.10.0.3"_s, u"switch"_s, u"2"_s, u"offline"_s);
    // An end of the mute that lies ahead, in seconds since the epoch; 0 means not muted.
    towerSwitch.mutedUntil = now + 4 * 3600;
    startState(towerSwitch, now, 2 * 3600);
    SampleDevice ptpA
        = sampleDevice(u"31"_s, u"PTP Center A"_s, u"mimosa"_s, u"10.20.0.1"_s, u"link_master"_s, u"1"_s, u"online"_s);
    ptpA.phyRate = u"650"_s;
    startState(ptpA, now, 6 * 86400);
    SampleDevice ptpB
        = sampleDevice(u"32"_s, u"PTP North B"_s, u"mimosa"_s, u"10.20.0.2"_s, u"link_slave"_s, u"2"_s, u"online"_s);
    startState(ptpB, now, 6 * 86400);
    SampleDevice hopA
        = sampleDevice(u"33"_s, u"Hop Bridge A"_s, u"ubnt"_s, u"10.20.1.1"_s, u"link_master"_s, u"2"_s, u"online"_s);
    startState(hopA, now, 86400);
    SampleDevice hopB
        = sampleDevice(u"34"_s, u"Hop Bridge B"_s, u"ubnt"_s, u"10.20.1.2"_s, u"link_slave"_s, u"3"_s, u"flap"_s);
    hopB.flapSeconds = 60;
    // Phase 1 makes the even minutes offline and the odd ones online.
    hopB.flapPhase = 1;
    startState(hopB, now, 300);
    SampleDevice lone
        = sampleDevice(u"35"_s, u"Farm link"_s, u"mikrotik"_s, u"10.20.2.1"_s, u"link_master"_s, u"3"_s, u"online"_s);
    startState(lone, now, 7200);
    // Model texts as devices report them: each hits a family of the detection rules, the farm
    // link's matches none.
    north.model = u"RB4011iGS+RM"_s;
    north.modelLong = u"RouterBOARD 4011iGS+RM"_s;
    old.model = u"AirMetro 460G"_s;
    old.modelLong = u"Ruijie AirMetro460G"_s;
    core.model = u"WS-C2960X-24PS-L"_s;
    core.modelLong = u"Cisco IOS Software, C2960X Software (C2960X-UNIVERSALK9-M)"_s;
    // Gives two port channels after the 24 plain ports, the first up and the second down.
    core.lagPorts = 2;
    towerSwitch.model = u"CRS326-24G-2S+RM"_s;
    towerSwitch.modelLong = u"CRS326-24G-2S+"_s;
    hopA.model = u"PowerBeam 5AC Gen2"_s;
    hopA.modelLong = QString();
    lone.model = u"x86 CHR"_s;
    lone.modelLong = u"MikroTik x86"_s;
    // A switch that answers but sends no port list: its sheet shows the SNMP hint.
    SampleDevice edge
        = sampleDevice(u"23"_s, u"Edge switch"_s, u"cisco"_s, u"10.10.0.4"_s, u"switch"_s, u"3"_s, u"online"_s);
    edge.via = u"snmp"_s;
    edge.model = u"C1000-8T-2G-L"_s;
    edge.modelLong = QString();
    startState(edge, now, 12 * 86400);
    // The list takes copies, so a change to one of the variables above has no effect after this
    // line.
    n.devices = {north, east, south, old, west, market, core, towerSwitch, edge, ptpA, ptpB, hopA, hopB, lone};
    // Links name their ends by device id, master first. The last has no far end, which is written
    // as an empty id.
    n.links = {{u"31"_s, u"32"_s}, {u"33"_s, u"34"_s}, {u"35"_s, QString()}};
    return n;
}

// Builds `size` sectors by arithmetic on the index, so the same size gives the same devices. Types
// repeat every five and behaviours every ten, so the flapping ones are all ruijie; towers repeat
// every ten too, which puts them all on tower 10.
DevicesNetwork largeNetwork(int size, qint64 now)
{
    DevicesNetwork n;
    for (int t = 1; t <= 10; ++t)
        n.towers.append({QString::number(t), u"Tower %1"_s.arg(t)});
    static const QStringList types{u"mikrotik"_s, u"ubnt"_s, u"mimosa"_s, u"tplink"_s, u"ruijie"_s};
    for (int i = 0; i < size; ++i) {
        // Six in ten online, one in ten unstable, two offline, one flapping.
        const int slot = i % 10;
        const QString behaviour = slot < 6 ? u"online"_s
            : slot == 6                    ? u"unstable"_s
            : slot < 9                     ? u"offline"_s
                                           : u"flap"_s;
        SampleDevice d = sampleDevice(QString::number(1000 + i), u"Sector %1"_s.arg(i + 1), types[i % types.size()],
            u"10.%1.%2.%3"_s.arg(30 + i / 65536).arg((i / 256) % 256).arg(i % 256), u"sector"_s,
            QString::number(i % 10 + 1), behaviour);
        // Each device gets a slot length from 30 to 79 s, but advance uses it only for the
        // flapping ones. Differing lengths keep them from all flipping at once.
        d.flapSeconds = 30 + i % 50;
        d.clients = i % 40;
        startState(d, now, 3600 + i * 37);
        n.devices.append(d);
    }
    return n;
}

// Writes the time since the last state change in the form of the device's type. After 3 days, 4
// hours and 12 minutes a mikrotik gives "0w3d4h12m0s" and the others "3d 04:12:00". A `since` in
// the future counts as 0.
QString uptimeOf(const SampleDevice& d, qint64 now)
{
    const qint64 up = qMax<qint64>(0, now - d.since);
    if (d.type == u"mikrotik")
        return u"%1w%2d%3h%4m%5s"_s.arg(up / 604800)
            .arg((up % 604800) / 86400)
            .arg((up % 86400) / 3600)
            .arg((up % 3600) / 60)
            .arg(up % 60);
    return u"%1d %2:%3:%4"_s.arg(up / 86400)
        .arg((up % 86400) / 3600, 2, 10, QLatin1Char('0'))
        .arg((up % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(up % 60, 2, 10, QLatin1Char('0'));
}

json::object deviceJson(const SampleDevice& d)
{
    json::object o;
    o["id"] = text(d.id);
    o["name"] = text(d.name);
    o["type"] = text(d.type);
    o["ip_address"] = text(d.ip);
    o["username"] = text(d.username);
    o["password"] = text(d.password);
    o["snmp_community"] = text(d.community);
    // The port goes out as text or as a number depending on the device, so a reader has to take
    // both.
    if (d.portAsText)
        o["port"] = text(QString::number(d.port));
    else
        o["port"] = d.port;
    o["interface_name"] = text(d.interfaceName);
    o["category"] = text(d.category);
    o["parent_id"] = nullptr;
    o["tower_id"] = text(d.towerId);
    o["notes"] = "";
    o["alert_monitored"] = d.alertMonitored;
    o["muted_until"] = d.mutedUntil;
    o["created_at"] = text(d.createdAt);
    return o;
}

// A rate that moves a little with the time, as a live reading does.
QString rateText(int base, qint64 now, int salt)
{
    // Gives -11 to 11, from the second and the salt alone, so repeated calls within a second
    // agree. With a base of 38, salt 11 and `now` a multiple of 23: 143 % 23 is 5, less 11 is -6,
    // so "32 Mbps". The lower bound keeps a small base from reaching zero.
    const int wobble = int((now * 7 + salt * 13) % 23) - 11;
    return u"%1 Mbps"_s.arg(qMax(1, base + wobble));
}

// A switch's ports: up ones first, a half-duplex 100 Mbps port, an erroring one, a shut-down one,
// the card's traffic port with its neighbour, then the LAG entries.
json::array portsJson(const SampleDevice& d, qint64 now)
{
    json::array ports;
    const int wobble = int(now % 7);
    for (int i = 0; i < d.portsTotal; ++i) {
        json::object p;
        p["i"] = i + 1;
        p["n"] = text(u"Gi0/%1"_s.arg(i + 1));
        const bool up = i < d.portsUp;
        // "s" is sent for up ports and for the last port when it is down. Any other port that is
        // down has no "s" at all.
        if (up)
            p["s"] = "up";
        else if (i == d.portsTotal - 1)
            p["s"] = "off";
        const bool half = up && i == 2;
        p["sp"] = up ? (half ? 100 : 1000) : 0;
        p["dx"] = up ? (half ? "half" : "full") : "";
        if (up) {
            p["rx"] = 1000000 + i * 5000 + wobble * 1300;
            // One port reports only what it sends.
            if (i != 3)
                p["tx"] = 400000 + i * 3000 + wobble * 700;
        }
        p["er"] = up && i == 4 ? 3 : 0;
        // The first port is the one statusJson names as "traffic_port", so its name and that text
        // must change together.
        if (i == 0) {
            p["tp"] = true;
            p["d"] = "Uplink to the core router";
            p["nb"] = "core-router";
            p["np"] = "ether1";
            p["pl"] = "MikroTik RouterOS 7.14";
        }
        if (i == 1)
            p["d"] = "Tower North sector feed";
        ports.push_back(std::move(p));
    }
    for (int i = 0; i < d.lagPorts; ++i) {
        json::object p;
        // Numbering goes on after the plain ports: on a switch with 24 of them, Po1 is number 25.
        p["i"] = d.portsTotal + i + 1;
        p["n"] = text(u"Po%1"_s.arg(i + 1));
        p["s"] = i == 0 ? "up" : "down";
        p["sp"] = i == 0 ? 2000 : 0;
        p["lag"] = true;
        p["d"] = "Port channel";
        if (i == 0) {
            p["rx"] = 2400000 + wobble * 9000;
            p["tx"] = 900000 + wobble * 4000;
        }
        ports.push_back(std::move(p));
    }
    return ports;
}

// Builds a status from the device's state and the clock. `online` decides most readings, and an
// offline device gets an empty text, "-" or 0 depending on the member. Without `details` the
// rates, client list and ports are left out, which keeps the replies with many devices small.
json::object statusJson(const SampleDevice& d, qint64 now, bool details)
{
    json::object o;
    o["status"] = text(d.state);
    const bool online = d.state == u"online";
    o["latency"] = online ? 2 + int(now % 5) : 0;
    o["uptime"] = online ? text(uptimeOf(d, now)) : json::value("");
    o["version"] = text(d.version);
    o["via"] = text(d.via);
    if (!d.apiState.isEmpty())
        o["api_state"] = text(d.apiState);
    if (!d.snmpState.isEmpty())
        o["snmp_state"] = text(d.snmpState);
    o["quality"] = d.behaviour == u"unstable" ? "unstable" : "ok";
    // Unstable devices lose 8 to 16 percent, moving with the second. This does not touch
    // `changedAt`, so the change alone does not bring them into a partial update.
    o["loss"] = d.behaviour == u"unstable" ? 8 + int(now % 9) : 0;
    o["since"] = d.since;
    // An offline device was last seen when it went down, which is its `since`.
    o["last_seen"] = online ? now : d.since;
    if (!d.model.isEmpty()) {
        o["model"] = text(d.model);
        o["model_long"] = text(d.modelLong);
    }
    if (d.category != u"switch") {
        o["signal"] = online ? text(d.signal) : json::value("");
        o["ccq"] = online ? text(d.ccq) : json::value("-");
        o["clients_count"] = online ? d.clients : 0;
        if (!d.phyRate.isEmpty())
            o["phy_rate"] = text(d.phyRate);
    }
    o["ether_speed"] = online ? text(d.etherSpeed) : json::value("-");
    if (d.portsTotal > 0) {
        // The count of ports up is sent as text and the total as a number. A switch with a total
        // of 0 gets neither, nor a traffic port.
        o["ports_up"] = text(QString::number(d.portsUp));
        o["ports_total"] = d.portsTotal;
        o["traffic_port"] = "Gi0/1";
    }
    // Devices read by ping report no load.
    if (d.via != u"ping")
        o["cpu"] = online ? 10 + int(now % 30) : 0;
    // Switches read over SNMP report their temperature too.
    if (d.via == u"snmp" && online)
        o["temp"] = 41 + int(now % 6);
    if (details) {
        // The numeric id serves as salt, so devices show different readings in the same second.
        const qint64 salt = d.id.toLongLong();
        o["tx"] = online ? text(rateText(d.txMbps, now, int(salt))) : json::value("");
        o["rx"] = online ? text(rateText(d.rxMbps, now, int(salt) + 1)) : json::value("");
        json::array clients;
        // An offline device gets an empty list, because `online` is part of the loop's condition.
        // At most 12 clients are listed, while "clients_count" gives the full number: device 11
        // counts 23 and lists 12.
        for (int i = 0; online && i < qMin(d.clients, 12); ++i) {
            json::object c;
            c["name"] = text(u"client-%1"_s.arg(i + 1));
            c["ip"] = text(u"10.99.%1.%2"_s.arg(salt % 200).arg(i + 10));
            // The added tens keep each part at two digits: for device 11 the first client is
            // AA-BB-CC-21-10-10.
            c["mac"] = text(u"AA-BB-CC-%1-%2-%3"_s.arg(salt % 90 + 10).arg(i + 10).arg(i * 3 + 10));
            c["signal"] = text(u"%1"_s.arg(-55 - (i * 3) % 35));
            c["tx_rate"] = "130Mbps";
            c["rx_rate"] = "117Mbps";
            c["uptime"] = text(u"%1h%2m"_s.arg(i + 1).arg(i * 7 % 60));
            clients.push_back(std::move(c));
        }
        o["clients_list"] = std::move(clients);
        // Sent for each device with details; without ports or port channels it is an empty array.
        o["ports"] = portsJson(d, now);
    }
    return o;
}

// Empty when the caller may view devices, else the reply to send. The reading handlers call it
// before they touch the network, on top of the access level their route asks for.
std::optional<Reply> refuseDevices(const Call& call)
{
    return call.refuseUnless(u"view_devices"_s);
}

// Advancing on each call means flapping devices have their current state before anything is read
// or sent.
DevicesNetwork& networkOf(const Call& call)
{
    const qint64 now = call.world.now().toSecsSinceEpoch();
    DevicesNetwork& network = call.world.devices().networkOf(call.ownerId, now);
    network.advance(now);
    return network;
}

Reply listDevices(const Call& call)
{
    if (auto refused = refuseDevices(call))
        return *refused;
    const qint64 now = call.world.now().toSecsSinceEpoch();
    DevicesNetwork& network = networkOf(call);
    json::array towers;
    for (const SampleTower& t : network.towers) {
        json::object o;
        o["id"] = text(t.id);
        o["name"] = text(t.name);
        towers.push_back(std::move(o));
    }
    json::array sectors;
    json::object statuses;
    for (const SampleDevice& d : network.devices) {
        if (d.category == u"sector" || d.category == u"switch")
            sectors.push_back(deviceJson(d));
        // Each device gets a status, also the ends of links, which are not in "sectors" but only
        // inside "links".
        statuses[jsonText(d.id)] = statusJson(d, now, false);
    }
    json::array links;
    for (const SampleLink& l : network.links) {
        json::object o;
        const SampleDevice* master = network.device(l.masterId);
        // A link without a far end sends "slave" as null, and so does one whose id no longer finds
        // a device.
        const SampleDevice* slave = l.slaveId.isEmpty() ? nullptr : network.device(l.slaveId);
        o["master"] = master ? json::value(deviceJson(*master)) : json::value(nullptr);
        o["slave"] = slave ? json::value(deviceJson(*slave)) : json::value(nullptr);
        links.push_back(std::move(o));
    }
    json::object counts;
    // The counts must be taken before the arrays are moved into `data`, or they would be read from
    // emptied arrays. "sectors" counts switches too: the small network gives 3 towers, 9 sectors,
    // 3 links and 14 devices.
    counts["towers"] = network.towers.size();
    counts["sectors"] = sectors.size();
    counts["links"] = links.size();
    counts["devices"] = network.devices.size();
    json::object data;
    data["towers"] = std::move(towers);
    data["sectors"] = std::move(sectors);
    data["links"] = std::move(links);
    data["statuses"] = std::move(statuses);
    // The client hands this back as "since" to cachedStatuses to get only what changed afterwards.
    data["next_since"] = now;
    data["counts"] = std::move(counts);
    return Reply::success(std::move(data));
}

Reply cachedStatuses(const Call& call)
{
    if (auto refused = refuseDevices(call))
        return *refused;
    const qint64 now = call.world.now().toSecsSinceEpoch();
    DevicesNetwork& network = networkOf(call);
    const QString sinceText = call.text(u"since").trimmed();
    // A missing "since" or one that is no number gives 0, which asks for all devices; the reply
    // then says so with "full".
    const qint64 since = sinceText.toLongLong();
    json::object statuses;
    for (const SampleDevice& d : network.devices)
        if (since <= 0 || d.changedAt > since)
            statuses[jsonText(d.id)] = statusJson(d, now, false);
    json::object data;
    data["statuses"] = std::move(statuses);
    data["next_since"] = now;
    data["full"] = since <= 0;
    return Reply::success(std::move(data));
}

// Sends all devices each time and gives no "next_since", unlike cachedStatuses.
Reply freshStatuses(const Call& call)
{
    if (auto refused = refuseDevices(call))
        return *refused;
    const qint64 now = call.world.now().toSecsSinceEpoch();
    json::object statuses;
    for (const SampleDevice& d : networkOf(call).devices)
        statuses[jsonText(d.id)] = statusJson(d, now, false);
    json::object data;
    data["statuses"] = std::move(statuses);
    return Reply::success(std::move(data));
}

// A device read once for the picture diagnostics: what the monitor knows of it, from its cache for a
// device read by ping (it cannot be asked for more), else fresh, with the sign-in it used.
json::object testedStatusJson(const SampleDevice& d, qint64 now)
{
    // Details are asked for non-switches to get the client list; the rates and ports that come
    // with them are taken out again below. For a switch there is nothing to erase, and erasing a
    // missing key does nothing.
    json::object o = statusJson(d, now, d.category != u"switch");
    o.erase("ports");
    o.erase("tx");
    o.erase("rx");
    const bool cached = d.via == u"ping";
    o["cached"] = cached;
    o["cache_age"] = cached ? 95 : 0;
    o["ip"] = text(d.ip);
    o["ssh_user_used"] = text(d.username);
    // A pending device has not been judged yet, so it gets no error text.
    if (d.state != u"online" && d.state != u"pending")
        o["error_detail"] = "No answer from the device";
    return o;
}

// A day of a device's history, drawn from its behaviour: points every 5 minutes (latency and
// loss) and every 15 (signal and clients), its outages newest first, its uptimes.
json::object historyJson(const SampleDevice& d, qint64 now)
{
    const qint64 salt = d.id.toLongLong();
    json::object data;
    data["now"] = now;
    // A pending device has no record: zeros mark the missing times, and outages, uptimes and
    // series are left out.
    if (d.behaviour == u"pending") {
        data["status"] = "pending";
        data["since"] = 0;
        data["tracked_since"] = 0;
        return data;
    }
    data["status"] = text(d.state);
    data["since"] = d.since;
    data["quality"] = d.behaviour == u"unstable" ? "unstable" : "ok";
    const bool online = d.state == u"online";
    // Gives 2.4 to 6.4 for a steady device and 32.5 to 36.5 for an unstable one. It is left out
    // while the device is not online.
    if (online)
        data["rtt"] = 2.0 + double(now % 5) + (d.behaviour == u"unstable" ? 30.5 : 0.4);
    data["loss"] = d.behaviour == u"unstable" ? 12 : 0;
    data["tracked_since"] = now - 45 * 86400 - salt * 3600;

    // Outages: an ongoing one for a device that is down, then ended ones; a flapping device has
    // more than the sheet lists.
    struct Outage
    {
        qint64 start;
        qint64 end;
    };
    QList<Outage> outages;
    // An end of 0 marks an outage that still goes on. Each later reader of the list has to put the
    // present in its place.
    if (!online)
        outages.append({d.since, 0});
    // Steady devices get 0 to 2 past outages by their id, such as 2 for id 14.
    const int ended = d.behaviour == u"flap" ? 34 : d.behaviour == u"unstable" ? 4 : int(salt % 3);
    // Past outages are laid out backwards from here, which gives newest first without sorting. For
    // a device that is down the start lies an hour before the current outage, so the two cannot
    // overlap.
    qint64 cursor = online ? now - 1800 : d.since - 3600;
    for (int i = 0; i < ended; ++i) {
        // For a flapping device that is online each round goes back 1540 s, a gap of 1500 and an
        // outage of 40. The 34th then starts 54160 s ago, so all of them fall within the last day.
        const qint64 length = d.behaviour == u"flap" ? 40 : 120 + (salt * 37 + i * 211) % 1500;
        const qint64 end = cursor - (d.behaviour == u"flap" ? 1500 : 4000 + i * 2900);
        outages.append({end - length, end});
        cursor = end - length;
    }
    json::array outageList;
    qint64 downInDay = 0;
    for (const Outage& o : outages) {
        json::object entry;
        entry["start"] = o.start;
        entry["end"] = o.end;
        const qint64 end = o.end == 0 ? now : o.end;
        entry["duration"] = end - o.start;
        // Only the part inside the last 24 hours counts. An outage of ten days adds 86400 s and
        // brings the day's uptime to 0; 34 outages of 40 s add 1360 s and leave about 98.43.
        const qint64 from = std::max(o.start, now - 86400);
        if (end > from)
            downInDay += end - from;
        outageList.push_back(std::move(entry));
    }
    data["outages"] = std::move(outageList);
    json::object uptime;
    const double d1 = std::max(0.0, 100.0 - double(downInDay) * 100.0 / 86400.0);
    uptime["d1"] = d1;
    // The longer spans are derived from the day's figure with small shifts by id, and are not
    // summed from outages. The bounds keep them between 0 and 100.
    uptime["d7"] = online ? std::min(100.0, d1 + 0.004 * double(salt % 7)) : std::max(0.0, d1 - 3.2);
    uptime["d30"] = online ? std::max(0.0, d1 - 0.31 * double(salt % 4)) : 66.6;
    data["uptime"] = std::move(uptime);

    // Uses the same outages as the list above, so the gaps in the series match it. The end is
    // exclusive, and for an ongoing outage it is now + 1 so that a point at `now` still counts as
    // down.
    const auto downAt = [&](qint64 t) {
        for (const Outage& o : outages)
            if (t >= o.start && t < (o.end == 0 ? now + 1 : o.end))
                return true;
        return false;
    };
    json::array day;
    // The record starts a little after a day ago for a device added lately.
    const qint64 first = now - 86400 + 300 + (salt % 4 == 1 ? 6 * 3600 : 0);
    for (qint64 t = first; t <= now; t += 300) {
        json::object point;
        point["t"] = t;
        // Counts five-minute slots since the epoch, so a slot keeps its jitter from one request to
        // the next.
        const qint64 step = (t / 300) % 97;
        if (downAt(t)) {
            point["rtt"] = nullptr;
            point["loss"] = 100;
        } else if (d.behaviour == u"unstable") {
            // Swings between about 20 and 76: 45, plus or minus 25, plus 0 to 6. The id shifts the
            // wave so that devices do not move together.
            point["rtt"] = 45.0 + 25.0 * std::sin(double(t) / 5400.0 + double(salt)) + double(step % 7);
            point["loss"] = int((step * 7 + salt) % 21);
        } else {
            // A slow daily swell with a little jitter.
            point["rtt"] = 4.0 + 2.5 * std::sin(double(t) / 7200.0 + double(salt)) + double(step % 3) * 0.4;
            // A steady device loses 2 percent in the few slots where the step is a multiple of 31,
            // and nothing otherwise.
            point["loss"] = step % 31 == 0 ? 2 : 0;
        }
        day.push_back(std::move(point));
    }
    data["day"] = std::move(day);
    // Switches have no radio signal, and ping cannot read one, so neither gets this series.
    if (d.category != u"switch" && d.via != u"ping") {
        json::array signal;
        for (qint64 t = first; t <= now; t += 900) {
            json::object point;
            point["t"] = t;
            const qint64 step = (t / 900) % 53;
            if (downAt(t)) {
                point["signal"] = nullptr;
                point["clients"] = 0;
            } else {
                // Stays between -64 and -53. A slot in an outage has a null signal and no clients
                // instead.
                point["signal"]
                    = -58 + int(std::lround(5.0 * std::sin(double(t) / 10800.0 + double(salt)))) - int(step % 2);
                // Moves between six below the device's client count and the count itself, cut off
                // at 0: device 11 with 23 clients shows 17 to 23.
                point["clients"]
                    = std::max(0, d.clients - 3 + int(std::lround(3.0 * std::sin(double(t) / 14400.0 + double(salt)))));
            }
            signal.push_back(std::move(point));
        }
        data["signal"] = std::move(signal);
    }
    return data;
}

// The device a reading names by "id", or the refusal to answer with.
std::variant<const SampleDevice*, Reply> readDevice(const Call& call)
{
    // Permission comes first, then a missing id, then an unknown one. The pointer found goes into
    // the owner's network and is meant for use within the same request.
    if (auto refused = refuseDevices(call))
        return *refused;
    const QString id = call.text(u"id").trimmed();
    if (id.isEmpty())
        return Reply::missingField(u"id"_s);
    const SampleDevice* d = networkOf(call).device(id);
    if (!d)
        return Reply::notFound(u"No such device."_s);
    return d;
}

Reply deviceStatus(const Call& call)
{
    const auto found = readDevice(call);
    if (const Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const SampleDevice* d = std::get<const SampleDevice*>(found);
    const qint64 now = call.world.now().toSecsSinceEpoch();
    // Mode "status" selects the diagnostics form; any other value, or none, gives the detailed
    // status.
    if (call.text(u"mode").trimmed() == u"status")
        return Reply::success(testedStatusJson(*d, now));
    return Reply::success(statusJson(*d, now, true));
}

Reply deviceHistory(const Call& call)
{
    const auto found = readDevice(call);
    if (const Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    return Reply::success(historyJson(*std::get<const SampleDevice*>(found), call.world.now().toSecsSinceEpoch()));
}

Reply muteDevice(const Call& call)
{
    const QString id = call.text(u"id").trimmed();
    if (id.isEmpty())
        return Reply::missingField(u"id"_s);
    bool ok = false;
    const qint64 minutes = call.text(u"minutes").trimmed().toLongLong(&ok);
    // The upper bound is 365 days of 1440 minutes. An empty or missing value fails the conversion
    // and is refused, so it is not taken for 0, which would unmute.
    if (!ok || minutes < 0 || minutes > 525600)
        return Reply::badRequest(u"\"minutes\" must be a whole number of minutes up to a year."_s);
    SampleDevice* d = networkOf(call).device(id);
    if (!d)
        return Reply::notFound(u"No such device."_s);
    // Stored as the moment the mute ends: 60 minutes give now + 3600. A new mute replaces the old
    // one and does not extend it.
    d->mutedUntil = minutes > 0 ? call.world.now().toSecsSinceEpoch() + minutes * 60 : 0;
    json::object data;
    data["muted_until"] = d->mutedUntil;
    return Reply::success(std::move(data), minutes > 0 ? u"Muted."_s : u"Unmuted."_s);
}

Reply setAlertMonitored(const Call& call)
{
    const json::value* id = call.request.jsonMember("device_id");
    const json::value* monitored = call.request.jsonMember("monitored");
    if (!id || scalarText(*id).trimmed().isEmpty())
        return Reply::missingField(u"device_id"_s);
    // Only a JSON true or false passes; the texts "true" and "1" are refused.
    if (!monitored || !monitored->is_bool())
        return Reply::unprocessable(u"\"monitored\" must be true or false."_s);
    SampleDevice* d = networkOf(call).device(scalarText(*id).trimmed());
    if (!d)
        return Reply::notFound(u"No such device."_s);
    d->alertMonitored = monitored->get_bool();
    json::object data;
    data["device_id"] = text(d->id);
    data["monitored"] = d->alertMonitored;
    return Reply::success(std::move(data), d->alertMonitored ? u"Watched."_s : u"No longer watched."_s);
}

json::object alertSettingsJson(const AlertSettings& s)
{
    json::object o;
    o["enabled"] = s.enabled;
    o["offline_threshold_sec"] = s.offlineThresholdSec;
    o["notify_via_whatsapp"] = s.notifyViaWhatsapp;
    o["notify_via_app"] = s.notifyViaApp;
    o["notify_on_recovery"] = s.notifyOnRecovery;
    o["whatsapp_phone"] = text(s.whatsappPhone);
    o["updated_at"] = s.updatedAt;
    return o;
}

Reply alertSettings(const Call& call)
{
    return Reply::success(alertSettingsJson(call.world.alertSettings(call.ownerId)));
}

// Changes only the settings the request carries; a member left out keeps its value. The reply
// holds the settings as they stand afterwards.
Reply saveAlertSettings(const Call& call)
{
    AlertSettings& s = call.world.alertSettings(call.ownerId);
    // Gives nothing when the member is absent or was stored, and a refusal only when it is present
    // but no boolean. The loop below can therefore stop at the first reply it gets.
    const auto boolean = [&](std::string_view key, bool& target) -> std::optional<Reply> {
        const json::value* v = call.request.jsonMember(key);
        if (!v)
            return std::nullopt;
        if (!v->is_bool())
            return Reply::unprocessable(
                u"\""_s + QString::fromLatin1(key.data(), qsizetype(key.size())) + u"\" must be true or false."_s);
        target = v->get_bool();
        return std::nullopt;
    };
    for (const auto& [key, target] : {std::pair<std::string_view, bool*>{"enabled", &s.enabled},
             {"notify_via_whatsapp", &s.notifyViaWhatsapp}, {"notify_on_recovery", &s.notifyOnRecovery}}) {
        if (auto refused = boolean(key, *target))
            return *refused;
    }
    if (const json::value* v = call.request.jsonMember("offline_threshold_sec")) {
        if (!v->is_number())
            return Reply::unprocessable(u"\"offline_threshold_sec\" must be a number."_s);
        // Fractions are cut off before the range is checked, so 30.9 is stored as 30 and 29.9 is
        // refused.
        const int seconds = int(v->to_number<double>());
        if (seconds < 30 || seconds > 86400)
            return Reply::unprocessable(u"The threshold must lie between 30 s and a day."_s);
        s.offlineThresholdSec = seconds;
    }
    if (const json::value* v = call.request.jsonMember("whatsapp_phone")) {
        const QString phone = scalarText(*v).trimmed();
        // Matches an optional plus and up to 15 digits. An empty text matches too, which is how
        // the number is cleared.
        static const QRegularExpression digits(u"^\\+?[0-9]{0,15}$"_s);
        if (!digits.match(phone).hasMatch())
            return Reply::unprocessable(u"The WhatsApp number may hold only digits."_s);
        s.whatsappPhone = phone;
    }
    s.updatedAt = call.world.now().toSecsSinceEpoch();
    return Reply::success(alertSettingsJson(s), u"Saved."_s);
}

// Nothing is stored: the token only has to be present, and the reply says whether it counts as
// registered, which holds for any "op" but "remove".
Reply registerPushToken(const Call& call)
{
    const QString token = call.text(u"token").trimmed();
    if (token.isEmpty())
        return Reply::missingField(u"token"_s);
    const QString op = call.text(u"op").trimmed();
    json::object data;
    data["registered"] = op != u"remove";
    return Reply::success(std::move(data));
}

} // namespace

// Creates an owner's network the first time it is asked for and returns that same one from then
// on, so edits and mutes last between requests. `now` matters only at that first call, where it
// anchors the starting times; `size` above 0 picks the large network.
DevicesNetwork& DevicesWorld::networkOf(qint64 ownerId, qint64 now)
{
    auto it = m_networks.find(ownerId);
    if (it == m_networks.end())
        it = m_networks.insert(ownerId, size > 0 ? largeNetwork(size, now) : smallNetwork(now));
    return *it;
}

// Readings need a signed-in user and changes a manager; the alert settings need a manager even to
// read. The two handlers that use jsonMember are registered with postJson. The settings path
// serves both reading and saving, told apart by the method.
void addDeviceRoutes(Routes& routes)
{
    routes.get(u"orvex-api/devices/list.php"_s, Access::signedIn, listDevices);
    routes.get(u"orvex-api/devices/cached_statuses.php"_s, Access::signedIn, cachedStatuses);
    routes.post(u"orvex-api/devices/statuses.php"_s, Access::signedIn, freshStatuses);
    routes.post(u"orvex-api/devices/status.php"_s, Access::signedIn, deviceStatus);
    routes.post(u"orvex-api/devices/mute.php"_s, Access::manager, muteDevice);
    routes.get(u"orvex-api/devices/history.php"_s, Access::signedIn, deviceHistory);
    routes.get(u"orvex-api/devices/alert_settings.php"_s, Access::manager, alertSettings);
    routes.postJson(u"orvex-api/devices/alert_settings.php"_s, Access::manager, saveAlertSettings);
    routes.postJson(u"orvex-api/devices/set_alert_monitored.php"_s, Access::manager, setAlertMonitored);
    routes.post(u"orvex-api/devices/register_fcm.php"_s, Access::signedIn, registerPushToken);
}

} // namespace orvex::sample
