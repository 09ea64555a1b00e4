#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvex {

// The sector tool's records as the backend sends them (a reading of one sector, a spectrum scan,
// a background job, the list of all sectors). Every reader is lenient and never fails: a member of
// the wrong shape takes its default, so a reply that is a JSON object always gives a whole record.
// Maps keep the reply's order.

using TextMap = QList<std::pair<QString, QString>>;
using OptionalTextMap = QList<std::pair<QString, std::optional<QString>>>;

namespace sectorjson {
// Empty for missing or null, else the value's text ("5", "true").
QString textAt(const JsonObject& o, std::string_view key);
// A number's whole part, or a text read as a whole number; none when neither.
std::optional<qint64> intOrNone(const JsonObject& o, std::string_view key);
inline qint64 intOr(const JsonObject& o, std::string_view key, qint64 fallback = 0)
{
    return intOrNone(o, key).value_or(fallback);
}
// A number, or a text read as a real; none when neither.
std::optional<double> realOrNone(const JsonObject& o, std::string_view key);
// True for true, 1, "1" and "true".
bool flag(const JsonObject& o, std::string_view key);
// False only for the JSON false.
bool flagTrueUnlessFalse(const JsonObject& o, std::string_view key);
// The member when it is an object, else an empty one.
const JsonObject& object(const JsonObject& o, std::string_view key);
QStringList texts(const JsonObject& o, std::string_view key);
TextMap textMap(const JsonObject& o, std::string_view key);
OptionalTextMap optionalTextMap(const JsonObject& o, std::string_view key);
// The value under `key` of a text map; none when absent.
std::optional<QString> valueOf(const TextMap& map, const QString& key);
// A text map's value read as a whole number ("17" gives 17); 0 when absent or not one.
qint64 wholeNumberIn(const TextMap& map, const QString& key);
} // namespace sectorjson

struct SectorDetailItem
{
    QString name;
    QString value;
    QString sev;
    static SectorDetailItem fromJson(const JsonObject& o);
    bool operator==(const SectorDetailItem&) const = default;
};

struct SectorRadioConfig
{
    QString name;
    QString ssid;
    qint64 frequency = 0;
    QString channelWidth;
    QString protocol;
    QString frequencyMode;
    bool running = false;
    bool widthAuto = false;
    static SectorRadioConfig fromJson(const JsonObject& o);
    bool operator==(const SectorRadioConfig&) const = default;
};

struct SectorRadioBrief
{
    QString name;
    QString mode;
    qint64 frequency = 0;
    bool running = false;
    bool disabled = false;
    static SectorRadioBrief fromJson(const JsonObject& o);
    bool operator==(const SectorRadioBrief&) const = default;
};

struct SectorFix
{
    QString id;
    QString label;
    bool disconnects = false;
    TextMap props;
    OptionalTextMap old;
    QString preview;
    TextMap params;
    static SectorFix fromJson(const JsonObject& o);
    bool operator==(const SectorFix&) const = default;
};

struct SectorIssue
{
    QString id;
    QString sev;
    QString title;
    QString detail;
    QList<SectorDetailItem> items;
    std::optional<SectorFix> fix;
    QString action;
    qint64 failedAt = 0;
    qint64 heldAt = 0;
    static SectorIssue fromJson(const JsonObject& o);
    bool operator==(const SectorIssue&) const = default;
};

struct SectorHypothesis
{
    QString id;
    QString title;
    QString confidence;
    QStringList evidence;
    QList<SectorDetailItem> items;
    static SectorHypothesis fromJson(const JsonObject& o);
    bool operator==(const SectorHypothesis&) const = default;
};

struct SectorPlanStep
{
    QString kind; // "fix", "move", "try", "scan", "visit"
    QString title;
    QString sub;
    QString note;
    QStringList fixIds;
    qint64 frequency = 0;
    QList<SectorDetailItem> items;
    static SectorPlanStep fromJson(const JsonObject& o);
    bool operator==(const SectorPlanStep&) const = default;
};

struct SectorPlan
{
    std::optional<SectorHypothesis> cause;
    bool settling = false;
    QList<SectorPlanStep> steps;
    qint64 more = 0;
    static SectorPlan fromJson(const JsonObject& o);
    bool operator==(const SectorPlan&) const = default;
};

struct SectorStation
{
    QString name;
    QString comment;
    QString mac;
    std::optional<qint64> snr;
    std::optional<qint64> txSignal;
    std::optional<qint64> txCcq;
    std::optional<qint64> rxCcq;
    QString txRate;
    QString rxRate;
    std::optional<qint64> uptime;
    std::optional<double> distance;
    QString lastIp;
    QString sev = QStringLiteral("ok");
    QStringList notes;
    std::optional<double> downCapacity;
    std::optional<double> upCapacity;
    static SectorStation fromJson(const JsonObject& o);
    bool operator==(const SectorStation&) const = default;
};

struct SectorChangeEntry
{
    qint64 id = 0;
    qint64 at = 0;
    QString kind; // "change", "revert", "auto_revert", "scan", "backup"
    QString actor;
    QString title;
    TextMap props;
    OptionalTextMap old;
    bool ok = false;
    QString detail;
    qint64 revertedAt = 0;
    bool canRevert = false;
    bool superseded = false;
    static SectorChangeEntry fromJson(const JsonObject& o);
    bool operator==(const SectorChangeEntry&) const = default;
};

