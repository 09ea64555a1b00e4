/*
 * Turns the JSON of a sector service into the plain records that the sector views work on. Small
 * readers in sectorjson fetch one key each and settle what a missing or mistyped value becomes;
 * the static fromJson methods build on them, and larger records call the fromJson of the records
 * nested in them. Data runs one way, from a JSON object to a value record, and the readers keep no
 * state beyond one shared empty object. The three parse functions at the end are the entry points
 * for whole replies.
 */
#include "app/sectors/sector_records.h"

#include "app/base/json_read.h"
#include "app/nano/nano_records.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace sectorjson {

QString textAt(const JsonObject& o, std::string_view key)
{
    return textOf(member(o, key));
}

namespace {

// Turns a JSON value into a whole number, or none when it has no such reading. Fractions are cut
// toward zero, so 3.9 gives 3 and -3.9 gives -3, and a string goes through parseDecimalInt. Null,
// booleans, arrays and objects give none.
std::optional<qint64> wholeOf(const JsonValue* v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_int64())
        return v->get_int64();
    // An unsigned value above INT64_MAX is held at INT64_MAX, since a plain cast would turn it
    // negative.
    if (v->is_uint64())
        return qint64(std::min<std::uint64_t>(v->get_uint64(), std::uint64_t(INT64_MAX)));
    if (v->is_double()) {
        const double d = std::trunc(v->get_double());
        // The check must come before the cast: converting NaN, an infinity or a double outside the
        // qint64 range is undefined behaviour. The limit 9.0e18 sits a little under the largest
        // qint64, about 9.22e18.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        return qint64(d);
    }
    if (!v->is_string())
        return std::nullopt;
    return parseDecimalInt(textOf(v));
}

} // namespace

// Keeps an absent number apart from a real 0, for readings such as snr or ccq where 0 would be a
// claim of its own.
std::optional<qint64> intOrNone(const JsonObject& o, std::string_view key)
{
    return wholeOf(member(o, key));
}

std::optional<double> realOrNone(const JsonObject& o, std::string_view key)
{
    return parseNum(member(o, key));
}

bool flag(const JsonObject& o, std::string_view key)
{
    return isTrueLike(member(o, key));
}

// The counterpart of flag for values that hold unless the service denies them: it goes by
// isNotJsonFalse instead of isTrueLike. It reads "applied" and "nf_real".
bool flagTrueUnlessFalse(const JsonObject& o, std::string_view key)
{
    return isNotJsonFalse(member(o, key));
}

// Gives the nested object under the key, or a shared empty one when there is none, so that callers
// can read nested keys without a null check. The result is a reference into o, so it must not
// outlive o.
const JsonObject& object(const JsonObject& o, std::string_view key)
{
    static const JsonObject empty;
    const JsonObject* found = objectIfAny(o, key);
    return found ? *found : empty;
}

// Each array element yields one entry, whatever its type, so positions in the result match those
// in the array. A key that holds no array gives an empty list.
QStringList texts(const JsonObject& o, std::string_view key)
{
    QStringList out;
    if (const JsonArray* list = arrayIfAny(o, key))
        for (const JsonValue& e : *list)
            out.append(textOf(&e));
    return out;
}

// Collects the pairs by appending, so they stay in the object's own order. The key is copied with
// its explicit length because the view it comes as need not end in a null character.
TextMap textMap(const JsonObject& o, std::string_view key)
{
    TextMap out;
    if (const JsonObject* map = objectIfAny(o, key))
        for (const auto& entry : *map)
            out.append({QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())), textOf(&entry.value())});
    return out;
}

// Like textMap, but an entry may hold no text, which keeps "no value" apart from an empty text. It
// serves the "old" maps of fixes and change entries.
OptionalTextMap optionalTextMap(const JsonObject& o, std::string_view key)
{
    OptionalTextMap out;
    if (const JsonObject* map = objectIfAny(o, key))
        for (const auto& entry : *map)
            out.append(
                {QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())), optionalTextOf(&entry.value())});
    return out;
}

// Searches from the front and stops at the first match, as the map is a list of pairs and not a
// hash. None means that the key is absent; a key with an empty text still returns that text.
std::optional<QString> valueOf(const TextMap& map, const QString& key)
{
    for (const auto& [k, v] : map)
        if (k == key)
            return v;
    return std::nullopt;
}

