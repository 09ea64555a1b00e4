// The router's traffic: live rates (router/traffic), their recent history (traffic/history), the
// counted traffic of the watched interfaces (reseller/traffic_usage) and the network problems the
// backend found (reseller/net_alerts). Rates move smoothly with the world's clock, one curve per
// interface; the counts follow the manager's chosen feeders (his "traffic_feeders|" preference).

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <QtMath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// FNV-1a, taken over UTF-16 units instead of bytes. The product wraps modulo 2^32, as the
// algorithm expects, and there is no per-process seed, so a text gives the same number in every
// run. The curves, counts and chosen alerts below rest on that: a change here moves them all.
quint32 trafficHash(const QString& text)
{
    quint32 h = 2166136261u;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// An interface's rates at a moment: a slow swell, a faster ripple and a little grain, each
// interface on a curve of its own; the uplink carries the most.
struct TrafficRates
{
    double rx = 0;
    double tx = 0;
};

// A pure function of router, interface and moment: nothing is stored, so liveTraffic and
// trafficHistory agree on any second they both ask for. Rates are in Mbps. Names starting with
// "wlan" stay at zero.
TrafficRates trafficRatesAt(qint64 routerId, const QString& iface, double seconds)
{
    const quint32 h = trafficHash(QString::number(routerId) + iface);
    if (iface.startsWith(u"wlan"))
        return {};
    // Other interfaces get a base of 40 to 129 Mbps from the hash. The phase below, 0 to 6.27
    // radians, covers nearly a full turn, so two interfaces with the same base still move apart.
    const double base = iface.startsWith(u"sfp") ? 420 : iface.startsWith(u"bridge") ? 180 : 40 + double(h % 90);
    const double phase = double(h % 628) / 100.0;
    const double swell = 0.65 + 0.3 * std::sin(seconds / 47.0 + phase);
    const double ripple = 0.18 * std::sin(seconds / 3.1 + 2 * phase);
    const double grain = 0.12 * std::sin(seconds * 1.7 + phase) * std::cos(seconds * 0.9);
    // The three waves add up to between 0.05 and 1.25, so an sfp interface stays within 21 and 525
    // Mbps. The lower bound keeps a rate above zero if the amplitudes are ever raised.
    const double rx = base * std::max(0.02, swell + ripple + grain);
    // Upload follows download: a share of 12 to 18 percent fixed by the hash, swayed by up to 30
    // percent either way.
    const double tx = rx * (0.12 + double(h % 7) / 100.0) * (1 + 0.3 * std::sin(seconds / 13.0 + phase));
    return {rx, tx};
}

// Nominal speed in Mbps by name prefix; bridges and unknown names count as 1000.
double trafficLinkSpeed(const QString& iface)
{
    if (iface.startsWith(u"sfp"))
        return 10000;
    if (iface.startsWith(u"wlan"))
        return 300;
    return 1000;
}

double trafficSeconds(const World& world)
{
    // The division is done in double to keep the milliseconds: the fastest waves change visibly
    // within a second, so whole seconds would make close reads repeat themselves.
    return double(world.now().toMSecsSinceEpoch()) / 1000.0;
}

json::object trafficInterfaceJson(const QString& iface, const TrafficRates& r)
{
    json::object o;
    o["interface"] = text(iface);
    o["rx_mbps"] = r.rx;
    o["tx_mbps"] = r.tx;
    return o;
}

Reply liveTraffic(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Router* router = call.router();
    // The trimmed name is both the hash input and the name compared with the extras, so a stray
    // blank would put the interface on another curve.
    const QString main = call.text(u"interface_name").trimmed();
    if (main.isEmpty())
        return Reply::missingField(u"interface_name"_s);
    const double t = trafficSeconds(call.world);
    const TrafficRates r = trafficRatesAt(router->id, main, t);
    json::object data;
    data["interface"] = text(main);
    data["rx_mbps"] = r.rx;
    data["tx_mbps"] = r.tx;
    // Megabits times 1,000,000 over 8 gives bytes per second: 80 Mbps becomes 10,000,000. The
    // fraction is cut off. trafficHistory uses the same conversion, so the two replies can be
    // compared directly.
    data["rx_bps"] = qint64(r.rx * 1'000'000 / 8);
    data["tx_bps"] = qint64(r.tx * 1'000'000 / 8);
    data["timestamp_ms"] = call.world.now().toMSecsSinceEpoch();
    // The main interface comes first in the list and is also repeated in the top-level fields.
    json::array list;
    list.push_back(trafficInterfaceJson(main, r));
    // Blank parts and the main interface are dropped: with main "ether1", the text "ether2,
    // ,ether1" adds just ether2. The same t is used for the extras, so the whole reply describes
    // one moment.
    for (const QString& extra : call.text(u"extra").split(u',', Qt::SkipEmptyParts)) {
        const QString name = extra.trimmed();
        if (!name.isEmpty() && name != main)
            list.push_back(trafficInterfaceJson(name, trafficRatesAt(router->id, name, t)));
    }
    data["interfaces"] = std::move(list);
    if (call.text(u"rate") == u"1")
        data["rate_mbps"] = trafficLinkSpeed(main);
    return Reply::success(std::move(data));
}

Reply trafficHistory(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Router* router = call.router();
    const QString iface = call.text(u"interface_name").trimmed();
    // Text that is no number converts to 0 and is raised to 1, so the series has at least one
    // point. The upper bound is a day of one-second samples and limits the work of a single call.
    const int samples = std::clamp(call.text(u"samples").toInt(), 1, 86400);
    const double now = trafficSeconds(call.world);
    json::array series;
    qint64 peakRx = 0;
    qint64 peakTx = 0;
    // Counting down puts the oldest sample first and the present one last: 3 samples give now-2,
    // now-1 and now.
    for (int i = samples - 1; i >= 0; --i) {
        const double t = now - i;
        const TrafficRates r = trafficRatesAt(router->id, iface, t);
        json::object p;
        // The rates use the exact moment, while the reported time is cut to whole seconds;
        // neighbouring points remain one second apart.
        p["t"] = qint64(t);
        p["rx_bps"] = qint64(r.rx * 1'000'000 / 8);
        p["tx_bps"] = qint64(r.tx * 1'000'000 / 8);
        // The peaks are taken from the converted values, so they equal a point of the series
        // exactly. This has to happen before p is moved into the array.
        peakRx = std::max<qint64>(peakRx, p["rx_bps"].as_int64());
        peakTx = std::max<qint64>(peakTx, p["tx_bps"].as_int64());
        series.push_back(std::move(p));
    }
    json::object data;
    data["interface"] = text(iface);
    data["samples"] = samples;
    data["peak_rx_bps"] = peakRx;
    data["peak_tx_bps"] = peakTx;
    data["series"] = std::move(series);
    return Reply::success(std::move(data));
}

// ---- counted traffic --------------------------------------------------------------------------

struct WatchedInterface
{
    // The interface name on the router; it also feeds the hash that sizes the counts, so another
    // spelling means other numbers.
    QString name;
    // The text from the manager's preference; empty for the main interface and for a feeder stored
    // without one.
    QString label;
    // Set on at most one entry. It selects the larger hourly volume, fills "total" in the totals
    // reply and answers to "__total" in the series.
    bool main = false;
};

// The router's main interface and the feeders its manager chose; no feeder: nothing is watched.
QList<WatchedInterface> watchedInterfaces(const Call& call, const Router& router)
{
    QList<WatchedInterface> out;
    // The preference is read from the owner of the call, not from the signed-in user, so a user
    // working under a manager sees the manager's choice.
    const User* owner = call.world.userById(call.ownerId);
    if (!owner)
        return out;
    // The choice is kept per router: router 5 is stored under "traffic_feeders|5".
    const QString key = u"traffic_feeders|"_s + QString::number(router.id);
    const auto* stored = owner->uiPrefs.if_contains(key.toStdString());
    if (!stored || !stored->is_string())
        return out;
    // The preference is a JSON text held inside a JSON object, hence the second parse. With an
    // error code the parse does not throw, and a malformed text counts as no choice.
    boost::system::error_code ec;
    const json::value feeders = json::parse(stored->as_string(), ec);
    if (ec || !feeders.is_array() || feeders.as_array().empty())
        return out;
    // Added after the check for an empty feeder array, so the main interface is not watched by
    // itself. It goes first, and an unset monitor interface is left out.
    if (!router.monitorInterface.isEmpty())
        out.append({router.monitorInterface, {}, true});
    for (const json::value& f : feeders.as_array()) {
        if (!f.is_object())
            continue;
        const QString name = scalarText(f.as_object().contains("name") ? f.as_object().at("name") : json::value());
        // The main interface is already in the list; taking it again as a feeder would show its
        // traffic twice.
        if (name.isEmpty() || name == router.monitorInterface)
            continue;
        const json::value* label = f.as_object().if_contains("label");
        out.append({name, label ? scalarText(*label) : QString(), false});
    }
    return out;
}

// Bytes an interface carried in one hour: busier in the evening, each interface its own share.
struct TrafficCount
{
    // Bytes in decimal units, a gigabyte being 1e9; down is what the interface received and up
    // what it sent.
    qint64 down = 0;
    qint64 up = 0;
};

TrafficCount trafficHourCount(qint64 routerId, const QString& iface, const QDateTime& hour, bool main)
{
    // The date goes into the hash but the hour does not, so the day's factor (0.85 to 1.14) and
    // upload share (8 to 12 percent) hold for all 24 hours.
    const quint32 h = trafficHash(QString::number(routerId) + iface + hour.date().toString(Qt::ISODate));
    const int hh = hour.time().hour();
    // The hour's weight is 0.35 up to 06:00, 0.8375 at 12:00, 1 at 15:00, 0.8375 at 18:00 and
    // 0.5125 at 21:00. The clamp keeps the hours before six from entering the sine as negative
    // values.
    const double evening = 0.35 + 0.65 * std::pow(std::sin(M_PI * std::clamp((hh - 6) / 18.0, 0.0, 1.0)), 2);
    const double gigabytes
        = (main ? 5.2 : 1.1 + double(trafficHash(iface) % 30) / 10.0) * evening * (0.85 + double(h % 30) / 100.0);
    const qint64 down = qint64(gigabytes * 1e9);
    return {down, qint64(double(down) * (0.08 + double(h % 5) / 100.0))};
}

// Text in another form gives an invalid date, which the caller has to test with isValid.
QDate trafficDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
}

