/*
 * Turns the backend's JSON about radios, logins and setups into plain value structs, and builds
 * the text keys by which targets and subscribers are looked up. Small field parsers at the top
 * settle numbers, brands and last good values; the struct parsers below call them and fill gaps
 * with defaults instead of reporting errors. Readings and setups come in two spellings, long keys
 * for single replies and short keys for the router snapshot, and both end in the same struct. The
 * functions share no state, so they can be called in any order.
 */
#include "app/nano/nano_records.h"

#include "app/base/json_read.h"
#include "app/nano/nano_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

std::optional<double> parseNum(const JsonValue* v)
{
    // A real JSON number skips the text route below, so it is neither formatted nor parsed again.
    if (v && v->is_number())
        return v->to_number<double>();
    bool ok = false;
    const double value = textOf(v).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> parseRounded(const JsonValue* v)
{
    const auto n = parseNum(v);
    // None must stay none and not become 0, because 0 can carry a meaning of its own: an ether
    // speed of 0 is shown as "Unplugged", an absent one as "-".
    if (!n)
        return std::nullopt;
    return roundHalfAway(*n);
}

bool parseLooseBool(const JsonValue* v)
{
    return isTrueLike(v);
}

QString parseNanoBrand(const JsonValue* v)
{
    const QString brand = textOf(v);
    // The comparison is exact and case-sensitive, so "TPLink" falls through to "airos", just as a
    // missing brand does.
    if (brand == u"tplink"_s || brand == u"mikrotik"_s)
        return brand;
    return u"airos"_s;
}

std::optional<NanoLastOk> parseNanoLastOk(const JsonValue* v)
{
    if (!v || !v->is_object())
        return std::nullopt;
    const JsonObject& o = v->get_object();
    // The signal is the one value that must be present: without it the whole record is dropped,
    // even if the others are there. The rest may be missing one by one, and a missing age counts
    // as 0.
    const auto sig = parseNum(member(o, "sig"));
    if (!sig)
        return std::nullopt;
    NanoLastOk ok;
    ok.sig = *sig;
    ok.ccq = parseNum(member(o, "ccq"));
    ok.cap = parseNum(member(o, "cap"));
    ok.eth = parseRounded(member(o, "eth"));
    ok.age = parseRounded(member(o, "age")).value_or(0);
    return ok;
}

namespace {

// A latency as the backend writes it: whole numbers and integer texts; 0 for anything else.
qint64 latencyOf(const JsonValue* v)
{
    return intFromWholeOrText(v);
}

QString roundedText(const std::optional<qint64>& n, const QString& suffix = {})
{
    // The suffix is added only to a real number, so a missing rate reads "-" and not "- Mbps".
    return n ? QString::number(*n) + suffix : u"-"_s;
}

QString ccqText(const std::optional<double>& n)
{
    if (!n)
        return u"-"_s;
    // Whole values are shown without a decimal: 97 gives "97%" and 97.5 gives "97.5%". The test
    // looks at the value before rounding, so 99.96 becomes "100.0%" and not "100%".
    if (*n == std::floor(*n))
        return QString::number(roundHalfAway(*n)) + u"%"_s;
    return QString::number(*n, 'f', 1) + u"%"_s;
}

} // namespace

// Here the display texts arrive ready-made from the backend next to their numeric twins, such as
// "signal" and "signal_dbm". The two are read independently, and neither is derived from the
// other.
NanoReading NanoReading::fromJson(const JsonObject& json)
{
    NanoReading r;
    r.status = textOr(member(json, "status"), u"offline"_s);
    r.latency = latencyOf(member(json, "latency"));
    r.signal = textOr(member(json, "signal"), u"-"_s);
    r.noiseFloor = textOr(member(json, "noise_floor"), u"-"_s);
    r.ccq = textOr(member(json, "ccq"), u"-"_s);
    r.txRate = textOr(member(json, "tx_rate"), u"-"_s);
    r.rxRate = textOr(member(json, "rx_rate"), u"-"_s);
    r.etherSpeed = textOr(member(json, "ether_speed"), u"-"_s);
    r.mac = textOf(member(json, "mac"));
    r.signalDbm = parseNum(member(json, "signal_dbm"));
    r.ccqPct = parseNum(member(json, "ccq_pct"));
    r.capacityMbps = parseNum(member(json, "capacity_mbps"));
    r.etherMbps = parseRounded(member(json, "ether_mbps"));
    r.etherDuplex = textOf(member(json, "ether_duplex"));
    r.model = textOf(member(json, "model"));
    r.firmware = textOf(member(json, "firmware"));
    r.ssid = textOf(member(json, "ssid"));
    r.apName = textOf(member(json, "ap_name"));
    r.age = parseRounded(member(json, "age")).value_or(0);
    r.lastOk = parseNanoLastOk(member(json, "last_ok"));
    r.brand = parseNanoBrand(member(json, "brand"));
    r.snrDb = parseNum(member(json, "snr_db"));
    r.reason = textOf(member(json, "reason"));
    return r;
}

// The short form carries numbers, so the display texts are built here. One field feeds both forms:
// a "sig" of -63.5 gives the text "-64", rounded away from zero, while signalDbm keeps -63.5.
NanoReading NanoReading::fromShortJson(const JsonObject& json)
{
    NanoReading r;
    r.status = textOr(member(json, "s"), u"offline"_s);
    r.latency = 0;
    const JsonValue* sig = member(json, "sig");
    const JsonValue* ccq = member(json, "ccq");
    const JsonValue* cap = member(json, "cap");
    const JsonValue* eth = member(json, "eth");
    r.signal = roundedText(parseRounded(sig));
    r.noiseFloor = roundedText(parseRounded(member(json, "nf")));
    r.ccq = ccqText(parseNum(ccq));
    r.txRate = roundedText(parseRounded(member(json, "tx")), u" Mbps"_s);
    r.rxRate = roundedText(parseRounded(member(json, "rx")), u" Mbps"_s);
    const auto ethMbps = parseRounded(eth);
    // Three cases: no number gives "-", 0 gives "Unplugged", and 1000 gives "1000Mbps", without
    // the space that the tx and rx rates have. The test uses the rounded value, so 0.4 also reads
    // as unplugged.
    r.etherSpeed = !ethMbps ? u"-"_s : *ethMbps == 0 ? u"Unplugged"_s : QString::number(*ethMbps) + u"Mbps"_s;
    r.mac = textOf(member(json, "mac"));
    r.signalDbm = parseNum(sig);
    r.ccqPct = parseNum(ccq);
    r.capacityMbps = parseNum(cap);
    r.etherMbps = ethMbps;
    r.etherDuplex = textOf(member(json, "dup"));
    r.model = textOf(member(json, "mod"));
    r.firmware = textOf(member(json, "fw"));
    r.ssid = textOf(member(json, "ssid"));
    r.apName = textOf(member(json, "ap"));
    r.age = parseRounded(member(json, "age")).value_or(0);
    r.lastOk = parseNanoLastOk(member(json, "lk"));
    r.brand = parseNanoBrand(member(json, "b"));
    r.snrDb = parseNum(member(json, "snr"));
    r.reason = textOf(member(json, "why"));
    return r;
}

NanoLogin NanoLogin::fromJson(const JsonValue* v)
{
    NanoLogin login;
    // Anything but an object leaves the defaults: not set, no user name, port 0, no password.
    if (!v || !v->is_object())
        return login;
    const JsonObject& o = v->get_object();
    login.set = isJsonTrue(member(o, "set"));
    login.username = textOf(member(o, "username"));
    login.port = intFromWholeOrText(member(o, "port"));
    login.hasPassword = isJsonTrue(member(o, "has_password"));
    return login;
}

NanoBrandLogins NanoBrandLogins::fromJson(const JsonValue* v)
{
    NanoBrandLogins logins;
    if (!v || !v->is_object())
        return logins;
    const JsonObject& o = v->get_object();
    logins.airos = NanoLogin::fromJson(member(o, "airos"));
    logins.tplink = NanoLogin::fromJson(member(o, "tplink"));
    logins.mikrotik = NanoLogin::fromJson(member(o, "mikrotik"));
    return logins;
}

NanoIdentity NanoIdentity::fromJson(const JsonObject& json)
{
    // The long key wins whenever it holds a value, even an empty one.
    const auto either = [&](std::string_view longKey, std::string_view shortKey) {
        // A long key that is missing or null gives way to the short one, which lets this one
        // parser serve both the snapshot's "det" entries and the "detected" object of a single
        // setup.
        const JsonValue* v = member(json, longKey);
        return textOf(v && !v->is_null() ? v : member(json, shortKey));
    };
    // The values fill the struct by position, so their order must match its fields. All three are
    // strings, so a swap would still compile.
    return {either("brand", "b"), either("model", "m"), either("vendor", "v")};
}

NanoConfig NanoConfig::fromJson(const JsonObject& json)
{
    NanoConfig c;
    // Placement is narrowed to two values, with unknown texts becoming "nano". The brand below is
    // kept as sent.
    c.placement = textOr(member(json, "placement"), u"nano"_s) == u"router"_s ? u"router"_s : u"nano"_s;
    c.nanoIp = textOf(member(json, "nano_ip"));
    c.brand = textOr(member(json, "brand"), u"auto"_s);
    c.ownLogin = parseLooseBool(member(json, "own_login"));
    c.loginUser = textOf(member(json, "login_user"));
    c.loginPort = intFromWholeOrText(member(json, "login_port"));
    c.hasPassword = parseLooseBool(member(json, "has_password"));
    return c;
}

// The login user, port and password flag are not read from the short form and keep their defaults.
// Since equality compares them too, a setup read here can differ from the same one read by
// fromJson.
NanoConfig NanoConfig::fromShortJson(const JsonObject& json)
{
    NanoConfig c;
    c.placement = textOr(member(json, "p"), u"n"_s) == u"r"_s ? u"router"_s : u"nano"_s;
    c.nanoIp = textOf(member(json, "ip"));
    c.brand = textOr(member(json, "b"), u"auto"_s);
    c.ownLogin = parseLooseBool(member(json, "o"));
    return c;
}

namespace {

// T has to be named by the caller, as it appears only in the result. A section that is missing or
// not an object gives an empty map.
template <typename T, typename Read>
QMap<QString, T> objectEntries(const JsonObject& json, std::string_view key, Read read)
{
    QMap<QString, T> out;
    const JsonValue* section = member(json, key);
    if (!section || !section->is_object())
        return out;
    for (const auto& entry : section->get_object())
        if (entry.value().is_object())
            out.insert(toQString(entry.key()), read(entry.value().get_object()));
    return out;
}

} // namespace

NanoSavedLogins NanoSavedLogins::fromJson(const JsonObject& json)
{
    NanoSavedLogins n;
    n.byIp = objectEntries<NanoReading>(json, "by_ip", &NanoReading::fromShortJson);
    // These values are plain texts, so objectEntries cannot be used: it would drop them for not
    // being objects.
    if (const JsonValue* saved = member(json, "saved"); saved && saved->is_object())
        for (const auto& entry : saved->get_object())
            n.saved.insert(toQString(entry.key()), textOf(&entry.value()));
    n.cfg = objectEntries<NanoConfig>(json, "cfg", &NanoConfig::fromShortJson);
    n.det = objectEntries<NanoIdentity>(json, "det", &NanoIdentity::fromJson);
    n.logins = NanoBrandLogins::fromJson(member(json, "logins"));
    return n;
}

SubscriberNanoSetup SubscriberNanoSetup::fromJson(const JsonObject& json)
{
    SubscriberNanoSetup s;
    // An absent "cfg" leaves none, which differs from an empty object: that yields a setup filled
    // with defaults, placement "nano" and brand "auto".
    if (const JsonValue* cfg = member(json, "cfg"); cfg && cfg->is_object())
        s.cfg = NanoConfig::fromJson(cfg->get_object());
    s.legacyIp = textOf(member(json, "legacy_ip"));
    if (const JsonValue* detected = member(json, "detected"); detected && detected->is_object())
        s.detected = NanoIdentity::fromJson(detected->get_object());
    s.mode = textOr(member(json, "mode"), u"nano"_s) == u"router"_s ? u"router"_s : u"nano"_s;
    return s;
}

NanoDiscoveryRow NanoDiscoveryRow::fromJson(const JsonObject& json)
{
    NanoDiscoveryRow row;
    row.u = textOf(member(json, "u"));
    row.name = textOf(member(json, "name"));
    row.savedIp = textOf(member(json, "saved_ip"));
    row.status = textOr(member(json, "status"), u"none"_s);
    row.ip = textOf(member(json, "ip"));
    // The brand stays as sent and does not pass through parseNanoBrand, so a row without one keeps
    // an empty text instead of claiming "airos".
    row.brand = textOf(member(json, "brand"));
    row.model = textOf(member(json, "model"));
    row.sector = textOf(member(json, "sector"));
    row.signal = textOf(member(json, "signal"));
    return row;
}

NanoDiscoveryResult NanoDiscoveryResult::fromJson(const JsonObject& json)
{
    NanoDiscoveryResult r;
    r.rows = readObjectList<NanoDiscoveryRow>(arrayIfAny(json, "rows"), &NanoDiscoveryRow::fromJson);
    // The totals are taken from the reply and not counted from the rows, so they need not add up
    // to the number of rows.
    const JsonValue* counts = member(json, "counts");
    r.online = intFromWholeOrText(member(counts, "online"));
    r.found = intFromWholeOrText(member(counts, "found"));
    r.maybe = intFromWholeOrText(member(counts, "maybe"));
    r.none = intFromWholeOrText(member(counts, "none"));
    r.ok = intFromWholeOrText(member(counts, "ok"));
    r.devices = intFromWholeOrText(member(json, "devices"));
    return r;
}

NanoSettings NanoSettings::fromJson(const JsonObject& json)
{
    NanoSettings s;
    s.username = textOf(member(json, "username"));
    s.password = textOf(member(json, "password"));
    s.mode = textOf(member(json, "mode")) == u"router"_s ? u"router"_s : u"nano"_s;
    return s;
}

QString NanoTarget::key() const
{
    // An address wins over the subscriber: router and user name are then left out, so two targets
    // with the same scope and address share one key. The "ip" and "sub" markers keep the two forms
    // apart.
    if (!ip.isEmpty())
        return scope + u"|ip|"_s + ip;
    return scope + u"|sub|"_s + routerId + u"|"_s + username;
}

QString nanoSubscriberKey(const QString& scope, const QString& routerId, const QString& username)
{
    // Has no "sub" marker, so it is not interchangeable with NanoTarget::key: router 7 and user u1
    // in "el" give "el|7|u1" here and "el|sub|7|u1" there.
    return scope + u"|"_s + routerId + u"|"_s + username;
}

QString normalizeNanoAddress(const QString& address)
{
    QString a = address.trimmed();
    for (const QString& prefix : {u"http://"_s, u"https://"_s})
        if (a.startsWith(prefix, Qt::CaseInsensitive))
            return a.mid(prefix.size());
    return a;
}

} // namespace orvex