// Gives 0 for a missing key, for text that is no whole number and for a stored "0" alike. Use
// valueOf where these must be told apart.
qint64 wholeNumberIn(const TextMap& map, const QString& key)
{
    const std::optional<QString> value = valueOf(map, key);
    if (!value)
        return 0;
    return parseDecimalInt(*value).value_or(0);
}

} // namespace sectorjson

using namespace sectorjson;

namespace {

QList<SectorDetailItem> itemsOf(const JsonObject& o)
{
    return readObjectList<SectorDetailItem>(arrayIfAny(o, "items"), &SectorDetailItem::fromJson);
}

// A record is made whenever the key holds an object, even an empty one, whose record then carries
// the fallback values. None therefore means that no object was there.
template <typename T> std::optional<T> optionalRecord(const JsonObject& o, std::string_view key)
{
    if (const JsonObject* found = objectIfAny(o, key))
        return T::fromJson(*found);
    return std::nullopt;
}

template <typename T> QList<T> records(const JsonObject& o, std::string_view key)
{
    return readObjectList<T>(arrayIfAny(o, key), &T::fromJson);
}

// A number's whole part, else its text read as a whole number, else 0.
qint64 wholeOrZero(const JsonValue& v)
{
    if (v.is_int64())
        return v.get_int64();
    // The range is tested before the cast, as in wholeOf. A double that fails the test falls
    // through to the text reading below, and 0 is the last resort.
    if (v.is_double() && std::isfinite(v.get_double()) && std::fabs(v.get_double()) < 9.0e18)
        return qint64(std::trunc(v.get_double()));
    return parseDecimalInt(textOf(&v)).value_or(0);
}

} // namespace

// The values go in by position. All three are texts, so swapping two of them would still compile
// and mix up the fields; the same care is needed in the other records built with a braced list.
SectorDetailItem SectorDetailItem::fromJson(const JsonObject& o)
{
    return {textAt(o, "name"), textAt(o, "value"), textAt(o, "sev")};
}

SectorRadioConfig SectorRadioConfig::fromJson(const JsonObject& o)
{
    SectorRadioConfig r;
    r.name = textAt(o, "name");
    r.ssid = textAt(o, "ssid");
    r.frequency = intOr(o, "frequency");
    r.channelWidth = textAt(o, "channel_width");
    r.protocol = textAt(o, "protocol");
    r.frequencyMode = textAt(o, "frequency_mode");
    r.running = flag(o, "running");
    r.widthAuto = flag(o, "width_auto");
    return r;
}

SectorRadioBrief SectorRadioBrief::fromJson(const JsonObject& o)
{
    return {textAt(o, "name"), textAt(o, "mode"), intOr(o, "frequency"), flag(o, "running"), flag(o, "disabled")};
}

// "props" holds a plain text for each property, while "old" can say that a property had no earlier
// value.
SectorFix SectorFix::fromJson(const JsonObject& o)
{
    SectorFix f;
    f.id = textAt(o, "id");
    f.label = textAt(o, "label");
    f.disconnects = flag(o, "disconnects");
    f.props = textMap(o, "props");
    f.old = optionalTextMap(o, "old");
    f.preview = textAt(o, "preview");
    f.params = textMap(o, "params");
    return f;
}

// "fix" stays none for an issue that comes without one, so callers must test it before use.
SectorIssue SectorIssue::fromJson(const JsonObject& o)
{
    SectorIssue i;
    i.id = textAt(o, "id");
    i.sev = textAt(o, "sev");
    i.title = textAt(o, "title");
    i.detail = textAt(o, "detail");
    i.items = itemsOf(o);
    i.fix = optionalRecord<SectorFix>(o, "fix");
    i.action = textAt(o, "action");
    i.failedAt = intOr(o, "failed_at");
    i.heldAt = intOr(o, "held_at");
    return i;
}

SectorHypothesis SectorHypothesis::fromJson(const JsonObject& o)
{
    return {textAt(o, "id"), textAt(o, "title"), textAt(o, "confidence"), texts(o, "evidence"), itemsOf(o)};
}

