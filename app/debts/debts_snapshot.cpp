/*
 * Turns a router's debts list into typed records and back into JSON, for the backend's reply and
 * for the cached copy alike. Reading goes from the outside in: the snapshot reads its router and
 * summary, then each debtor, and each debtor reads its own unpaid items; writing nests the same
 * way. The two directions share nothing but the key names, so a key changed in one must be changed
 * in the other or the value is lost on the next cache read. Totals and counts are taken as they
 * were sent and never recomputed from the items.
 */
#include "app/debts/debts_snapshot.h"

#include "app/base/json_read.h"

namespace orvex {

namespace {
// Records of the debts list: integers and reals only from JSON numbers, flags only from true.
qint64 intOf(const JsonObject& j, std::string_view key)
{
    // A fraction is cut, not rounded: 2500.9 reads as 2500. A missing key gives 0.
    return truncatedNumberOr(member(j, key), 0);
}
double realOf(const JsonObject& j, std::string_view key)
{
    return realNumberOr(member(j, key), 0.0);
}
bool flagOf(const JsonObject& j, std::string_view key)
{
    // A flag sent as 1 or as the text "true" reads as false.
    return isJsonTrue(member(j, key));
}
} // namespace

DebtsRouter DebtsRouter::fromJson(const JsonObject& j)
{
    // Filled by position, so the order must follow the struct's fields: both are texts, and
    // swapping them would still compile.
    return {textOf(member(j, "id")), textOf(member(j, "name"))};
}

JsonObject DebtsRouter::toJson() const
{
    JsonObject o;
    setText(o, "id", id);
    setText(o, "name", name);
    return o;
}

DebtsSummary DebtsSummary::fromJson(const JsonObject& j)
{
    return {intOf(j, "debtors_count"), realOf(j, "total_debts_k"), intOf(j, "total_debts_full")};
}

JsonObject DebtsSummary::toJson() const
{
    JsonObject o;
    o["debtors_count"] = debtorsCount;
    o["total_debts_k"] = totalDebtsK;
    o["total_debts_full"] = totalDebtsFull;
    return o;
}

DebtItem DebtItem::fromJson(const JsonObject& j)
{
    DebtItem i;
    i.type = textOf(member(j, "type"));
    i.id = optionalTextOf(member(j, "id"));
    i.note = optionalTextOf(member(j, "note"));
    i.monthKey = optionalTextOf(member(j, "month_key"));
    i.originalCode = optionalTextOf(member(j, "original_code"));
    i.amountK = realOf(j, "amount_k");
    i.amountFull = intOf(j, "amount_full");
    i.dateAdded = optionalTextOf(member(j, "date_added"));
    i.activationDate = optionalTextOf(member(j, "activation_date"));
    i.deleted = flagOf(j, "deleted");
    // For this field and the four after it an empty text counts as none, so the optional holds a
    // value only when there is something in it.
    i.rowUsername = nonEmptyTextOf(member(j, "row_username"));
    i.plan = nonEmptyTextOf(member(j, "plan"));
    i.restoredFrom = nonEmptyTextOf(member(j, "restored_from"));
    i.transferSerial = nonEmptyTextOf(member(j, "transfer_serial"));
    i.carriedUntil = nonEmptyTextOf(member(j, "carried_until"));
    return i;
}

JsonObject DebtItem::toJson() const
{
    JsonObject o;
    // One slot for each of the 15 keys set below; a new field raises the number.
    o.reserve(15);
    setText(o, "type", type);
    setOptionalText(o, "id", id);
    setOptionalText(o, "note", note);
    setOptionalText(o, "month_key", monthKey);
    setOptionalText(o, "original_code", originalCode);
    o["amount_k"] = amountK;
    o["amount_full"] = amountFull;
    setOptionalText(o, "date_added", dateAdded);
    setOptionalText(o, "activation_date", activationDate);
    o["deleted"] = deleted;
    setOptionalText(o, "row_username", rowUsername);
    setOptionalText(o, "plan", plan);
    setOptionalText(o, "restored_from", restoredFrom);
    setOptionalText(o, "transfer_serial", transferSerial);
    setOptionalText(o, "carried_until", carriedUntil);
    return o;
}

// A field added to the struct but not read here keeps its default on every debtor. Two debtors
// differing only in that field would then compare equal, and `reuseUnchangedDebtors` would keep
// the shown one.
Debtor Debtor::fromJson(const JsonObject& j)
{
    Debtor d;
    d.username = textOf(member(j, "username"));
    d.displayName = textOf(member(j, "display_name"));
    d.phoneNumber = textOf(member(j, "phone_number"));
    d.profileName = textOf(member(j, "profile_name"));
    d.note = textOf(member(j, "note"));
    d.totalDebtK = realOf(j, "total_debt_k");
    // The whole amount is what the list sorts by and what a search's header adds up; the amount in
    // thousands is read separately, not derived from it.
    d.totalDebtFull = intOf(j, "total_debt_full");
    d.partialPaidK = realOf(j, "partial_paid_k");
    d.partialLocked = flagOf(j, "partial_locked");
    d.isUserDisabled = flagOf(j, "is_user_disabled");
    d.toggleAvailable = flagOf(j, "toggle_available");
    d.monthlyDebtCount = intOf(j, "monthly_debt_count");
    d.specialDebtCount = intOf(j, "special_debt_count");
    const JsonArray& items = arrayOrEmpty(j, "unpaid_items");
    // An exception from here also leaves `DebtsSnapshot::fromJson`, so one malformed debtor
    // rejects the whole list instead of shortening it.
    d.unpaidItems = readObjectList<DebtItem>(&items, DebtItem::fromJson);
    d.deleted = flagOf(j, "deleted");
    d.deletedAck = flagOf(j, "deleted_ack");
    d.partialOverDebtFull = intOf(j, "partial_over_debt_full");
    return d;
}

JsonObject Debtor::toJson() const
{
    JsonObject o;
    o.reserve(17);
    setText(o, "username", username);
    setText(o, "display_name", displayName);
    setText(o, "phone_number", phoneNumber);
    setText(o, "profile_name", profileName);
    setText(o, "note", note);
    o["total_debt_k"] = totalDebtK;
    o["total_debt_full"] = totalDebtFull;
    o["partial_paid_k"] = partialPaidK;
    o["partial_locked"] = partialLocked;
    o["is_user_disabled"] = isUserDisabled;
    o["toggle_available"] = toggleAvailable;
    o["monthly_debt_count"] = monthlyDebtCount;
    o["special_debt_count"] = specialDebtCount;
    JsonArray items;
    items.reserve(size_t(unpaidItems.size()));
    for (const DebtItem& i : unpaidItems)
        items.emplace_back(i.toJson());
    o["unpaid_items"] = std::move(items);
    // `sortedOrder` puts debtors with `deleted` true and `deleted_ack` false first, so both flags
    // are needed for a list read back from the cache to show the same order.
    o["deleted"] = deleted;
    o["deleted_ack"] = deletedAck;
    o["partial_over_debt_full"] = partialOverDebtFull;
    return o;
}

DebtsSnapshot DebtsSnapshot::fromJson(const JsonObject& j)
{
    DebtsSnapshot s;
    s.router = DebtsRouter::fromJson(objectOrEmpty(j, "router"));
    s.summary = DebtsSummary::fromJson(objectOrEmpty(j, "summary"));
    const JsonArray& debts = arrayOrEmpty(j, "debts");
    s.debts = readObjectList<Debtor>(&debts, Debtor::fromJson);
    s.pendingCollections = intOf(j, "pending_collections");
    // Without this object the map stays empty.
    if (const JsonObject* byUser = objectIfAny(j, "pending_by_user")) {
        // Entries that are not numbers are skipped rather than stored as 0: {"a": 2, "b": "3"}
        // gives only a = 2.
        for (const auto& m : *byUser)
            if (m.value().is_number())
                s.pendingByUser.insert(toQString(m.key()), truncatedNumberOr(&m.value()));
    }
    return s;
}

JsonObject DebtsSnapshot::toJson() const
{
    JsonObject o;
    o["router"] = router.toJson();
    o["summary"] = summary.toJson();
    JsonArray list;
    list.reserve(size_t(debts.size()));
    for (const Debtor& d : debts)
        list.emplace_back(d.toJson());
    o["debts"] = std::move(list);
    // Kept in the cache too: a restart must not forget collections waiting for approval.
    o["pending_collections"] = pendingCollections;
    // Written even when the map is empty, as an empty object, which reads back as an empty map.
    JsonObject byUser;
    QByteArray holder;
    for (auto it = pendingByUser.cbegin(); it != pendingByUser.cend(); ++it)
        byUser[jsonKey(it.key(), holder)] = it.value();
    o["pending_by_user"] = std::move(byUser);
    return o;
}

} // namespace orvex