// The counts of [from, to] in buckets: whole hours up to the world's present.
TrafficCount trafficCountBetween(
    const World& world, qint64 routerId, const WatchedInterface& iface, const QDate& from, const QDate& to)
{
    TrafficCount sum;
    const QDateTime now = world.now();
    // Both end days are included. A range whose start lies after its end gives zero; trafficUsage
    // relies on that when it moves the start forward past the end.
    for (QDate d = from; d <= to && d <= now.date(); d = d.addDays(1)) {
        for (int hh = 0; hh < 24; ++hh) {
            const QDateTime hour(d, QTime(hh, 0));
            // An hour counts in full once it has begun: at 14:20 the hour of 14:00 is in and that
            // of 15:00 is not.
            if (hour > now)
                break;
            const TrafficCount c = trafficHourCount(routerId, iface.name, hour, iface.main);
            sum.down += c.down;
            sum.up += c.up;
        }
    }
    return sum;
}

Reply trafficUsage(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Router* router = call.router();
    const QDate from = trafficDate(call.text(u"from"));
    const QDate to = trafficDate(call.text(u"to"));
    if (!from.isValid() || !to.isValid() || from > to)
        return Reply::badRequest(u"from and to must be dates (YYYY-MM-DD), from not after to."_s);
    const QList<WatchedInterface> watched = watchedInterfaces(call, *router);
    // Counting began three weeks before the world's day.
    const QDate countingSince = call.world.today().addDays(-21);
    // Moving the start keeps days before the counting began out of the sums. It may land after
    // "to", and the sums are then zero.
    const QDate start = std::max(from, countingSince);
    const QString action = call.text(u"action");
    if (action == u"totals") {
        json::object data;
        data["watching"] = !watched.isEmpty();
        json::array ifaces;
        TrafficCount total;
        for (const WatchedInterface& w : watched) {
            const TrafficCount c = trafficCountBetween(call.world, router->id, w, start, to);
            json::object o;
            o["name"] = text(w.name);
            o["label"] = text(w.label);
            o["role"] = w.main ? "main" : "feeder";
            o["down"] = c.down;
            o["up"] = c.up;
            ifaces.push_back(std::move(o));
            // The total is the main interface's count alone. Feeders are listed beside it and not
            // added in, so without a main interface the total stays zero.
            if (w.main)
                total = c;
        }
        data["ifaces"] = std::move(ifaces);
        json::object t;
        t["down"] = total.down;
        t["up"] = total.up;
        data["total"] = std::move(t);
        // The local midnight at which counting began, sent when something is watched.
        if (!watched.isEmpty())
            data["since"] = QDateTime(countingSince, QTime(0, 0)).toSecsSinceEpoch();
        return Reply::success(std::move(data));
    }
    if (action == u"series") {
        const QString name = call.text(u"iface");
        const WatchedInterface* iface = nullptr;
        // "__total" is another name for the main interface. The pointer refers into watched, which
        // must stay alive and unchanged while the points are built. If nothing matches it stays
        // null and the reply carries an empty series.
        for (const WatchedInterface& w : watched)
            if ((name == u"__total" && w.main) || w.name == name)
                iface = &w;
        // Both ends count, so equal dates make one day. The bucket follows the range that was
        // asked for, not the shortened one: 1 day gives hours, 2 to 62 give days, more give
        // months.
        const qint64 days = from.daysTo(to) + 1;
        const QString bucket = days <= 1 ? u"hour"_s : days <= 62 ? u"day"_s : u"month"_s;
        json::array points;
        const auto add = [&](const QDateTime& at, const TrafficCount& c) {
            json::object p;
            p["t"] = at.toSecsSinceEpoch();
            p["down"] = c.down;
            p["up"] = c.up;
            points.push_back(std::move(p));
        };
        const QDateTime now = call.world.now();
        if (iface && bucket == u"hour") {
            // An hourly series means from and to are the same day, so from alone is enough.
            for (int hh = 0; hh < 24; ++hh) {
                const QDateTime hour(from, QTime(hh, 0));
                if (hour > now)
                    break;
                add(hour,
                    from < countingSince ? TrafficCount{}
                                         : trafficHourCount(router->id, iface->name, hour, iface->main));
            }
        } else if (iface && bucket == u"day") {
            // Days before the counting began still get a point, with zero counts, so the series
            // keeps its full span; days after today get none.
            for (QDate d = from; d <= to && d <= now.date(); d = d.addDays(1))
                add(QDateTime(d, QTime(0, 0)),
                    d < countingSince ? TrafficCount{} : trafficCountBetween(call.world, router->id, *iface, d, d));
        } else if (iface) {
            // Months are stamped with their first day even if the range starts later, while the
            // count is cut to the range. For 10 January to 20 March the points are 1 January, 1
            // February and 1 March, the last covering 1 to 20 March. A month wholly before the
            // counting has its start after its end and counts zero.
            for (QDate m(from.year(), from.month(), 1); m <= to && m <= now.date(); m = m.addMonths(1)) {
                const QDate last = m.addDays(m.daysInMonth() - 1);
                add(QDateTime(m, QTime(0, 0)),
                    trafficCountBetween(call.world, router->id, *iface, std::max(m, start), std::min(last, to)));
            }
        }
        json::object data;
        data["bucket"] = text(bucket);
        data["points"] = std::move(points);
        return Reply::success(std::move(data));
    }
    return Reply::badRequest(u"Unknown action."_s);
}