SectorPlanStep SectorPlanStep::fromJson(const JsonObject& o)
{
    SectorPlanStep s;
    s.kind = textAt(o, "kind");
    s.title = textAt(o, "title");
    s.sub = textAt(o, "sub");
    s.note = textAt(o, "note");
    s.fixIds = texts(o, "fix_ids");
    s.frequency = intOr(o, "frequency");
    s.items = itemsOf(o);
    return s;
}

SectorPlan SectorPlan::fromJson(const JsonObject& o)
{
    SectorPlan p;
    p.cause = optionalRecord<SectorHypothesis>(o, "cause");
    p.settling = flag(o, "settling");
    p.steps = records<SectorPlanStep>(o, "steps");
    p.more = intOr(o, "more");
    return p;
}

SectorStation SectorStation::fromJson(const JsonObject& o)
{
    SectorStation s;
    s.name = textAt(o, "name");
    s.comment = textAt(o, "comment");
    s.mac = textAt(o, "mac");
    s.snr = intOrNone(o, "snr");
    s.txSignal = intOrNone(o, "tx_signal");
    s.txCcq = intOrNone(o, "tx_ccq");
    s.rxCcq = intOrNone(o, "rx_ccq");
    s.txRate = textAt(o, "tx_rate");
    s.rxRate = textAt(o, "rx_rate");
    s.uptime = intOrNone(o, "uptime");
    s.distance = realOrNone(o, "distance");
    s.lastIp = textAt(o, "last_ip");
    const JsonObject& diag = object(o, "diag");
    const JsonValue* sev = member(diag, "sev");
    // A station without a verdict counts as "ok". Only a missing or null "sev" does so; an empty
    // text is kept as it is.
    s.sev = (!sev || sev->is_null()) ? u"ok"_s : textOf(sev);
    s.notes = texts(diag, "notes");
    s.downCapacity = realOrNone(o, "down_capacity");
    s.upCapacity = realOrNone(o, "up_capacity");
    return s;
}

SectorChangeEntry SectorChangeEntry::fromJson(const JsonObject& o)
{
    SectorChangeEntry e;
    e.id = intOr(o, "id");
    e.at = intOr(o, "at");
    e.kind = textAt(o, "kind");
    e.actor = textAt(o, "actor");
    e.title = textAt(o, "title");
    e.props = textMap(o, "props");
    e.old = optionalTextMap(o, "old");
    e.ok = flag(o, "ok");
    e.detail = textAt(o, "detail");
    e.revertedAt = intOr(o, "reverted_at");
    e.canRevert = flag(o, "can_revert");
    e.superseded = flag(o, "superseded");
    return e;
}

TowerSibling TowerSibling::fromJson(const JsonObject& o)
{
    return {textAt(o, "name"), intOr(o, "frequency"), textAt(o, "width"), textAt(o, "relation"), intOrNone(o, "gap"),
        intOr(o, "read_at")};
}

// A missing signal becomes -100, not 0, because 0 would rank as a very strong signal on the dBm
// scale.
ScanAccessPoint ScanAccessPoint::fromJson(const JsonObject& o)
{
    return {realOrNone(o, "lo").value_or(0), realOrNone(o, "hi").value_or(0), intOr(o, "signal", -100)};
}

ChannelUsage ChannelUsage::fromJson(const JsonObject& o)
{
    return {intOr(o, "freq"), realOrNone(o, "use").value_or(0)};
}

FrequencyRank FrequencyRank::fromJson(const JsonObject& o)
{
    FrequencyRank r;
    r.freq = intOr(o, "freq");
    r.lo = realOrNone(o, "lo").value_or(0);
    r.hi = realOrNone(o, "hi").value_or(0);
    r.score = intOr(o, "score");
    r.interferenceDbm = realOrNone(o, "interference_dbm").value_or(0);
    // Stays none when the service sends no usage for this frequency, unlike the interference above
    // it, which falls back to 0.
    r.use = realOrNone(o, "use");
    r.standard = flag(o, "standard");
    r.rank = intOr(o, "rank");
    if (const JsonArray* hits = arrayIfAny(o, "hits"))
        for (const JsonValue& hit : *hits)
            if (hit.is_object()) {
                ScanAccessPoint ap = ScanAccessPoint::fromJson(hit.get_object());
                // Hits keep only their signal. The edges are cleared whatever the service sent, so
                // a hit's 0 to 0 span must not be drawn or compared as a band.
                ap.lo = 0;
                ap.hi = 0;
                r.hits.append(ap);
            }
    r.failedAt = intOr(o, "failed_at");
    r.towerClash = flag(o, "tower_clash");
    return r;
}

