/*
 * Builds the device answers of the sample backend: lists, live statuses, history, network health
 * and the sector diagnosis. Devices come from the passed world, and their readings are computed
 * from each device's own values and the given time, with some random jitter in the statuses.
 * History draws its noise from a generator seeded by the device id, so its noise repeats between
 * calls. The sector diagnosis comes from a bundled JSON fixture instead, whose timestamps are
 * moved so that they keep their distance from now.
 */
#include "app/demo/demo_devices.h"

#include "app/demo/demo_random.h"
#include "app/demo/demo_records.h"
#include "app/demo/demo_switch.h"
#include "app/demo/demo_world.h"

#include <QFile>
#include <QSet>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool isMikrotik(const DemoDevice& d)
{
    return d.brand == u"mikrotik";
}

// Uptime takes the style of the brand: 788640 seconds read "1w2d3h4m" on a mikrotik device and "9d
// 3h" on others.
QString uptimeOf(const DemoDevice& d, qint64 seconds)
{
    return isMikrotik(d) ? demoRouterOsUptime(seconds) : demoUptimeText(seconds);
}

// Reads the bundled resource on first use and keeps it for the process. A missing or malformed
// resource throws; the static then stays uninitialized, so the next call tries again.
const JsonObject& sectorFixFixture()
{
    static const JsonObject fixture = [] {
        QFile file(u":/demo/sector_fix_fixture.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("sector fix fixture missing");
        std::optional<JsonValue> parsed = parseJson(file.readAll());
        if (!parsed || !parsed->is_object())
            throw std::runtime_error("sector fix fixture broken");
        return parsed->get_object();
    }();
    return fixture;
}

// Gives a copy of the named member, or null when it is absent, so callers can test the kind of
// value without a separate lookup.
JsonValue section(const JsonObject& fixture, std::string_view name)
{
    const auto* found = fixture.if_contains(name);
    return found ? *found : JsonValue(nullptr);
}

} // namespace

// Scales in steps of 1024: 2.5 becomes 2621440, is divided twice and prints as "2.5 Mb/s", while
// 0.3 is divided once and prints as "307.2 Kb/s".
QString demoRate(double mbps)
{
    static const char* const units[] = {"b", "Kb", "Mb", "Gb"};
    double value = mbps * 1024 * 1024;
    int divisions = 0;
    // The limit of 3 divisions keeps the index inside units; larger rates stay in Gb.
    while (value >= 1024 && divisions < 3) {
        value /= 1024;
        ++divisions;
    }
    return QString::number(std::round(value * 10) / 10, 'f', 1) + u' ' + QLatin1String(units[divisions]) + u"/s"_s;
}

// Zero parts are dropped, and so are the minutes once there is a full day: 7380 seconds give "2h
// 3m" and 93780 give "1d 2h". Anything under a minute gives an empty string.
QString demoUptimeText(qint64 seconds)
{
    const qint64 d = seconds / 86400;
    const qint64 h = seconds / 3600 % 24;
    const qint64 m = seconds / 60 % 60;
    QStringList parts;
    if (d > 0)
        parts << QString::number(d) + u'd';
    if (h > 0)
        parts << QString::number(h) + u'h';
    if (m > 0 && d == 0)
        parts << QString::number(m) + u'm';
    return parts.join(u' ');
}

// Weeks and days appear only when they are not zero, but hours and minutes are always written, so
// 45 seconds give "0h0m".
QString demoRouterOsUptime(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    QString out;
    if (days / 7 > 0)
        out += QString::number(days / 7) + u'w';
    if (days % 7 >= 1)
        out += QString::number(days % 7) + u'd';
    return out + QString::number(seconds / 3600 % 24) + u'h' + QString::number(seconds / 60 % 60) + u'm';
}

