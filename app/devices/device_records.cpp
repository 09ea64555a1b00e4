/*
 * Turns the backend's JSON replies into the monitor's records. Each record has a reader that fills
 * it field by field through small helpers, and the compound readers call the nested ones:
 * DevicesList reads towers, sectors and links, while its statuses go through parseStatusesMap to
 * DeviceStatus and on to the clients and ports. Two policies meet here: the statuses map skips a
 * bad entry, but a list throws on a bad element. A malformed port inside one device's status
 * therefore fails the whole reply. Nothing is kept between calls.
 */
#include "app/devices/device_records.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString textAt(const JsonObject& json, std::string_view key)
{
    return textOf(member(json, key));
}

qint64 intAt(const JsonObject& json, std::string_view key)
{
    return parseLooseInt(member(json, key));
}

// Every element must be an object: a list that holds anything else is a reply we cannot read.
template <typename T, typename Read> QList<T> strictObjectList(const JsonObject& json, std::string_view key, Read read)
{
    const JsonArray& list = arrayOrEmpty(json, key);
    QList<T> out;
    out.reserve(qsizetype(list.size()));
    for (const JsonValue& e : list) {
        // The error names the offending key. A string_view need not end in a null character, so
        // its length is passed along with its data.
        if (!e.is_object())
            throw JsonFormatError(u"\"%1\" holds an element that is not an object"_s.arg(
                QString::fromUtf8(key.data(), qsizetype(key.size()))));
        out.append(read(e.get_object()));
    }
    return out;
}

// Keeps "not reported" apart from zero: a missing key or a null gives nullopt, while 0 gives 0. A
// value that is present but unreadable, such as "abc", still counts as 0.
std::optional<qint64> optionalIntAt(const JsonObject& json, std::string_view key)
{
    const JsonValue* v = member(json, key);
    if (!v || v->is_null())
        return std::nullopt;
    return parseLooseInt(v);
}

} // namespace

qint64 parseLooseInt(const JsonValue* value)
{
    return intFromNumberOrText(value);
}

MonitoredDevice MonitoredDevice::fromJson(const JsonObject& json)
{
    MonitoredDevice d;
    d.id = textAt(json, "id");
    d.name = textAt(json, "name");
    d.type = textAt(json, "type");
    d.ipAddress = textAt(json, "ip_address");
    d.username = textAt(json, "username");
    d.password = textAt(json, "password");
    d.snmpCommunity = textAt(json, "snmp_community");
    d.port = intAt(json, "port");
    d.interfaceName = textAt(json, "interface_name");
    d.category = textAt(json, "category");
    d.parentId = textAt(json, "parent_id");
    d.towerId = textAt(json, "tower_id");
    d.notes = textAt(json, "notes");
    d.alertMonitored = isJsonTrue(member(json, "alert_monitored"));
    d.mutedUntil = intAt(json, "muted_until");
    d.createdAt = textAt(json, "created_at");
    return d;
}

Tower Tower::fromJson(const JsonObject& json)
{
    return {textAt(json, "id"), textAt(json, "name")};
}

// A reply without a master leaves a default device with an empty id, and DevicesList::fromJson
// later drops the link by that sign. A missing slave just leaves the optional empty.
DeviceLink DeviceLink::fromJson(const JsonObject& json)
{
    DeviceLink link;
    if (const JsonObject* master = objectIfAny(json, "master"))
        link.master = MonitoredDevice::fromJson(*master);
    if (const JsonObject* slave = objectIfAny(json, "slave"))
        link.slave = MonitoredDevice::fromJson(*slave);
    return link;
}

ConnectedClient ConnectedClient::fromJson(const JsonObject& json)
{
    // The values are matched to the struct's members by position. All of them are QString, so a
    // reordered member would compile and silently swap fields; keep this order and the struct's
    // the same.
    return {textAt(json, "name"), textAt(json, "ip"), textAt(json, "mac"), textAt(json, "signal"),
        textAt(json, "tx_rate"), textAt(json, "rx_rate"), textAt(json, "uptime")};
}

SwitchPort SwitchPort::fromJson(const JsonObject& json)
{
    SwitchPort p;
    p.name = textAt(json, "n");
    p.description = textAt(json, "d");
    // The fallback repeats the member's default from the header, because this assignment
    // overwrites that default.
    p.state = textOr(member(json, "s"), u"down"_s);
    p.speed = intAt(json, "sp");
    p.duplex = textAt(json, "dx");
    p.lag = isJsonTrue(member(json, "lag"));
    p.rx = optionalIntAt(json, "rx");
    p.tx = optionalIntAt(json, "tx");
    p.errors = intAt(json, "er");
    p.nb = textAt(json, "nb");
    p.np = textAt(json, "np");
    p.pl = textAt(json, "pl");
    p.tp = isJsonTrue(member(json, "tp"));
    return p;
}