SectorScan SectorScan::fromJson(const JsonObject& o)
{
    SectorScan s;
    s.at = intOr(o, "at");
    s.aps = records<ScanAccessPoint>(o, "aps");
    s.usage = records<ChannelUsage>(o, "usage");
    s.ranking = records<FrequencyRank>(o, "ranking");
    s.best = optionalRecord<FrequencyRank>(o, "best");
    s.current = optionalRecord<FrequencyRank>(o, "current");
    // The nested "recommendation" is flattened into the scan's own change, freq, reason and text.
    // Without it freq is none.
    const JsonObject& advice = object(o, "recommendation");
    s.change = flag(advice, "change");
    s.freq = intOrNone(advice, "freq");
    s.reason = textAt(advice, "reason");
    s.text = textAt(advice, "text");
    s.errors = texts(o, "errors");
    s.source = textAt(object(o, "radio"), "source");
    s.scope = textAt(o, "scope");
    // A scan that names no scope counts as a full one, so later code need not handle an empty
    // scope.
    if (s.scope.isEmpty())
        s.scope = u"full"_s;
    if (const JsonArray* free = arrayIfAny(o, "tower_free"))
        for (const JsonValue& e : *free)
            s.towerFree.append(wholeOrZero(e));
    s.scannedFreq = intOr(o, "scanned_freq");
    s.stale = textAt(o, "stale");
    // The keys are frequencies written as text, so {"5180": 7} gives the pair 5180 and 7. An entry
    // whose key is no whole number is dropped, while an unreadable value is kept as 0.
    if (const JsonObject* failed = objectIfAny(o, "failed"))
        for (const auto& entry : *failed)
            if (const auto freq = parseDecimalInt(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()))))
                s.failed.append({*freq, wholeOrZero(entry.value())});
    s.unreadSibling = flag(o, "unread_sibling");
    return s;
}

// A cheap test for whether two scans count as the same, without walking every field. The failed
// and tower-free lists are compared by length, and the ranking only by how many of its rows clash
// with the tower. Usage, access points, errors, best and current are not looked at, so a field
// that can change while "at" stays the same has to be added here to be noticed.
bool SectorScan::sameAs(const SectorScan& other) const
{
    const auto clashes = [](const SectorScan& s) {
        return std::count_if(s.ranking.cbegin(), s.ranking.cend(), [](const FrequencyRank& r) { return r.towerClash; });
    };
    return at == other.at && scannedFreq == other.scannedFreq && stale == other.stale && freq == other.freq
        && change == other.change && failed.size() == other.failed.size() && text == other.text
        && towerFree.size() == other.towerFree.size() && unreadSibling == other.unreadSibling
        && clashes(*this) == clashes(other);
}

SectorFixJob SectorFixJob::fromJson(const JsonObject& o)
{
    SectorFixJob j;
    j.id = textAt(o, "id");
    j.kind = textAt(o, "kind");
    j.state = textAt(o, "state");
    j.step = textAt(o, "step");
    j.progress = intOr(o, "progress");
    j.eta = intOr(o, "eta");
    j.clientsBefore = intOr(o, "clients_before");
    j.clientsNow = intOr(o, "clients_now");
    j.applied = flagTrueUnlessFalse(o, "applied");
    // The result stays JSON instead of becoming fields, so the job takes its own copy and does not
    // refer into the reply.
    j.result = ownedCopy(object(o, "result"));
    j.errorMessage = textAt(object(o, "error"), "message");
    return j;
}

