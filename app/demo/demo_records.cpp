/*
 * Turns the sample world into the JSON records that the mock backend answers with, without
 * changing the world. The debt list collects refills that lack a paid mark together with unpaid
 * special debts, groups them by user and then deducts partial payments, while remainingDebtOf
 * leaves those payments out. Radio values are computed from a subscriber's index instead of being
 * drawn, so repeated requests agree with one another. The route is plain geometry on the request's
 * coordinates and needs no world at all.
 */
#include "app/demo/demo_records.h"

#include "app/base/deployment.h"
#include "app/demo/demo_world.h"

#include <QMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Upper bound of what is left after partial payments, 2^31; the lower bound used with it is 0.
constexpr qint64 kDebtClamp = 2'147'483'648LL;

double readReal(const DemoFields& fields, const QString& name)
{
    bool ok = false;
    const double v = fields.text(name).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString userPart(const QString& key)
{
    // Cuts at the first tilde, so "001103@tamiq7~2" gives "001103@tamiq7"; a key without a tilde
    // comes back whole.
    const qsizetype tilde = key.indexOf(u'~');
    return tilde < 0 ? key : key.left(tilde);
}

} // namespace

QString demoDateTime(const QDateTime& at)
{
    return at.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

qint64 epochSeconds(const QDateTime& at)
{
    return at.toSecsSinceEpoch();
}

qint64 remainingDebtOf(const DemoEarthlinkState& world, const QString& userId)
{
    // A refill stores no amount. It is priced at its plan's present debt price, so changing that
    // price also changes what older unpaid refills add up to.
    qint64 total = 0;
    for (const DemoRefill& r : world.refills)
        if (r.userId.compare(userId, Qt::CaseInsensitive) == 0 && !world.paidRefillKeys.contains(r.key))
            total += world.debtPriceOf(r.plan);
    if (const QList<DemoSpecialDebt>* debts = world.specialDebts.find(userId))
        for (const DemoSpecialDebt& d : *debts)
            if (!d.paid)
                total += d.amount;
    return total;
}

qint64 partialPaidTotal(const DemoEarthlinkState& world, const QString& userId)
{
    qint64 total = 0;
    if (const QList<DemoPartialPayment>* payments = world.partialPayments.find(userId))
        for (const DemoPartialPayment& p : *payments)
            total += p.amount;
    return total;
}

bool hasDemoLocation(const DemoEarthlinkState& world, const DemoSubscriber& subscriber)
{
    // From 30000 up a location exists; from 1 to 29999 an odd index decides; without debt,
    // multiples of nine have none, such as index 210006. Partial payments do not lower the debt
    // used here, so they cannot make a location disappear.
    const qint64 debt = remainingDebtOf(world, subscriber.userId);
    if (debt >= 30000)
        return true;
    if (debt >= 1)
        return subscriber.index % 2 != 0;
    return subscriber.index % 9 != 0;
}

JsonObject demoLocationRecord(const DemoSubscriber& s)
{
    // The activation time serves as the update time, so the record stays the same until the next
    // refill.
    return JsonObject{{"username", jsonString(s.userId)}, {"latitude", s.latitude}, {"longitude", s.longitude},
        {"accuracy_m", 6}, {"landmark", jsonString(s.neighbourhood + u"، "_s + s.landmark)}, {"source", "gps"},
        {"updated_at", jsonString(demoDateTime(s.activatedAt))}};
}

JsonObject demoDebts(const DemoEarthlinkState& world, const QString& routerId)
{
    // Rows by the user part of a refill's key, in the order first met.
    QList<QString> order;
    // The hash has no useful order, so the list above keeps it. rowFor returns a reference into
    // the hash that holds only until the next insert, which may move the rows; add() therefore
    // uses it at once.
    QHash<QString, JsonObject> rows;
    const auto rowFor = [&](const QString& key) -> JsonObject& {
        const QString user = userPart(key);
        if (auto found = rows.find(user); found != rows.end())
            return *found;
        // A user missing from the world still gets a row, with the key as display name and empty
        // phone and plan, so the debt is not lost from the totals.
        const DemoSubscriber* s = world.subscriberByUserId(user);
        JsonObject row;
        row["username"] = jsonString(user);
        row["display_name"] = jsonString(s ? s->displayName : key);
        row["phone_number"] = jsonString(s ? s->phone : QString());
        row["profile_name"] = jsonString(s ? s->plan : QString());
        row["note"] = "";
        row["total_debt_k"] = 0.0;
        row["total_debt_full"] = qint64(0);
        row["partial_paid_k"] = 0.0;
        row["partial_locked"] = false;
        row["is_user_disabled"] = s ? s->suspended : false;
        row["toggle_available"] = false;
        row["monthly_debt_count"] = 0;
        row["special_debt_count"] = 0;
        row["unpaid_items"] = JsonArray();
        order.append(user);
        return *rows.insert(user, std::move(row));
    };
    // Appends the item and raises the counter and both totals together, so they keep matching the
    // list. An amount of 35000 adds 35000 to the full total and 35.0 to the one in thousands.
    const auto add = [](JsonObject& row, const char* counter, qint64 amount, JsonObject item) {
        row["unpaid_items"].as_array().push_back(std::move(item));
        row[counter] = row[counter].to_number<qint64>() + 1;
        const qint64 total = row["total_debt_full"].to_number<qint64>() + amount;
        row["total_debt_full"] = total;
        row["total_debt_k"] = double(total) / 1000.0;
    };

    for (const DemoRefill& r : world.refills) {
        if (world.paidRefillKeys.contains(r.key))
            continue;
        // The same price rule as in remainingDebtOf, so both agree before partial payments.
        const qint64 p = world.debtPriceOf(r.plan);
        const QDate d = r.date.date();
        // The month is padded to two digits, so March ends in "-03". The code in parentheses uses
        // whole thousands: 35000 gives "(35)", and 35500 would give "(35)" too, while amount_k
        // keeps 35.5.
        add(rowFor(r.userId), "monthly_debt_count", p,
            JsonObject{{"type", "monthly"},
                {"month_key",
                    jsonString(QString::number(d.year()) + u'-'
                        + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')))},
                {"original_code", jsonString(u'(' + QString::number(p / 1000) + u')')},
                {"amount_k", double(p) / 1000.0}, {"amount_full", p},
                {"activation_date", jsonString(demoDateTime(r.date))}});
    }
    // Special debts come after the refills, so a user known only from here is placed behind those
    // already met.
    for (const auto& [user, debts] : world.specialDebts.entries())
        for (const DemoSpecialDebt& debt : debts)
            if (!debt.paid)
                add(rowFor(user), "special_debt_count", debt.amount,
                    JsonObject{{"type", "special"}, {"id", jsonString(debt.id)}, {"note", jsonString(debt.note)},
                        {"amount_k", double(debt.amount) / 1000.0}, {"amount_full", debt.amount},
                        {"date_added", jsonString(demoDateTime(debt.date))}});

    QList<JsonObject> kept;
    for (const QString& user : order) {
        JsonObject row = rows.value(user);
        // With 90000 owed and 40000 paid, the row shows 50000 left, 40.0 as partly paid and is
        // locked. Only the totals shrink; the counters and the unpaid items keep their full
        // amounts.
        const qint64 paid = partialPaidTotal(world, user);
        if (paid >= 1) {
            // Paying more than is owed gives 0 rather than a negative debt, and the row is then
            // dropped below.
            const qint64 remaining
                = std::clamp<qint64>(row["total_debt_full"].to_number<qint64>() - paid, 0, kDebtClamp);
            row["partial_paid_k"] = double(paid) / 1000.0;
            row["partial_locked"] = remaining > 0;
            row["total_debt_full"] = remaining;
            row["total_debt_k"] = double(remaining) / 1000.0;
        }
        if (row["total_debt_full"].to_number<qint64>() >= 1)
            kept.append(std::move(row));
    }
    // Largest debt first, judged after the deductions; equal debts stay in the order first met.
    std::stable_sort(kept.begin(), kept.end(), [](const JsonObject& a, const JsonObject& b) {
        return a.at("total_debt_full").to_number<qint64>() > b.at("total_debt_full").to_number<qint64>();
    });
    qint64 total = 0;
    JsonArray debts;
    for (JsonObject& row : kept) {
        // Read before the row is moved into the array.
        total += row.at("total_debt_full").to_number<qint64>();
        debts.push_back(std::move(row));
    }
    // Taken now because the array is moved into the answer below.
    const qint64 count = qint64(debts.size());
    return JsonObject{{"router",
                          JsonObject{{"id", jsonString(routerId)},
                              {"name",
                                  jsonString(world.linkedAccount.isEmpty() ? deploymentSettings().reviewEarthlinkUser
                                                                           : world.linkedAccount)}}},
        {"summary",
            JsonObject{
                {"debtors_count", count}, {"total_debts_k", double(total) / 1000.0}, {"total_debts_full", total}}},
        {"debts", std::move(debts)}, {"pending_collections", 0}, {"pending_by_user", JsonObject()}};
}

JsonObject demoRadioReading(const DemoEarthlinkState& world, const DemoSubscriber& s)
{
    // Remainders of the index spread the values while keeping them fixed for a subscriber; abs
    // keeps the remainders from going negative. Index 210000 gives a noise floor of -92, a ccq of
    // 98, tx 90, rx 50, a capacity of 106 and the first model.
    const int n = std::abs(s.index);
    static const char* const models[] = {"LiteBeam 5AC Gen2", "NanoStation Loco M5", "NanoBeam 5AC"};
    // An unknown sector falls back to the first device; with no devices at all the name below is
    // empty.
    const DemoDevice* ap = world.deviceById(s.sectorId);
    if (!ap && !world.devices.isEmpty())
        ap = &world.devices.first();
    // Sector "dv_004" becomes "TAMIQ-S004".
    QString ssid = s.sectorId;
    ssid.replace(u"dv_"_s, u"S"_s);
    // The firmware test n % 3 == 1 picks out the middle entry of the model list, so reordering the
    // models means changing that test as well.
    return JsonObject{{"s", "online"}, {"sig", s.signal}, {"nf", -92 - n % 4}, {"ccq", 88 + n % 11},
        {"tx", 60 + 10 * (n % 9)}, {"rx", 50 + 9 * (n % 7)}, {"eth", 100}, {"mac", jsonString(s.mac)},
        {"cap", 70 + 12 * (n % 9)}, {"dup", "full"}, {"mod", models[n % 3]},
        {"fw", n % 3 == 1 ? "XW.v6.3.13" : "WA.v8.7.11"}, {"ssid", jsonString(u"TAMIQ-"_s + ssid)},
        {"ap", jsonString(ap ? ap->name : QString())}, {"age", 40 + n % 500}};
}

JsonObject demoNanoReadings(const DemoEarthlinkState& world, const DemoFields& fields)
{
    // Named actions are answered first; any other action, or none, falls through to the reading of
    // a single radio.
    const QString action = fields.text(u"action"_s);
    if (action == u"settings" || action == u"save_settings")
        return JsonObject{{"username", "ubnt"}, {"password", ""}, {"mode", "nano"}};
    if (action == u"targets") {
        const qint64 online = std::count_if(
            world.subscribers.cbegin(), world.subscribers.cend(), [](const auto& s) { return s->online; });
        return JsonObject{{"count", online}};
    }
    if (action == u"cached") {
        JsonObject byIp;
        // Offline subscribers get no entry, so the keys are the addresses of those online.
        for (const auto& s : world.subscribers)
            if (s->online) {
                QByteArray holder;
                byIp[jsonKey(s->ip, holder)] = demoRadioReading(world, *s);
            }
        return JsonObject{{"by_ip", std::move(byIp)}, {"saved", JsonObject()}};
    }
    // The first subscriber with the requested address wins. An unmatched address is answered with
    // the first subscriber of the list, and an empty world with an empty object.
    const QString ip = fields.text(u"ip"_s);
    const DemoSubscriber* chosen = nullptr;
    for (const auto& s : world.subscribers)
        if (s->ip == ip) {
            chosen = s.get();
            break;
        }
    if (!chosen) {
        if (world.subscribers.isEmpty())
            return JsonObject();
        chosen = world.subscribers.first().get();
    }
    // Reshapes the compact reading into the detailed answer, with some values as both text and
    // number: a signal of -50 becomes "-50" and -50, a ccq of 98 becomes "98%" and 98. The status
    // is "online" whatever the subscriber's own flag says.
    const JsonObject g = demoRadioReading(world, *chosen);
    const qint64 sig = g.at("sig").to_number<qint64>();
    return JsonObject{{"status", "online"}, {"latency", 3}, {"signal", jsonString(QString::number(sig))},
        {"noise_floor", jsonString(QString::number(g.at("nf").to_number<qint64>()))},
        {"ccq", jsonString(QString::number(g.at("ccq").to_number<qint64>()) + u'%')},
        {"tx_rate", jsonString(QString::number(g.at("tx").to_number<qint64>()) + u" Mbps"_s)},
        {"rx_rate", jsonString(QString::number(g.at("rx").to_number<qint64>()) + u" Mbps"_s)},
        {"ether_speed", "100Mbps"}, {"mac", g.at("mac")}, {"signal_dbm", sig}, {"ccq_pct", g.at("ccq")},
        {"capacity_mbps", g.at("cap")}, {"ether_mbps", 100}, {"ether_duplex", "full"}, {"model", g.at("mod")},
        {"firmware", g.at("fw")}, {"ssid", g.at("ssid")}, {"ap_name", g.at("ap")}, {"age", 0}};
}

JsonObject demoFallbackRoute(const DemoFields& fields)
{
    const double fromLat = readReal(fields, u"from_lat"_s);
    const double fromLng = readReal(fields, u"from_lng"_s);
    const double toLat = readReal(fields, u"to_lat"_s);
    const double toLng = readReal(fields, u"to_lng"_s);
    const double dLat = toLat - fromLat;
    const double dLng = toLng - fromLng;
    // The bends lie at fixed fractions of the way. From (0, 0) to (10, 10) the route passes (1.5,
    // 5.5) and (7, 6.4).
    const std::pair<double, double> a{fromLat, fromLng};
    const std::pair<double, double> p1{fromLat + 0.15 * dLat, fromLng + 0.55 * dLng};
    const std::pair<double, double> p2{fromLat + 0.7 * dLat, p1.second + 0.2 * (toLng - p1.second)};
    const std::pair<double, double> b{toLat, toLng};
    QList<std::pair<double, double>> points;
    // A leg adds its start and seven inner points but not its end, which is the next leg's start.
    // That avoids doubled points; 3 times 8 and the destination appended afterwards make 25.
    for (const auto& [start, end] : {std::pair{a, p1}, std::pair{p1, p2}, std::pair{p2, b}})
        for (int k = 0; k < 8; ++k)
            points.append({start.first + (end.first - start.first) * k / 8.0,
                start.second + (end.second - start.second) * k / 8.0});
    points.append(b);
    // Flat-earth lengths: 111000 metres to a degree, with longitude narrowed by the cosine of the
    // starting latitude. This suits short routes, where the latitude hardly changes.
    const double cosLat = std::cos(fromLat * M_PI / 180.0);
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const double y = (points[i].first - points[i - 1].first) * 111000.0;
        const double x = (points[i].second - points[i - 1].second) * 111000.0 * cosLat;
        length += std::sqrt(y * y + x * x);
    }
    JsonArray out;
    for (const auto& [lat, lng] : points)
        out.push_back(JsonArray{lat, lng});
    // The duration assumes 6.5 metres a second, so 1300 metres take 200 seconds. Equal end points
    // give 0 for both.
    return JsonObject{{"distance_m", qint64(std::llround(length))}, {"duration_s", qint64(std::llround(length / 6.5))},
        {"points", std::move(out)}};
}

} // namespace orvex