// Returns download first and upload second, in Mbps. Both depend only on the device and the time,
// so asking again for the same moment gives the same pair.
std::pair<double, double> demoTraffic(const DemoDevice& d, const QDateTime& at)
{
    const double s = double(at.toMSecsSinceEpoch()) / 1000.0;
    const double phi = d.phase;
    const double b = d.baseTrafficMbps;
    // The four waves add up to at most 0.35 either way, and with the -0.22 the sum lies between
    // -0.57 and 0.13. A base of 100 and a swing of 1 therefore stay between 43 and 113; the
    // device's phase keeps devices from moving in step.
    double v = ((0.14 * std::sin(s / 47 + phi) + 0.1 * std::sin(s / 3.1 + 2 * phi) + 0.06 * std::sin(s / 1.3 + 3 * phi)
                    + 0.05 * std::sin(2.7 * s + 5 * phi) - 0.22)
                       * d.swing
                   + 1)
        * b;
    // Matters for larger swings, where the sum could fall below zero. min and max keep the bounds
    // in order even for a negative base, as std::clamp requires.
    v = std::clamp(v, std::min(0.35 * b, 1.25 * b), std::max(0.35 * b, 1.25 * b));
    // Upload follows download at 8 to 14 percent of it.
    return {v, v * (0.11 + 0.03 * std::sin(s / 5 + phi))};
}

// Online subscribers of one sector, highest signal value first, so -55 comes before -70; equal
// signals keep the world's order. The pointers belong to world.subscribers and must not outlive
// its entries.
QList<const DemoSubscriber*> sectorSubscribers(const DemoEarthlinkState& world, const DemoDevice& device)
{
    QList<const DemoSubscriber*> out;
    for (const auto& s : world.subscribers)
        if (s->online && s->sectorId == device.id)
            out.append(s.get());
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->signal > b->signal; });
    return out;
}

JsonObject demoDeviceRecord(const DemoDevice& d)
{
    const bool mt = isMikrotik(d);
    return JsonObject{{"id", jsonString(d.id)}, {"name", jsonString(d.name)}, {"type", jsonString(d.brand)},
        {"ip_address", jsonString(d.ip)}, {"username", "admin"}, {"password", ""}, {"snmp_community", "public"},
        {"port", mt ? 8080 : 22}, {"interface_name", mt ? "ether1" : "eth0"}, {"category", jsonString(d.kind)},
        {"parent_id", jsonString(d.parentId)}, {"tower_id", jsonString(d.towerId)}, {"notes", ""},
        {"alert_monitored", true}, {"muted_until", 0}, {"created_at", jsonString(demoDateTime(d.since.addDays(-30)))}};
}

