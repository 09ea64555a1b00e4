/*
 * Reads activations and plan prices from the SAS4 panel and prepares them for the debts.
 * Activation rows become Sas4Activation records, and activationToRefill turns a record into the
 * refill object with its times shifted by the offset. The price cache reads one plan after another
 * and publishes the result in one step. The coroutines take their arguments by value, since they
 * go on after the caller's own variables may be gone.
 */
#include "app/sas4/s4_activations.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/panel_json.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_router_id.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const JsonObject& detailsOf(const JsonObject& row, std::string_view key)
{
    return objectOrEmpty(row, key);
}

// Prefers the nested details and falls back to the flat field of the row when the first is missing
// or empty.
QString activationText(
    const JsonObject& primary, std::string_view key, const JsonObject& fallback, std::string_view fallbackKey)
{
    const QString first = readJsonString(primary, {key});
    return !first.isEmpty() ? first : readJsonString(fallback, {fallbackKey});
}

// Multiplying after the xor makes the order of the values count; overflow just wraps, as unsigned
// arithmetic does.
quint64 mixHash(quint64 h, quint64 v)
{
    return (h ^ v) * 1099511628211ull;
}

} // namespace

Sas4Activation Sas4Activation::fromJson(const JsonObject& row)
{
    const JsonObject& user = detailsOf(row, "user_details");
    const JsonObject& profile = detailsOf(row, "profile_details");
    Sas4Activation a;
    // A missing id becomes 0, which activationToRefill later rejects.
    a.id = readJsonInt(row, {"id"}).value_or(0);
    a.createdAt = parsePanelDateTime(readJsonString(row, {"created_at"}));
    a.userId = readJsonInt(row, {"user_id"}).value_or(readJsonInt(user, {"id"}).value_or(0));
    a.username = activationText(user, "username", row, "username");
    a.firstname = readJsonString(user, {"firstname"});
    a.lastname = readJsonString(user, {"lastname"});
    a.planName = activationText(profile, "name", row, "profile_name");
    a.userPrice = readJsonDouble(row, {"user_price"}).value_or(0);
    a.newExpiration = parsePanelDateTime(readJsonString(row, {"new_expiration"}));
    a.method = readJsonString(row, {"activation_method"});
    a.refunded = sas4FieldBool(row, {"refunded"});
    return a;
}

std::optional<JsonObject> activationToRefill(const Sas4Activation& a, int offsetMinutes)
{
    if (!a.createdAt || a.username.isEmpty() || a.id <= 0)
        return std::nullopt;
    JsonObject o;
    o["serial"] = jsonString(QString::number(a.id));
    o["kind"] = jsonString(a.method.isEmpty() ? u"credit"_s : a.method);
    o["subscriber_id"] = jsonString(a.username);
    // An unknown user id leaves the key out instead of sending 0.
    if (a.userId > 0)
        o["subscriber_index"] = jsonString(QString::number(a.userId));
    const QString name = QString(a.firstname + u' ' + a.lastname).trimmed();
    o["subscriber_name"] = jsonString(name.isEmpty() ? a.username : name);
    o["plan"] = jsonString(a.planName);
    // Moves panel time by the offset: with 180 minutes, 22:30 becomes 01:30 of the next day.
    o["recorded_at"] = jsonString(formatPanelDateTime(a.createdAt->addSecs(qint64(offsetMinutes) * 60)));
    // Without an expiry the key stays, with an empty text.
    o["period_end"] = jsonString(
        a.newExpiration ? formatPanelDateTime(a.newExpiration->addSecs(qint64(offsetMinutes) * 60)) : QString());
    o["status"] = a.refunded ? "refunded" : "ok";
    o["user_price"] = a.userPrice;
    return o;
}

QDateTime sas4WindowStart(const QDateTime& now, int offsetMinutes)
{
    const QDate today = now.date();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    // The offset's size is always subtracted, whatever its sign, so the window only widens: on
    // March 15 with 180 or -180 minutes it starts on January 31 at 21:00.
    return QDateTime(first, QTime(0, 0)).addSecs(-qint64(std::abs(offsetMinutes)) * 60);
}

