#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace orvex::sample {

// The watched network of a manager as the sample world imagines it: towers, broadcast devices,
// switches and link ends whose states change over time. The real backend reads the devices; the
// sample one answers from these records.
struct SampleTower
{
    QString id;
    QString name;
};

struct SampleDevice
{
    QString id;
    QString name;
    QString type;
    QString ip;
    QString username;
    QString password;
    QString community;
    int port = 0;
    bool portAsText = false; // some backends send the port as text
    QString interfaceName;
    QString category; // "sector", "switch", "link_master", "link_slave"
    QString towerId;
    qint64 mutedUntil = 0;
    bool alertMonitored = true;
    QString createdAt;

    // Behaviour: "online", "offline", "unstable", "pending", or "flap" (online and offline in turn).
    QString behaviour = QStringLiteral("online");
    int flapSeconds = 0; // the length of each state of a flapping device
    int flapPhase = 0;
    QString via = QStringLiteral("api");
    QString apiState;
    QString snmpState;
    QString model;
    QString modelLong;
    QString version;
    int clients = 0;
    int portsTotal = 0;
    int portsUp = 0;
    QString etherSpeed;
    QString phyRate;
    QString signal;
    QString ccq;
    int txMbps = 0;
    int rxMbps = 0;
    // The switch's ports as its SNMP reading gives them: the first `portsTotal` with odd ones mixed
    // in (a half-duplex, an erroring, a shut-down port, neighbours), then `lagPorts` LAG entries.
    int lagPorts = 0;

    // What it reports now.
    QString state;
    qint64 since = 0;
    qint64 changedAt = 0;
};

struct SampleLink
{
    QString masterId;
    QString slaveId; // empty: a link without a far end
};

struct DevicesNetwork
{
    QList<SampleTower> towers;
    QList<SampleDevice> devices;
    QList<SampleLink> links;

    SampleDevice* device(const QString& id);
    // Brings every state up to `now`: flapping devices turn, and each turn is stamped.
    void advance(qint64 now);
};

// One network per manager, seeded on first use around that moment. `size` 0 gives the small hand-
// drawn network; a larger size draws that many broadcast devices over ten towers (benchmarks), six
// in ten of them online.
class DevicesWorld
{
public:
    int size = 0;
    DevicesNetwork& networkOf(qint64 ownerId, qint64 now);

private:
    QHash<qint64, DevicesNetwork> m_networks;
};

} // namespace orvex::sample