DeviceStatus DeviceStatus::fromJson(const JsonObject& json)
{
    DeviceStatus s;
    s.status = textAt(json, "status");
    s.latency = intAt(json, "latency");
    s.uptime = textAt(json, "uptime");
    s.version = textAt(json, "version");
    s.signal = textAt(json, "signal");
    s.ccq = textAt(json, "ccq");
    s.etherSpeed = textAt(json, "ether_speed");
    s.clientsCount = intAt(json, "clients_count");
    s.tx = textAt(json, "tx");
    s.rx = textAt(json, "rx");
    s.clientsList = strictObjectList<ConnectedClient>(json, "clients_list", &ConnectedClient::fromJson);
    s.model = textAt(json, "model");
    s.modelLong = textAt(json, "model_long");
    s.errorDetail = textAt(json, "error_detail");
    s.via = textAt(json, "via");
    s.apiState = textAt(json, "api_state");
    s.quality = textOr(member(json, "quality"), u"ok"_s);
    s.loss = intAt(json, "loss");
    s.since = intAt(json, "since");
    s.lastSeen = intAt(json, "last_seen");
    s.phyRate = textAt(json, "phy_rate");
    s.portsUp = intAt(json, "ports_up");
    s.portsTotal = intAt(json, "ports_total");
    s.snmpState = textAt(json, "snmp_state");
    s.trafficPort = textAt(json, "traffic_port");
    // A missing or null reading becomes -1, so a genuine 0 stays distinguishable from no reading.
    s.cpu = optionalIntAt(json, "cpu").value_or(-1);
    s.temp = optionalIntAt(json, "temp").value_or(-1);
    s.ports = strictObjectList<SwitchPort>(json, "ports", &SwitchPort::fromJson);
    return s;
}

StatusEntries parseStatusesMap(const JsonValue* value)
{
    StatusEntries out;
    if (!value || !value->is_object())
        return out;
    const JsonObject& map = value->get_object();
    out.reserve(qsizetype(map.size()));
    for (const auto& entry : map) {
        // Skipping one unusable entry keeps the statuses of the other devices. Without a key, a
        // status could not be matched to its device.
        if (entry.key().empty() || !entry.value().is_object())
            continue;
        out.append({QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())),
            DeviceStatus::fromJson(entry.value().get_object())});
    }
    return out;
}

DevicesList DevicesList::fromJson(const JsonObject& json)
{
    DevicesList list;
    list.towers = strictObjectList<Tower>(json, "towers", &Tower::fromJson);
    list.sectors = strictObjectList<MonitoredDevice>(json, "sectors", &MonitoredDevice::fromJson);
    const QList<DeviceLink> links = strictObjectList<DeviceLink>(json, "links", &DeviceLink::fromJson);
    list.links.reserve(links.size());
    // The filter runs after the strict read, so an element {} is dropped quietly here, while an
    // element 5 has already thrown.
    for (const DeviceLink& link : links)
        if (!link.master.id.isEmpty())
            list.links.append(link);
    list.statuses = parseStatusesMap(member(json, "statuses"));
    list.nextSince = intAt(json, "next_since");
    return list;
}

QList<MonitoredDevice> DevicesList::allDevices() const
{
    // The copy leaves `sectors` untouched by the appends below. Two sectors and three links, one
    // of them without a slave, give 2 + 3 + 2 = 7 devices.
    QList<MonitoredDevice> out = sectors;
    for (const DeviceLink& link : links) {
        out.append(link.master);
        if (link.slave)
            out.append(*link.slave);
    }
    return out;
}

StatusDelta StatusDelta::fromJson(const JsonObject& json)
{
    // A reply without next_since gives 0, a value for which DevicesApi::cachedStatuses sends no
    // `since`.
    return {parseStatusesMap(member(json, "statuses")), intAt(json, "next_since")};
}

StatusEntries parseFreshStatuses(const JsonObject& json)
{
    return parseStatusesMap(member(json, "statuses"));
}

qint64 parseMutedUntil(const JsonObject& json)
{
    return intAt(json, "muted_until");
}

} // namespace orvex