// Gathers the whole state of one sector. Nested groups such as "resource", "monitor" and "fix_all"
// are flattened into direct fields, and a missing group leaves its fields at their fallbacks. The
// scan, job and plan are optional, so "none yet" differs from an empty one.
SectorDiagnosis SectorDiagnosis::fromJson(const JsonObject& o)
{
    SectorDiagnosis d;
    d.readAt = intOr(o, "read_at");
    d.cached = flag(o, "cached");
    const JsonObject& resource = object(o, "resource");
    d.version = textAt(resource, "version");
    d.board = textAt(resource, "board");
    d.iface = SectorRadioConfig::fromJson(object(o, "iface"));
    d.ifaces = records<SectorRadioBrief>(o, "ifaces");
    const JsonObject& monitor = object(o, "monitor");
    d.noiseFloor = intOrNone(monitor, "noise_floor");
    d.registeredClients = intOrNone(monitor, "registered_clients");
    d.downCapacity = realOrNone(monitor, "down_capacity");
    d.airtime = intOrNone(monitor, "airtime");
    d.findings = records<SectorIssue>(o, "findings");
    d.clients = records<SectorStation>(o, "clients");
    d.health = intOr(o, "health");
    d.ccq = intOrNone(o, "ccq");
    d.nfReal = flagTrueUnlessFalse(object(o, "suspicion"), "nf_real");
    const JsonObject& fixAll = object(o, "fix_all");
    d.fixIds = texts(fixAll, "fix_ids");
    d.preview = textAt(fixAll, "preview");
    d.params = textMap(fixAll, "params");
    // Narrows the brand to two values, so later code can compare with either. Anything but exactly
    // "ubnt", a missing brand included, becomes "mikrotik".
    d.brand = textAt(o, "brand") == u"ubnt" ? u"ubnt"_s : u"mikrotik"_s;
    d.airos = intOr(o, "airos");
    d.airview = flag(o, "airview");
    d.tower = records<TowerSibling>(o, "tower");
    d.lastScan = optionalRecord<SectorScan>(o, "last_scan");
    d.history = records<SectorChangeEntry>(o, "history");
    d.activeJob = optionalRecord<SectorFixJob>(o, "active_job");
    d.plan = optionalRecord<SectorPlan>(o, "plan");
    d.settling = flag(o, "settling");
    d.noiseSev = textAt(o, "noise_sev");
    return d;
}

SectorFixOverview SectorFixOverview::fromJson(const JsonObject& o)
{
    return {flag(o, "running"), intOr(o, "done"), intOr(o, "total"), intOr(o, "started_at")};
}

// One row of the sector list. Counts such as clients and issues fall back to 0, while health, ccq,
// capacity and noise stay none when the service gave no reading, so that a row can tell "unknown"
// from a real 0.
SectorFixEntry SectorFixEntry::fromJson(const JsonObject& o)
{
    SectorFixEntry e;
    e.id = textAt(o, "id");
    e.brand = textAt(o, "brand") == u"ubnt" ? u"ubnt"_s : u"mikrotik"_s;
    e.name = textAt(o, "name");
    e.ip = textAt(o, "ip");
    e.towerId = textAt(o, "tower_id");
    e.tower = textAt(o, "tower");
    e.status = textAt(o, "status");
    e.clients = intOr(o, "clients");
    e.health = intOrNone(o, "health");
    e.issues = intOr(o, "issues");
    e.top = textAt(o, "top");
    e.topSev = textAt(o, "top_sev");
    e.more = intOr(o, "more");
    e.frequency = intOr(o, "frequency");
    e.width = textAt(o, "width");
    e.ccq = intOrNone(o, "ccq");
    e.capacity = realOrNone(o, "capacity");
    e.noise = intOrNone(o, "noise");
    e.noiseSev = textAt(o, "noise_sev");
    e.checkedAt = intOr(o, "checked_at");
    e.readError = textAt(o, "read_error");
    e.busy = flag(o, "busy");
    return e;
}

SectorsPage SectorsPage::fromJson(const JsonObject& o)
{
    SectorsPage p;
    p.sectors = records<SectorFixEntry>(o, "sectors");
    p.overview = optionalRecord<SectorFixOverview>(o, "overview");
    p.now = intOr(o, "now");
    return p;
}

// A reply with "none" set to true means that no diagnosis is stored. Any other reply is read as a
// diagnosis, even when it lacks most keys.
std::optional<SectorDiagnosis> parseCachedDiagnosis(const JsonObject& data)
{
    if (isJsonTrue(member(data, "none")))
        return std::nullopt;
    return SectorDiagnosis::fromJson(data);
}

// A reply without a "job" object still gives a job, built from the empty object, so callers cannot
// take a returned job as proof that one exists.
SectorFixJob parseJobReply(const JsonObject& data)
{
    return SectorFixJob::fromJson(object(data, "job"));
}

QString parseJobId(const JsonObject& data)
{
    return textAt(data, "job_id");
}

} // namespace orvex
