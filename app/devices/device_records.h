#pragma once

#include "app/base/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvex {

// The monitor's records as the backend reports them. Readers are lenient: a text member takes any
// scalar, a whole number a number (truncated) or a numeric text, a flag only the JSON true. A list
// of the wrong shape, or a list element that is no object, throws JsonFormatError: the request
// then fails instead of showing an empty network.

// A whole number from a JSON number (truncated) or a numeric text; 0 otherwise.
qint64 parseLooseInt(const JsonValue* value);

// One device: a broadcast device ("sector"), a switch ("switch") or a link end ("link_master",
// "link_slave"). `username`, `password` and `snmpCommunity` are its sign-in data: they live in
// memory only and reach no store, log or screen but the edit form.
struct MonitoredDevice
{
    QString id;
    QString name;
    QString type; // "mikrotik", "ubnt", "mimosa", "ruijie", "tplink", "cisco" or another brand
    QString ipAddress;
    QString username;
    QString password;
    QString snmpCommunity;
    qint64 port = 0;
    QString interfaceName;
    QString category;
    QString parentId;
    QString towerId;
    QString notes;
    bool alertMonitored = false;
    qint64 mutedUntil = 0; // epoch seconds
    QString createdAt;

    static MonitoredDevice fromJson(const JsonObject& json);
    // Muted while `nowSecs` is below `mutedUntil`.
    bool isMuted(qint64 nowSecs) const { return nowSecs < mutedUntil; }
    // The name, or the address when it has none.
    QString title() const { return name.isEmpty() ? ipAddress : name; }
    bool operator==(const MonitoredDevice&) const = default;
};

struct Tower
{
    QString id;
    QString name;

    static Tower fromJson(const JsonObject& json);
    bool operator==(const Tower&) const = default;
};

struct DeviceLink
{
    MonitoredDevice master;
    std::optional<MonitoredDevice> slave;

    static DeviceLink fromJson(const JsonObject& json);
    bool operator==(const DeviceLink&) const = default;
};

struct ConnectedClient
{
    QString name;
    QString ip;
    QString mac;
    QString signal;
    QString txRate;
    QString rxRate;
    QString uptime;

    static ConnectedClient fromJson(const JsonObject& json);
    bool operator==(const ConnectedClient&) const = default;
};

// One port of a switch as its SNMP reading reports it (short keys).
struct SwitchPort
{
    QString name; // "n"
    QString description; // "d"
    QString state = QStringLiteral("down"); // "s"
    qint64 speed = 0; // "sp"
    QString duplex; // "dx"
    bool lag = false;
    std::optional<qint64> rx;
    std::optional<qint64> tx;
    qint64 errors = 0; // "er"
    QString nb;
    QString np;
    QString pl;
    bool tp = false;

    static SwitchPort fromJson(const JsonObject& json);
    bool operator==(const SwitchPort&) const = default;
};

// The live state of one device.
struct DeviceStatus
{
    QString status; // "online", "offline", "pending" (empty counts as pending)
    qint64 latency = 0;
    QString uptime;
    QString version;
    QString signal;
    QString ccq;
    QString etherSpeed;
    qint64 clientsCount = 0;
    QString tx;
    QString rx;
    QList<ConnectedClient> clientsList;
    QString model;
    QString modelLong;
    QString errorDetail;
    QString via; // "api", "snmp", "ping"
    QString apiState;
    QString quality = QStringLiteral("ok");
    qint64 loss = 0;
    qint64 since = 0; // epoch seconds when the current state began
    qint64 lastSeen = 0;
    QString phyRate;
    qint64 portsUp = 0;
    qint64 portsTotal = 0;
    QString snmpState;
    QString trafficPort;
    qint64 cpu = -1; // -1: not reported
    qint64 temp = -1;
    QList<SwitchPort> ports;

    static DeviceStatus fromJson(const JsonObject& json);
    bool isUnstable() const { return status == QLatin1String("online") && quality == QLatin1String("unstable"); }
    bool isPending() const { return status.isEmpty() || status == QLatin1String("pending"); }
    bool operator==(const DeviceStatus&) const = default;
};

// Statuses by device id in the order the reply gave them.
using StatusEntries = QList<std::pair<QString, DeviceStatus>>;

// The entries of a statuses object: an object value under a non-empty key; the rest is skipped.
// Anything but an object gives none.
StatusEntries parseStatusesMap(const JsonValue* value);

struct DevicesList
{
    QList<Tower> towers;
    QList<MonitoredDevice> sectors; // broadcast devices and switches
    QList<DeviceLink> links; // links whose master has no id are dropped
    StatusEntries statuses;
    qint64 nextSince = 0;

    static DevicesList fromJson(const JsonObject& json);
    // The sectors, then each link's master and slave, in order.
    QList<MonitoredDevice> allDevices() const;
};

// The reply of the incremental poll.
struct StatusDelta
{
    StatusEntries statuses;
    qint64 nextSince = 0;

    static StatusDelta fromJson(const JsonObject& json);
};

// The fresh statuses reply: its "statuses" entries.
StatusEntries parseFreshStatuses(const JsonObject& json);

// The reply of a mute: the new end of the mute in epoch seconds.
qint64 parseMutedUntil(const JsonObject& json);

} // namespace orvex