// ---- network problems -------------------------------------------------------------------------

struct SampleAlert
{
    // Identifies the problem across calls. Acknowledgements are stored by this text, so changing
    // how it is built would make acknowledged problems appear new again.
    QString key;
    QString kind;
    QString name;
    // The username for a subscriber's problem, "sector" or "link" for a network one.
    QString sub;
    // Ready to show, with its unit; empty for "lanoff", which has nothing measured.
    QString value;
};

// Problems of four kinds: two sectors or links on 10 Mbps, and a few of the router's subscribers
// chosen by a stable hash of their names.
QList<SampleAlert> trafficAlertsOf(const World& world, const Router& router)
{
    QList<SampleAlert> out;
    out.append(
        {u"deth:"_s + QString::number(router.id) + u":1"_s, u"deth"_s, u"Sector North 2"_s, u"sector"_s, u"10 Mbps"_s});
    out.append(
        {u"deth:"_s + QString::number(router.id) + u":2"_s, u"deth"_s, u"Link Hill-Market"_s, u"link"_s, u"10 Mbps"_s});
    world.forEachSubscriber(router.id, [&](const Subscriber& s) {
        // Three of the 41 remainders give a problem, so a subscriber has at most one and keeps it
        // between calls. A "sig" value runs from -64 to -75 dBm and is hashed from the name
        // instead of the username.
        const quint32 h = trafficHash(s.username) % 41;
        if (h == 3)
            out.append({u"lanoff:"_s + s.username, u"lanoff"_s, s.name.isEmpty() ? s.username : s.name, s.username,
                QString()});
        else if (h == 7)
            out.append({u"lan10:"_s + s.username, u"lan10"_s, s.name.isEmpty() ? s.username : s.name, s.username,
                u"10 Mbps"_s});
        else if (h == 11)
            out.append({u"sig:"_s + s.username, u"sig"_s, s.name.isEmpty() ? s.username : s.name, s.username,
                QString::number(-64 - int(trafficHash(s.name) % 12)) + u" dBm"_s});
    });
    return out;
}