QCoro::Task<QList<Sas4Activation>> fetchSas4Activations(
    std::shared_ptr<Sas4Client> client, QDateTime windowStart, std::optional<qint64> managerId, bool subManagers)
{
    Sas4Client::PageOptions options;
    options.direction = u"desc"_s;
    options.columns = {u"id"_s, u"created_at"_s, u"username"_s, u"firstname"_s, u"lastname"_s, u"name"_s, u"price"_s,
        u"total_price"_s, u"tax_amount"_s, u"user_price"_s, u"old_expiration"_s, u"new_expiration"_s,
        u"activation_method"_s, u"refund_comment"_s, u"pin"_s, u"card_owner"_s, u"user_activations_count"_s,
        u"refunded"_s};
    if (managerId)
        options.extra["manager_id"] = *managerId;
    options.extra["sub_managers"] = subManagers;
    options.extra["date_start"] = jsonString(formatPanelDateTime(windowStart).left(10));
    // Relies on the descending order asked for above, where every row after the first old one is
    // older still. A row without a readable time does not stop the paging.
    options.stopAt = [windowStart](const JsonObject& row) {
        const std::optional<QDateTime> at = parsePanelDateTime(readJsonString(row, {"created_at"}));
        return at && *at < windowStart;
    };
    auto reading = client->fetchAllPages(u"index/activations"_s, u"id"_s, std::move(options));
    const JsonArray rows = co_await reading;
    QList<Sas4Activation> out;
    out.reserve(qsizetype(rows.size()));
    for (const JsonValue& row : rows)
        if (row.is_object())
            out.append(Sas4Activation::fromJson(row.get_object()));
    co_return out;
}

QCoro::Task<std::optional<double>> fetchPlanUserPrice(std::shared_ptr<Sas4Client> client, qint64 planId)
{
    auto getting = client->get(u"profile/price/user/"_s + QString::number(planId));
    const JsonObject answer = co_await getting;
    const JsonValue* data = member(answer, "data");
    if (data && data->is_number())
        co_return data->to_number<double>();
    if (data && data->is_string()) {
        // Tells a real "0" from unreadable text: " 12.5 " gives 12.5, "abc" gives none.
        bool ok = false;
        const double v = textOf(data).trimmed().toDouble(&ok);
        if (ok)
            co_return v;
    }
    co_return std::nullopt;
}

QString sas4PlanKey(const QList<Sas4Plan>& plans)
{
    QStringList parts;
    parts.reserve(plans.size());
    // Seventeen digits keep any two different prices apart. Plan 3 "Home" at 10 gives "3:Home:10",
    // and without a price "3:Home:".
    for (const Sas4Plan& p : plans)
        parts.append(QString::number(p.id) + u':' + p.name + u':'
            + (p.userPrice ? QString::number(*p.userPrice, 'g', 17) : QString()));
    return parts.join(u'|');
}

void Sas4PlanPriceCache::clear()
{
    // A new block replaces the old one, so a reference taken from prices() earlier must not be
    // used after this.
    m_held = std::make_shared<Held>();
}

QCoro::Task<> Sas4PlanPriceCache::load(std::shared_ptr<Sas4Client> client, QList<Sas4Plan> plans)
{
    // Both pointers are copied before the first wait, and no member is touched after it, so the
    // cache may be destroyed meanwhile.
    const std::shared_ptr<Held> held = m_held;
    const std::shared_ptr<int> reads = m_reads;
    const QString key = sas4PlanKey(plans);
    if (held->storedAtMs && held->key == key && nowMs() - *held->storedAtMs < kKeepMs)
        co_return;
    // Collected aside, so readers see the earlier prices until the new set is complete.
    QHash<QString, double> prices;
    for (const Sas4Plan& plan : plans) {
        if (plan.name.isEmpty())
            continue;
        std::optional<double> price;
        ++*reads;
        try {
            auto reading = fetchPlanUserPrice(client, plan.id);
            price = co_await reading;
        } catch (const Sas4Error&) {
            price.reset();
        }
        // A panel price of 0 with an own price of 15 gives 15; with neither above 0 the plan gets
        // no entry. Where two plans share a name, the later usable price wins.
        if (price && *price > 0)
            prices.insert(plan.name, *price);
        else if (plan.userPrice && *plan.userPrice > 0)
            prices.insert(plan.name, *plan.userPrice);
    }
    // The keeping time counts from the end of the reads, not from their start.
    held->storedAtMs = nowMs();
    held->key = key;
    held->prices = std::move(prices);
}

// Sorting the same subscribers differently changes the number. Equal numbers make equal lists very
// likely but do not prove it.
quint64 usersFingerprint(const QList<Sas4Subscriber>& subscribers)
{
    quint64 h = 14695981039346656037ull;
    for (const Sas4Subscriber& s : subscribers) {
        h = mixHash(h, quint64(s.id));
        h = mixHash(h, qHash(s.username));
        h = mixHash(h, s.enabled ? 1 : 2);
        // A missing expiry still mixes in a fixed value, so gaining or losing one changes the
        // input.
        h = mixHash(h, s.expiration ? quint64(s.expiration->toMSecsSinceEpoch()) : 3);
        h = mixHash(h, quint64(s.planId));
    }
    return h;
}

} // namespace orvex