// A device is always reported as online. The jitter comes from the shared generator, so two calls
// for the same moment can differ slightly.
JsonObject demoDeviceStatus(const DemoEarthlinkState& world, const DemoDevice& d, const QDateTime& now, bool details)
{
    const bool mt = isMikrotik(d);
    const bool notSwitch = d.kind != u"switch";
    const auto [down, up] = demoTraffic(d, now);
    DemoRandom& random = demoRandom();
    // The hash of the id gives each device its own steady base, and the random part only moves it
    // a little.
    const qint64 latency = 2 + qint64(stableTextHash(d.id) % 9) + random.below(3);
    // The dash stays for switches and for a signal of 0, which stands for no reading.
    JsonValue signal = "-";
    if (notSwitch && d.signal != 0)
        signal = jsonString(QString::number(d.signal - 1 + random.below(3)));
    JsonArray clients;
    // The client list is filled only for a sector and only when details are asked for.
    // clients_count comes from the device's own field, so it is present without the list.
    if (details && d.kind == u"sector") {
        static const char* const mtTx[] = {"65", "78", "104", "117", "130", "144"};
        static const char* const mtRx[] = {"52", "58", "78", "104", "117", "130"};
        for (const DemoSubscriber* s : sectorSubscribers(world, d)) {
            // The index may be negative, and a negative remainder would read before the start of
            // the rate tables below.
            const int n = std::abs(s->index);
            JsonObject c;
            // A mikrotik sector names clients by display name, others by the part of the user id
            // before the "@".
            c["name"] = jsonString(mt ? s->displayName : s->userId.section(u'@', 0, 0));
            c["ip"] = jsonString(s->ip);
            c["mac"] = jsonString(s->mac);
            c["signal"] = jsonString(QString::number(s->signal - 1 + random.below(3)));
            // Both rates hang on the index, so a client keeps its level between calls. For n = 25
            // a mikrotik sector shows "78" and "58"; others start from 5.4 for tx and 1.9 for rx
            // and add a random share.
            c["tx_rate"] = mt ? jsonString(QLatin1String(mtTx[n % 6]))
                              : jsonString(demoRate((n % 23) * 1.7 + 2 + random.unit()));
            c["rx_rate"] = mt ? jsonString(QLatin1String(mtRx[n % 6]))
                              : jsonString(demoRate((n % 7) * 0.4 + 0.3 + 0.3 * random.unit()));
            c["uptime"] = jsonString(uptimeOf(d, s->loginAt.secsTo(now)));
            clients.push_back(std::move(c));
        }
    }
    // Directions are the device's own: tx carries the upload figure and rx the download figure
    // from demoTraffic.
    return JsonObject{{"status", "online"}, {"latency", latency},
        {"uptime", jsonString(uptimeOf(d, d.since.secsTo(now)))}, {"version", jsonString(d.version)},
        {"signal", std::move(signal)},
        {"ccq", notSwitch && d.ccq > 0 ? jsonString(QString::number(d.ccq) + u'%') : JsonValue("-")},
        {"ether_speed", jsonString(d.etherSpeed)}, {"clients_count", d.kind == u"sector" ? d.clients : 0},
        {"tx", jsonString(demoRate(up))}, {"rx", jsonString(demoRate(down))}, {"clients_list", std::move(clients)},
        {"model", jsonString(d.model)}, {"model_long", jsonString(d.modelLong)}, {"error_detail", ""},
        {"via", mt ? "api" : ""}, {"api_state", mt ? "ok" : ""}, {"quality", "ok"}, {"loss", 0},
        {"since", epochSeconds(d.since)}, {"last_seen", epochSeconds(now)}};
}

JsonObject demoDevices(const DemoEarthlinkState& world, const QDateTime& now)
{
    QSet<QString> linked;
    JsonArray links;
    for (const auto& [master, slave] : world.links) {
        // Both ends of a link are noted here so that the sectors list below skips them and a
        // device is not listed twice.
        linked << master << slave;
        const DemoDevice* m = world.deviceById(master);
        const DemoDevice* s = world.deviceById(slave);
        if (m && s)
            links.push_back(JsonObject{{"master", demoDeviceRecord(*m)}, {"slave", demoDeviceRecord(*s)}});
    }
    JsonArray towers;
    for (const DemoTower& t : world.towers)
        towers.push_back(JsonObject{{"id", jsonString(t.id)}, {"name", jsonString(t.name)}});
    JsonArray sectors;
    JsonObject statuses;
    for (const DemoDevice& d : world.devices)
        if (!linked.contains(d.id))
            sectors.push_back(demoDeviceRecord(d));
    // Statuses cover all devices, linked ones too, because the links carry only the records.
    for (const DemoDevice& d : world.devices) {
        QByteArray holder;
        statuses[jsonKey(d.id, holder)] = demoDeviceStatus(world, d, now);
    }
    // Must be built before the arrays are moved into the answer. A link counts once for its two
    // devices: five devices with one link give 3 sectors, 1 link and 5 devices.
    const JsonObject counts{{"towers", qint64(towers.size())}, {"sectors", qint64(sectors.size())},
        {"links", qint64(links.size())}, {"devices", qint64(world.devices.size())}};
    return JsonObject{{"towers", std::move(towers)}, {"sectors", std::move(sectors)}, {"links", std::move(links)},
        {"statuses", std::move(statuses)}, {"next_since", epochSeconds(now) - 3}, {"counts", counts}};
}