json::object trafficAlertsJson(World& world, const Router& router)
{
    // The lookup creates an empty set for a router that has none yet, which is why the world is
    // not const here.
    const QSet<QString>& acked = world.ackedNetAlerts[router.id];
    json::array list;
    int unacked = 0;
    int online = 0;
    world.forEachSubscriber(router.id, [&](const Subscriber& s) { online += s.isOnlineAt(world.now()) ? 1 : 0; });
    // The problems are worked out afresh on each call; what persists is the set of acknowledged
    // keys, matched here by text.
    for (const SampleAlert& a : trafficAlertsOf(world, router)) {
        json::object o;
        o["key"] = text(a.key);
        o["kind"] = text(a.kind);
        o["name"] = text(a.name);
        o["sub"] = text(a.sub);
        o["value"] = text(a.value);
        o["acked"] = acked.contains(a.key);
        unacked += acked.contains(a.key) ? 0 : 1;
        list.push_back(std::move(o));
    }
    json::object data;
    data["alerts"] = std::move(list);
    // The count goes out as text, as the backend writes it.
    data["unacked"] = text(QString::number(unacked));
    // "read" leaves out one in nine of those online, by whole division: 20 online give 18, and
    // fewer than nine are all read. "router_ok" is false for ids divisible by three, such as 3 and
    // 6.
    json::object facts;
    facts["subscribers"] = online;
    facts["read"] = online - online / 9;
    facts["devices"] = 14;
    // The third router does not answer its Nano reads.
    facts["router_ok"] = router.id % 3 != 0;
    data["facts"] = std::move(facts);
    return data;
}

