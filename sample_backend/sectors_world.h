#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvex::sample {

// The sector tool's sample world: each manager's UBNT and MikroTik sectors with what the backend
// last read of them, their problems and change logs, the read of all sectors and the jobs that
// change them. Reads and jobs move on with the calls that ask about them, not with the clock, so a
// test sees every stage.

struct SampleSectorFix
{
    QString id;
    QString labelEn;
    QString labelAr;
    bool disconnects = false;
    QList<std::pair<QString, QString>> props; // property to the new value
    QList<std::pair<QString, std::optional<QString>>> old;
    QString preview;
    QList<std::pair<QString, QString>> params;
};

struct SampleFinding
{
    QString id;
    QString sev; // "critical", "warning", "info"
    QString titleEn;
    QString titleAr;
    QString detailEn;
    QString detailAr;
    QList<std::pair<QString, QString>> items; // name to value
    std::optional<SampleSectorFix> fix;
    QString action; // "scan" offers a scan
    qint64 failedAt = 0;
    qint64 heldAt = 0;
};

struct SampleChange
{
    qint64 id = 0;
    qint64 at = 0;
    QString kind; // "change", "revert", "auto_revert", "scan", "backup"
    QString actor;
    QString title;
    QList<std::pair<QString, QString>> props;
    QList<std::pair<QString, std::optional<QString>>> old;
    bool ok = true;
    QString detail;
    qint64 revertedAt = 0;
    bool canRevert = false;
    bool superseded = false;
};

struct SampleSector
{
    QString id;
    QString brand; // "ubnt" or "mikrotik"
    QString name;
    QString ip;
    QString towerId;
    QString tower;
    QString status = QStringLiteral("online");
    int clients = 0;
    int frequency = 0;
    QString width;
    QString iface; // the default radio interface
    QStringList ifaces;
    std::optional<int> ccq;
    std::optional<double> capacity;
    int noise = -96;
    int airos = 0;
    bool airview = false;
    bool currentOnlyScan = false; // measures only its own frequency while serving
    bool backupFails = false;
    QString readError;
    qint64 checkedAt = 0;
    qint64 scanAt = 0; // 0: never scanned
    int scanFrequency = 0; // the frequency it was on when scanned
    QList<SampleFinding> findings;
    QList<SampleChange> history;
    QString jobId; // the job working on it now
};

struct SampleSectorJob
{
    QString id;
    QString kind; // "fix", "revert", "scan"
    QString sectorId;
    QStringList steps;
    int stage = 0; // index into steps; past the end: finished
    QString state = QStringLiteral("queued");
    // What the job changes.
    QStringList fixIds;
    int frequency = 0;
    bool autoRevert = false;
    qint64 logId = 0;
    int clientsBefore = 0;
    QString lang;
};

struct SampleSectorRead
{
    bool running = false;
    int done = 0;
    int total = 0;
    qint64 startedAt = 0;
};

struct SectorNetwork
{
    QList<SampleSector> sectors;
    QHash<QString, SampleSectorJob> jobs;
    SampleSectorRead read;
    qint64 nextJob = 0;
    qint64 nextLog = 100;

    SampleSector* sector(const QString& id);
};

class SectorsWorld
{
public:
    SectorNetwork& networkOf(qint64 ownerId, qint64 now);

private:
    QHash<qint64, SectorNetwork> m_networks;
};

} // namespace orvex::sample