JsonObject demoDeviceHistory(const DemoDevice& d, const QDateTime& now)
{
    const qint64 t = epochSeconds(now);
    const double phi = d.phase;
    // Seeding with the id makes the noise repeat for a device. The minute points draw before the
    // day's points, so swapping the loops would change both curves.
    DemoRandom g(stableTextHash(d.id));
    JsonArray hour;
    // 61 points a minute apart, oldest first, the last one at now.
    for (int k = 60; k >= 0; --k)
        hour.push_back(JsonObject{{"t", t - 60 * k},
            {"rtt", 3.2 + 0.9 * std::sin(k / 7.0 + phi) + 0.35 * std::sin(k / 2.3) + 0.3 * g.unit()}, {"loss", 0}});
    JsonArray day;
    // 97 points 900 seconds apart span 24 hours. The two steps with loss lie 7 h 45 min (31 steps)
    // and 17 h 30 min (70 steps) back.
    for (int k = 96; k >= 0; --k)
        day.push_back(JsonObject{{"t", t - 900 * k},
            {"rtt", 3.4 + 1.3 * std::sin(k / 11.0 + phi) + 0.4 * std::sin(k / 3.1) + 0.3 * g.unit()},
            {"loss", k == 31 || k == 70 ? 1 : 0}});
    JsonArray signal;
    for (int k = 96; k >= 0; --k) {
        JsonObject point{{"t", t - 900 * k}};
        // A device without a signal or without clients gets null at each point, not a line at
        // zero.
        point["signal"] = d.signal != 0 ? JsonValue(d.signal + 1.6 * std::sin(k / 13.0 + phi) + 0.5 * std::sin(k / 4.2))
                                        : JsonValue(nullptr);
        // The wave runs between 24 and 100 percent of the device's clients: with 50 clients the
        // count stays within 12 to 50 and starts at 31.
        point["clients"] = d.clients != 0
            ? JsonValue(qint64(std::llround(d.clients * (0.62 + 0.38 * std::sin((96 - k) / 15.0)))))
            : JsonValue(nullptr);
        signal.push_back(std::move(point));
    }
    // The outage is placed relative to now, and its duration of 360 has to match the gap between
    // the start and end offsets.
    return JsonObject{{"status", "online"}, {"since", epochSeconds(d.since)}, {"rtt", 3.2}, {"loss", 0},
        {"quality", "ok"}, {"uptime", JsonObject{{"d1", 100.0}, {"d7", 99.96}, {"d30", 99.81}}},
        {"outages", JsonArray{JsonObject{{"start", t - 781600}, {"end", t - 781240}, {"duration", 360}}}},
        {"hour", std::move(hour)}, {"day", std::move(day)}, {"signal", std::move(signal)},
        {"tracked_since", t - 3542400}, {"now", t}};
}

JsonObject demoNetworkHealth(const DemoEarthlinkState& world, const QDateTime& now)
{
    const qint64 n = qint64(world.devices.size());
    JsonArray towers;
    for (const DemoTower& t : world.towers) {
        // Devices are matched by tower id, and since none is reported down, "up" repeats the
        // total.
        const qint64 total = std::count_if(
            world.devices.cbegin(), world.devices.cend(), [&t](const DemoDevice& d) { return d.towerId == t.id; });
        towers.push_back(JsonObject{{"name", jsonString(t.name)}, {"total", total}, {"up", total}, {"down", 0}});
    }
    QList<const DemoDevice*> withSignal;
    // Devices with a signal of 0 have no reading and must stay out, or they would fill the list
    // when fewer than three others exist.
    for (const DemoDevice& d : world.devices)
        if (d.signal != 0)
            withSignal.append(&d);
    // Ascending order puts the weakest first: of -55, -71, -60 and -68 the answer keeps -71, -68
    // and -60.
    std::stable_sort(
        withSignal.begin(), withSignal.end(), [](const auto* a, const auto* b) { return a->signal < b->signal; });
    JsonArray worst;
    for (qsizetype i = 0; i < withSignal.size() && i < 3; ++i)
        worst.push_back(JsonObject{{"id", jsonString(withSignal[i]->id)}, {"name", jsonString(withSignal[i]->name)},
            {"signal", withSignal[i]->signal}});
    return JsonObject{{"counts",
                          JsonObject{{"total", n}, {"up", n}, {"unstable", 0}, {"down", 0}, {"checking", 0},
                              {"muted", 0}, {"long_down", 0}}},
        {"towers", std::move(towers)}, {"worst_signal", std::move(worst)}, {"worst_loss", JsonArray()},
        {"outages", JsonObject{{"count", 1}, {"longest", JsonArray()}}}, {"now", epochSeconds(now)}};
}