Reply netAlerts(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Router* router = call.router();
    // The action field decides what happens, not the HTTP method; the route accepts both GET and
    // POST.
    const QString action = call.text(u"action");
    if (action == u"list")
        return Reply::success(trafficAlertsJson(call.world, *router));
    if (action != u"ack")
        return Reply::badRequest(u"Unknown action."_s);
    // Checked after "list", so a collector can still read the problems but not acknowledge them.
    if (call.user->isCollector())
        return Reply::forbidden(u"Only the manager acknowledges network problems."_s);
    boost::system::error_code ec;
    const json::value keys = json::parse(call.text(u"keys").toStdString(), ec);
    if (ec || !keys.is_array())
        return Reply::badRequest(u"keys must be a JSON array of texts."_s);
    // The set belongs to the router and not to the user, so one acknowledgement shows for everyone
    // who opens this router.
    QSet<QString>& acked = call.world.ackedNetAlerts[router->id];
    // Entries that are not texts are passed over. Since this is a set, acknowledging a key again
    // changes nothing.
    for (const json::value& k : keys.as_array())
        if (k.is_string())
            acked.insert(toQString(k.as_string()));
    // Replies with the whole list again, so the caller gets the new flags and count without a
    // second request.
    return Reply::success(trafficAlertsJson(call.world, *router));
}

} // namespace

// The handlers have internal linkage, so they are reached through this registration. The access
// level asks for a signed-in user; whether that user may see the router is checked by refuseRouter
// inside each handler.
void addTrafficRoutes(Routes& routes)
{
    routes.get(u"orvex-api/router/traffic.php"_s, Access::signedIn, liveTraffic);
    routes.get(u"orvex-api/traffic/history.php"_s, Access::signedIn, trafficHistory);
    routes.get(u"orvex-api/reseller/traffic_usage.php"_s, Access::signedIn, trafficUsage);
    routes.getOrPost(u"orvex-api/reseller/net_alerts.php"_s, Access::signedIn, netAlerts);
}

} // namespace orvex::sample
