/*
 * Turns the body of a debts sync into monthly debts, one refill at a time. readDebtsSyncBody
 * checks the shape and indexes the subscribers, readSyncedRefill takes one row apart, and
 * addSyncedDebt joins the two by the subscriber's id and appends the debt to the world. The body
 * and the refill hold pointers into the request's JSON, so neither may outlive it.
 */
#include "sample_backend/debts_sync.h"

#include "sample_backend/json_text.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

QString syncedText(const json::object& row, const char* key)
{
    const json::value* v = row.if_contains(key);
    return v && v->is_string() ? toQString(v->get_string()) : QString();
}

std::optional<DebtsSyncBody> readDebtsSyncBody(const SampleRequest& request)
{
    const json::value* refills = request.jsonMember("refills");
    const json::value* subscribers = request.jsonMember("subscribers");
    const json::value* prices = request.jsonMember("prices");
    if (!refills || !refills->is_array() || !subscribers || !subscribers->is_array() || !prices || !prices->is_object())
        return std::nullopt;
    DebtsSyncBody body;
    body.refills = &refills->get_array();
    body.prices = &prices->get_object();
    // An entry that is no object is skipped. When an id comes twice the later entry replaces the
    // earlier one, as QHash::insert does.
    for (const json::value& v : subscribers->get_array())
        if (v.is_object())
            body.people.insert(syncedText(v.get_object(), "id").toLower(),
                {syncedText(v.get_object(), "name"), syncedText(v.get_object(), "phone")});
    return body;
}

std::optional<SyncedRefill> readSyncedRefill(const json::value& row)
{
    if (!row.is_object())
        return std::nullopt;
    SyncedRefill r;
    r.row = &row.get_object();
    r.serial = syncedText(*r.row, "serial");
    r.username = syncedText(*r.row, "subscriber_id").trimmed().toLower();
    r.recorded = QDateTime::fromString(syncedText(*r.row, "recorded_at"), u"yyyy-MM-dd HH:mm:ss"_s);
    if (r.serial.isEmpty() || r.username.isEmpty() || !r.recorded.isValid())
        return std::nullopt;
    r.plan = syncedText(*r.row, "plan");
    return r;
}

void addSyncedDebt(World& world, qint64 routerId, const DebtsSyncBody& body, const SyncedRefill& refill, qint64 price,
    const QString& idPrefix)
{
    Debtor& d = world.debtorFor(routerId, refill.username);
    // For an unknown subscriber value() gives a pair of empty strings, so the debtor's phone is
    // then set to empty.
    const auto person = body.people.value(refill.username);
    d.displayName = !person.first.isEmpty() ? person.first : syncedText(*refill.row, "subscriber_name");
    d.phone = person.second;
    d.profile = refill.plan;
    DebtItem item;
    item.type = u"monthly"_s;
    item.id = idPrefix + refill.serial;
    // A refill recorded at 2026-03-05 14:20:00 gets the month key 2026-03, while the added and
    // activation dates keep the full time.
    item.monthKey = refill.recorded.toString(u"yyyy-MM"_s);
    item.amountFull = price;
    item.dateAdded = refill.recorded.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    item.activationDate = item.dateAdded;
    item.plan = refill.plan;
    d.items.append(item);
}

} // namespace orvex::sample