// Rebuilds the value recursively and adds the seconds to timestamps, which it knows by member name
// alone. The input stays untouched, which matters because the fixture is shared between calls.
JsonValue shiftFixtureTimes(const JsonValue& value, qint64 seconds, std::string_view name)
{
    if (value.is_object()) {
        JsonObject out;
        for (const auto& m : value.get_object())
            out[m.key()] = shiftFixtureTimes(m.value(), seconds, std::string_view(m.key().data(), m.key().size()));
        return out;
    }
    if (value.is_array()) {
        JsonArray out;
        // Elements are passed on without a name; objects inside the array still have their own
        // members checked.
        for (const JsonValue& v : value.get_array())
            out.push_back(shiftFixtureTimes(v, seconds));
        return out;
    }
    // "created_at" counts as a time, a bare "_at" does not. Only integers above 0 are moved, so
    // with a shift of 500 a value of 1000 becomes 1500 while 0 stays 0.
    const bool timeName = name == "at" || name == "now" || (name.size() > 3 && name.ends_with("_at"));
    if (timeName && (value.is_int64() || value.is_uint64())) {
        const qint64 v = value.is_int64() ? value.get_int64() : qint64(value.get_uint64());
        if (v > 0)
            return v + seconds;
    }
    return value;
}

JsonObject demoSectorFix(const DemoFields& fields, const QDateTime& now)
{
    const JsonObject& fixture = sectorFixFixture();
    const qint64 reference = fixture.contains("now") ? fixture.at("now").to_number<qint64>() : 0;
    // The distance from the fixture's own "now" to the real one. With a fixture now of 1000 and a
    // call at 5000, an "at" of 940 becomes 4940 and is still 60 seconds old.
    const qint64 shift = epochSeconds(now) - reference;
    const QString action = fields.text(u"action"_s);
    if (action == u"sectors")
        return JsonObject{{"sectors", shiftFixtureTimes(section(fixture, "sectors"), shift)},
            {"overview", shiftFixtureTimes(section(fixture, "overview"), shift)}, {"now", epochSeconds(now)}};
    if (action == u"diagnose") {
        JsonValue diagnose = shiftFixtureTimes(section(fixture, "diagnose"), shift);
        // The section may be null, and get_object would throw on it, so anything but an object
        // becomes an empty answer.
        return diagnose.is_object() ? diagnose.get_object() : JsonObject();
    }
    if (action == u"history") {
        // The history is nested inside the diagnose section, so that has to be an object before
        // its member is looked up; otherwise history is null.
        const JsonValue diagnose = section(fixture, "diagnose");
        const JsonValue history = diagnose.is_object() ? section(diagnose.get_object(), "history") : JsonValue(nullptr);
        return JsonObject{{"history", shiftFixtureTimes(history, shift)}};
    }
    if (action == u"job")
        return JsonObject{{"job", section(fixture, "job")}};
    // Reached by any other action, a missing one included: nothing is run, and a fixed job id
    // comes back.
    return JsonObject{{"job_id", "promo"}};
}

} // namespace orvex