struct TowerSibling
{
    QString name;
    qint64 frequency = 0;
    QString width;
    QString relation;
    std::optional<qint64> gap;
    qint64 readAt = 0;
    static TowerSibling fromJson(const JsonObject& o);
    bool operator==(const TowerSibling&) const = default;
};

struct ScanAccessPoint
{
    double lo = 0;
    double hi = 0;
    qint64 signal = -100;
    static ScanAccessPoint fromJson(const JsonObject& o);
    bool operator==(const ScanAccessPoint&) const = default;
};

struct ChannelUsage
{
    qint64 freq = 0;
    double use = 0;
    static ChannelUsage fromJson(const JsonObject& o);
    bool operator==(const ChannelUsage&) const = default;
};

struct FrequencyRank
{
    qint64 freq = 0;
    double lo = 0;
    double hi = 0;
    qint64 score = 0;
    double interferenceDbm = 0;
    std::optional<double> use;
    bool standard = false;
    qint64 rank = 0;
    QList<ScanAccessPoint> hits; // only their signal counts: edges are always 0
    qint64 failedAt = 0;
    bool towerClash = false;
    static FrequencyRank fromJson(const JsonObject& o);
    bool operator==(const FrequencyRank&) const = default;
};

struct SectorScan
{
    qint64 at = 0;
    QList<ScanAccessPoint> aps;
    QList<ChannelUsage> usage;
    QList<FrequencyRank> ranking;
    std::optional<FrequencyRank> best;
    std::optional<FrequencyRank> current;
    bool change = false;
    std::optional<qint64> freq;
    QString reason;
    QString text;
    QStringList errors;
    QString source;
    QString scope = QStringLiteral("full");
    QList<qint64> towerFree;
    qint64 scannedFreq = 0;
    QString stale;
    QList<std::pair<qint64, qint64>> failed; // frequency to when a move to it was undone
    bool unreadSibling = false;
    static SectorScan fromJson(const JsonObject& o);
    // Whether a new diagnosis' scan replaces the one shown.
    bool sameAs(const SectorScan& other) const;
    bool operator==(const SectorScan&) const = default;
};

struct SectorFixJob
{
    QString id;
    QString kind;
    QString state;
    QString step;
    qint64 progress = 0;
    qint64 eta = 0;
    qint64 clientsBefore = 0;
    qint64 clientsNow = 0;
    bool applied = true;
    JsonObject result;
    QString errorMessage;
    static SectorFixJob fromJson(const JsonObject& o);
    // Queued, working or without a state at all.
    bool isRunning() const { return state != u"done" && state != u"error"; }
    bool isFailed() const { return state == u"error"; }
    bool operator==(const SectorFixJob&) const = default;
};

struct SectorDiagnosis
{
    qint64 readAt = 0;
    bool cached = false;
    QString version;
    QString board;
    SectorRadioConfig iface;
    QList<SectorRadioBrief> ifaces;
    std::optional<qint64> noiseFloor;
    std::optional<qint64> registeredClients;
    std::optional<double> downCapacity;
    std::optional<qint64> airtime;
    QList<SectorIssue> findings;
    QList<SectorStation> clients;
    qint64 health = 0;
    std::optional<qint64> ccq;
    bool nfReal = true;
    QStringList fixIds;
    QString preview;
    TextMap params;
    QString brand = QStringLiteral("mikrotik");
    qint64 airos = 0;
    bool airview = false;
    QList<TowerSibling> tower;
    std::optional<SectorScan> lastScan;
    QList<SectorChangeEntry> history;
    std::optional<SectorFixJob> activeJob;
    std::optional<SectorPlan> plan;
    bool settling = false;
    QString noiseSev;
    static SectorDiagnosis fromJson(const JsonObject& o);
    bool isUbnt() const { return brand == u"ubnt"; }
    bool operator==(const SectorDiagnosis&) const = default;
};

// The list of all sectors (the "sectors" reply).
struct SectorFixOverview
{
    bool running = false;
    qint64 done = 0;
    qint64 total = 0;
    qint64 startedAt = 0;
    static SectorFixOverview fromJson(const JsonObject& o);
    bool operator==(const SectorFixOverview&) const = default;
};

struct SectorFixEntry
{
    QString id;
    QString brand = QStringLiteral("mikrotik");
    QString name;
    QString ip;
    QString towerId;
    QString tower;
    QString status;
    qint64 clients = 0;
    std::optional<qint64> health;
    qint64 issues = 0;
    QString top;
    QString topSev;
    qint64 more = 0;
    qint64 frequency = 0;
    QString width;
    std::optional<qint64> ccq;
    std::optional<double> capacity;
    std::optional<qint64> noise;
    QString noiseSev;
    qint64 checkedAt = 0;
    QString readError;
    bool busy = false;
    static SectorFixEntry fromJson(const JsonObject& o);
    bool isUbnt() const { return brand == u"ubnt"; }
    bool answers() const { return status == u"online"; }
    bool operator==(const SectorFixEntry&) const = default;
};

struct SectorsPage
{
    QList<SectorFixEntry> sectors;
    std::optional<SectorFixOverview> overview;
    qint64 now = 0;
    static SectorsPage fromJson(const JsonObject& o);
};

// What the stored-reading request answers: none when the backend holds no reading.
std::optional<SectorDiagnosis> parseCachedDiagnosis(const JsonObject& data);
// The job of a "job" reply (from an empty object when "job" is missing).
SectorFixJob parseJobReply(const JsonObject& data);
// The "job_id" of a start reply as text (empty when absent).
QString parseJobId(const JsonObject& data);

} // namespace orvex
