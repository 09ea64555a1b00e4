// Debts of the subscribers: debts/list, the payments (a month, a special debt, the rest, a part),
// special debts (add, edit, delete), undo, the debtor's user switch, the subscribers offered for a
// new debt, and the partial payments log with its cancellations. A collector's payment becomes a
// collection request that waits for his manager.

#include "sample_backend/debt_book.h"
#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Builds one unpaid item for the list. A special debt is told by its note, while any other type is
// told by its month key, and the activation fields follow for "monthly" alone.
json::object itemJson(const DebtItem& item)
{
    json::object o;
    o["type"] = text(item.type);
    o["id"] = text(item.id);
    if (item.type == u"special") {
        o["note"] = text(item.note);
    } else {
        o["month_key"] = text(item.monthKey);
        // Whole thousands in brackets: 35000 becomes "(35)". The integer division drops the rest,
        // so 35500 reads "(35)" too, and amount_full below carries the exact figure.
        o["original_code"] = text(u'(' + QString::number(item.amountFull / 1000) + u')');
    }
    o["amount_k"] = thousands(item.amountFull);
    o["amount_full"] = item.amountFull;
    o["date_added"] = text(item.dateAdded);
    if (item.type == u"monthly") {
        o["activation_date"] = text(item.activationDate);
        o["row_username"] = text(item.rowUsername);
        o["plan"] = text(item.plan);
    }
    o["deleted"] = false;
    return o;
}

// Joins the debtor with his subscriber record, which is looked up by router and username on each
// call and may be missing. The items pass through itemJson in their stored order, and anything
// that is not "monthly" counts as special.
json::object debtorJson(World& world, const Debtor& d)
{
    int monthly = 0, special = 0;
    json::array items;
    for (const DebtItem& item : d.items) {
        (item.type == u"monthly" ? monthly : special) += 1;
        items.emplace_back(itemJson(item));
    }
    const Subscriber* s = world.subscriber(d.routerId, d.username);
    json::object o;
    o["username"] = text(d.username);
    o["display_name"] = text(d.displayName);
    o["phone_number"] = text(d.phone);
    o["profile_name"] = text(d.profile);
    o["note"] = text(d.note);
    o["total_debt_k"] = thousands(d.remaining());
    o["total_debt_full"] = d.remaining();
    o["partial_paid_k"] = thousands(d.partialTotal());
    o["partial_locked"] = !d.partials.isEmpty();
    // Without a subscriber record the switch reads as not disabled, and toggle_available below
    // turns false, because toggleUser would find nobody to switch.
    o["is_user_disabled"] = s && s->disabled;
    o["toggle_available"] = s != nullptr;
    o["monthly_debt_count"] = monthly;
    o["special_debt_count"] = special;
    o["unpaid_items"] = std::move(items);
    o["deleted"] = false;
    o["deleted_ack"] = false;
    // The part of the partial payments that the unpaid items no longer cover. With 20000 paid in
    // parts and items cut to 15000 by editSpecial this is 5000; while the items cover the payments
    // it is 0.
    o["partial_over_debt_full"] = qMax<qint64>(0, d.partialTotal() - d.itemsTotal());
    return o;
}

// Gathers the debtors of the caller's router who still have unpaid items, orders them by what they
// owe, and adds the collection requests that still wait. Nothing in the world is changed.
Reply debtList(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const Router& r = *call.router();
    // Pointers avoid copying each debtor with his items. They point into the world's own debtors,
    // so none may be added or removed before the rows below are built.
    QList<const Debtor*> owing;
    for (const Debtor& d : call.world.debtors()) {
        if (d.routerId == r.id && !d.items.isEmpty())
            owing.append(&d);
    }
    // Largest debt first; being stable, the sort leaves debtors with equal debts in the order of
    // the book.
    std::stable_sort(owing.begin(), owing.end(), [](auto* a, auto* b) { return a->remaining() > b->remaining(); });
    qint64 total = 0;
    json::array debts;
    for (const Debtor* d : owing) {
        total += d->remaining();
        debts.emplace_back(debtorJson(call.world, *d));
    }
    int pending = 0;
    json::object pendingByUser;
    // Requests that were already decided or belong to another router stay out of both the count
    // and the sums per user.
    for (const Collection& c : call.world.collections()) {
        if (c.routerId != r.id || c.status != u"pending")
            continue;
        ++pending;
        // Kept in a named variable because the string_view below only points at these bytes and
        // would dangle on a temporary.
        const QByteArray key = c.username.toUtf8();
        // operator[] inserts a null value for a username seen for the first time, which is why the
        // next line checks for a number before adding. Requests of 10000 and 15000 for one user
        // give 10000, then 25000.
        json::value& amount = pendingByUser[std::string_view(key.constData(), size_t(key.size()))];
        amount = (amount.is_int64() ? amount.get_int64() : 0) + c.amount;
    }
    json::object router;
    router["id"] = text(QString::number(r.id));
    router["name"] = text(r.name);
    json::object summary;
    // Read before debts is moved into data further down; after the move the size would no longer
    // be that of the list.
    summary["debtors_count"] = debts.size();
    summary["total_debts_k"] = thousands(total);
    summary["total_debts_full"] = total;
    json::object data;
    data["router"] = std::move(router);
    data["summary"] = std::move(summary);
    data["debts"] = std::move(debts);
    data["pending_collections"] = pending;
    data["pending_by_user"] = std::move(pendingByUser);
    return Reply::success(std::move(data));
}

// The debtor named by "username" on the caller's router; none when he owes nothing.
Debtor* debtorOf(const Call& call)
{
    // Callers that did not go through refusePayment must check the pointer, as partialLog and
    // markPayment do.
    Router* r = call.router();
    return r ? call.world.debtor(r->id, call.text(u"username").trimmed()) : nullptr;
}

// Gives no value for an empty text, for letters, for a fraction such as "12.5" and for a number
// beyond 64 bits. Zero and negative numbers do pass, so callers that need a positive amount test
// for it themselves.
std::optional<qint64> wholeAmount(const Call& call, QStringView name)
{
    bool ok = false;
    const qint64 amount = call.text(name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(amount) : std::nullopt;
}

// A collector's payment waits for his manager as a collection request.
Reply requestCollection(const Call& call, const Debtor& d, const QString& kind, qint64 amount, const QString& label,
    const QString& monthKey = {}, const QString& debtId = {})
{
    // One pending request for each kind, month and special debt of a debtor. Partial payments are
    // exempt, since two of them may be two separate sums of money.
    for (const Collection& c : call.world.collections()) {
        if (c.status == u"pending" && c.routerId == d.routerId && c.username == d.username && c.kind == kind
            && c.monthKey == monthKey && c.debtId == debtId && kind != u"partial")
            return Reply::unprocessable(u"A collection request for this is waiting for the manager already."_s);
    }
    const QDateTime now = call.world.now();
    Collection c;
    c.id = call.world.nextId("collection");
    c.collectorId = call.user->id;
    c.routerId = d.routerId;
    c.username = d.username;
    c.subscriberName = d.displayName;
    c.kind = kind;
    c.amount = amount;
    c.itemLabel = label;
    c.note = call.text(u"note").trimmed();
    c.status = u"pending"_s;
    // Both stamps come from the same reading of the clock, so the cancel window is exactly 15
    // minutes: a request made at 10:00 carries 10:15.
    c.createdAt = stamp(now);
    c.cancelUntil = stamp(now.addSecs(15 * 60));
    c.monthKey = monthKey;
    c.debtId = debtId;
    // Storing the request is the whole effect. The debtor is taken as const and his items stay
    // owed while the request is pending.
    call.world.collections().append(c);
    return Reply::success({}, u"Sent to the manager for confirmation."_s);
}

// The steps every payment shares: the router, the permission, a repeated operation, the debtor.
std::optional<Reply> refusePayment(const Call& call, const QString& permission)
{
    // The router check comes first because debtorOf looks on the router of the call. The first
    // step that fails decides the answer, and an empty optional means the payment may go on.
    if (auto refused = call.refuseRouter())
        return refused;
    if (auto refused = call.refuseUnless(permission))
        return refused;
    if (call.text(u"username").trimmed().isEmpty())
        return Reply::missingField(u"username"_s);
    // Handlers dereference debtorOf(call) without a test of their own once this function has let
    // them through. Removing this check would let them dereference a null pointer.
    if (!debtorOf(call))
        return Reply::unprocessable(u"This subscriber owes nothing."_s);
    return std::nullopt;
}

// Turns the convention of debt_book.h into a reply: an empty text means done, and any other text
// is the reason shown to the user.
Reply done(const QString& failure, const QString& message)
{
    return failure.isEmpty() ? Reply::success({}, message) : Reply::unprocessable(failure);
}

// The five operations that the program queues while offline carry a client operation id and may
// arrive twice; the second time they were done already.
Reply once(const Call& call, Reply (*operation)(const Call&))
{
    // An operation without an id cannot be recognised again, so it runs each time it arrives.
    const QString opId = call.text(u"client_op_id").trimmed();
    if (!opId.isEmpty() && call.world.wasApplied(opId))
        return Reply::success({}, u"Already recorded."_s);
    // The id is recorded after the operation and only on status 200. A refused operation leaves no
    // trace, so the same id may be sent again once the cause is gone. A collector's accepted
    // request counts as success and is recorded too.
    Reply reply = operation(call);
    if (reply.status == 200 && !opId.isEmpty())
        call.world.recordApplied(opId);
    return reply;
}

// Wraps a plain handler so that it can be registered like the others. The lambda copies the
// function pointer, so the route holds nothing that could go out of scope.
Handler queued(Reply (*operation)(const Call&))
{
    return [operation](const Call& call) { return once(call, operation); };
}

// A manager's call clears the month at once through payMonth. A collector's call only adds up the
// matching items and leaves them unpaid behind a collection request.
Reply markMonthPaid(const Call& call)
{
    if (auto refused = refusePayment(call, u"pay_items"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const QString monthKey = call.text(u"month_key").trimmed();
    const QString rowUsername = call.text(u"row_username").trimmed();
    if (monthKey.isEmpty())
        return Reply::missingField(u"month_key"_s);
    if (call.user->isCollector()) {
        // The collector's way has to look for the items itself, because it never reaches payMonth,
        // which would answer that nothing matches.
        const QList<int> indexes = monthItemIndexes(d, monthKey, rowUsername);
        if (indexes.isEmpty())
            return Reply::unprocessable(u"This month is not owed."_s);
        // A month may hold several items, one for each row user, and the request carries their
        // sum: 25000 and 35000 make 60000.
        qint64 amount = 0;
        for (int i : indexes)
            amount += d.items[i].amountFull;
        // The month key goes in twice, first as the label of the request and then as the key that
        // the check for pending duplicates compares.
        return requestCollection(call, d, u"month"_s, amount, monthKey, monthKey);
    }
    return done(payMonth(d, monthKey, rowUsername), u"Month paid."_s);
}

Reply markSpecialPaid(const Call& call)
{
    if (auto refused = refusePayment(call, u"pay_items"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const QString debtId = call.text(u"debt_id").trimmed();
    if (call.user->isCollector()) {
        // A negative index means that no unpaid special debt has this id. It must be ruled out
        // before the index is used on the items.
        const int index = specialItemIndex(d, debtId);
        if (index < 0)
            return Reply::unprocessable(u"This debt is not owed."_s);
        // The note serves as the label. The month key stays empty, so the debt id is what tells
        // two special requests of one debtor apart.
        return requestCollection(call, d, u"special"_s, d.items[index].amountFull, d.items[index].note, {}, debtId);
    }
    return done(paySpecial(d, debtId), u"Debt paid."_s);
}

// Settles whatever is owed at this moment, so the caller may send the figure he saw in
// expected_full. That check stands before the split between collector and manager and guards both
// ways.
Reply payRemaining(const Call& call)
{
    if (auto refused = refusePayment(call, u"pay_full"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    // The field is optional, but once sent it must be a whole number equal to the present debt. If
    // the screen showed 50000 and 40000 is left by now, the call is refused instead of paying a
    // sum nobody confirmed.
    if (call.request.field(u"expected_full")) {
        const std::optional<qint64> expected = wholeAmount(call, u"expected_full");
        if (!expected || *expected != d.remaining())
            return Reply::unprocessable(u"The debt has changed meanwhile: reload it and try again."_s);
    }
    if (call.user->isCollector())
        return requestCollection(call, d, u"full"_s, d.remaining(), QString());
    return done(payAll(d), u"Debt paid in full."_s);
}

// Accepts from 1 up to exactly what is owed. With 40000 left, 40000 passes and 40001 is refused,
// for a collector's request as well as for a manager's payment.
Reply applyPartialPayment(const Call& call)
{
    if (auto refused = refusePayment(call, u"pay_partial"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const std::optional<qint64> amount = wholeAmount(call, u"amount_full");
    if (!amount || *amount <= 0)
        return Reply::unprocessable(u"The amount must be a whole number of dinars above zero."_s);
    if (*amount > d.remaining())
        return Reply::unprocessable(u"The amount is more than what is owed."_s);
    if (call.user->isCollector())
        return requestCollection(call, d, u"partial"_s, *amount, QString());
    // The reply about the receipt is built only after the payment went through, so a failed
    // payment never mentions one.
    if (const QString failure = payPart(call.world, d, *amount); !failure.isEmpty())
        return Reply::unprocessable(failure);
    // A receipt that was asked for goes out while the manager's WhatsApp link is connected.
    json::object data;
    // Both the phone and the message are needed. The payment is already recorded here, so a
    // missing link changes only the answer: "" when no receipt was asked for, otherwise "queued"
    // or "not_linked".
    const bool receipt = !call.text(u"wa_phone").isEmpty() && !call.text(u"wa_message").isEmpty();
    const bool linked = call.world.whatsappLink(call.ownerId).status == u"connected";
    data["wa"] = !receipt ? "" : (linked ? "queued" : "not_linked");
    return Reply::success(std::move(data), u"Partial payment recorded."_s);
}

// Does not use refusePayment, because that refuses a subscriber who owes nothing, and a first debt
// must be possible for him. The router and permission checks are therefore repeated here.
Reply addSpecial(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"manage_debts"_s))
        return *refused;
    const QString username = call.text(u"username").trimmed();
    const std::optional<qint64> amount = wholeAmount(call, u"amount_full");
    if (username.isEmpty())
        return Reply::missingField(u"username"_s);
    if (!amount || *amount <= 0)
        return Reply::unprocessable(u"The amount must be a whole number of dinars above zero."_s);
    // Reached only after the username and amount were checked, so a refused call does not touch
    // the debtors.
    Debtor& d = call.world.debtorFor(call.router()->id, username);
    // The name and phone sent along only fill gaps; what the debtor already has is kept.
    if (d.displayName.isEmpty())
        d.displayName = call.text(u"display_name").trimmed();
    if (d.phone.isEmpty())
        d.phone = call.text(u"phone_number").trimmed();
    DebtItem item;
    item.type = u"special"_s;
    // The prefix and a running number form the id, as in "sd7". Paying, editing, deleting and
    // undoing find the debt again by this text.
    item.id = u"sd"_s + QString::number(call.world.nextId("special"));
    item.note = call.text(u"note").trimmed();
    item.amountFull = *amount;
    item.dateAdded = stamp(call.world.now());
    d.items.append(item);
    json::object data;
    data["debt_id"] = text(item.id);
    return Reply::success(std::move(data), u"Debt added."_s);
}

// Changes an unpaid special debt in place. The id and the date it was added stay as they were, so
// later calls still find it.
Reply editSpecial(const Call& call)
{
    if (auto refused = refusePayment(call, u"manage_debts"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const int index = specialItemIndex(d, call.text(u"debt_id").trimmed());
    if (index < 0)
        return Reply::unprocessable(u"This debt is not owed."_s);
    const std::optional<qint64> amount = wholeAmount(call, u"amount_full");
    if (!amount || *amount <= 0)
        return Reply::unprocessable(u"The amount must be a whole number of dinars above zero."_s);
    // Partial payments are left alone, so the items may now add up to less than was paid in parts;
    // debtorJson reports that difference.
    d.items[index].amountFull = *amount;
    // The note is replaced even by an empty text, so a caller who wants to keep the old one has to
    // send it again.
    d.items[index].note = call.text(u"note").trimmed();
    return Reply::success({}, u"Debt updated."_s);
}

Reply deleteSpecial(const Call& call)
{
    if (auto refused = refusePayment(call, u"manage_debts"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const int index = specialItemIndex(d, call.text(u"debt_id").trimmed());
    if (index < 0)
        return Reply::unprocessable(u"This debt is not owed."_s);
    // The item is removed without going to the paid list, so undoSpecial cannot bring it back.
    d.items.removeAt(index);
    // Comes last because it works on the world's debtors, and d, which refers to one of them, is
    // not used after it.
    call.world.dropSettledDebtors();
    return Reply::success({}, u"Debt deleted."_s);
}

// Moves the matching items from the paid list back to the unpaid ones. An empty row_username
// matches every row user of the month.
Reply undoMonth(const Call& call)
{
    if (auto refused = refusePayment(call, u"manage_debts"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const QString monthKey = call.text(u"month_key").trimmed();
    const QString rowUsername = call.text(u"row_username").trimmed();
    bool undone = false;
    // Runs from the end because takeAt shifts the later entries down by one. Going forward, taking
    // index 1 would move entry 2 into its place and the loop would step over it.
    for (int i = int(d.paid.size()) - 1; i >= 0; --i) {
        const DebtItem& item = d.paid[i];
        if (item.type == u"monthly" && item.monthKey == monthKey
            && (rowUsername.isEmpty() || item.rowUsername == rowUsername)) {
            // The reference item refers to the entry being taken out, so it must not be read after
            // this line.
            d.items.append(d.paid.takeAt(i));
            undone = true;
        }
    }
    if (!undone)
        return Reply::unprocessable(u"This month was not paid."_s);
    // The items were appended at the end and in reverse, so the list is put back in order of the
    // date added. Items with the same date keep their present order.
    std::stable_sort(
        d.items.begin(), d.items.end(), [](const DebtItem& a, const DebtItem& b) { return a.dateAdded < b.dateAdded; });
    return Reply::success({}, u"Payment undone."_s);
}

// An id names a single debt, so the search ends at the first match, starting with the entry paid
// last. Returning at once also means the index is not used after takeAt has changed the list.
Reply undoSpecial(const Call& call)
{
    if (auto refused = refusePayment(call, u"manage_debts"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const QString debtId = call.text(u"debt_id").trimmed();
    for (int i = int(d.paid.size()) - 1; i >= 0; --i) {
        if (d.paid[i].type == u"special" && d.paid[i].id == debtId) {
            d.items.append(d.paid.takeAt(i));
            return Reply::success({}, u"Payment undone."_s);
        }
    }
    return Reply::unprocessable(u"This debt was not paid."_s);
}

// Acts on the subscriber and not on a debtor, so it works for someone without debts too. It flips
// the present state, and the answer carries the state that results.
Reply toggleUser(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"toggle_subscriber"_s))
        return *refused;
    Subscriber* s = call.world.subscriber(call.router()->id, call.text(u"username").trimmed());
    if (!s)
        return Reply::unprocessable(u"This subscriber is not on the router."_s);
    s->disabled = !s->disabled;
    // Follows the switch both ways, so enabling the user here also clears the mark of a manual
    // disabling.
    s->manuallyDisabled = s->disabled;
    // A disabled user cannot stay connected. Enabling leaves online as it is and does not claim a
    // connection.
    if (s->disabled)
        s->online = false;
    json::object data;
    data["is_user_disabled"] = s->disabled;
    return Reply::success(std::move(data), s->disabled ? u"User disabled."_s : u"User enabled."_s);
}

Reply debtSubscribers(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const QString q = call.text(u"q").trimmed();
    constexpr int kLimit = 30;
    json::array list;
    call.world.forEachSubscriber(call.router()->id, [&](const Subscriber& s) {
        // The return leaves only this visit, not the walk: the remaining subscribers are still
        // visited but add nothing once 30 are listed.
        if (int(list.size()) >= kLimit)
            return;
        // An empty search matches everybody. Username and name are compared without regard to
        // case, while the phone needs no such option for its digits.
        if (!q.isEmpty() && !s.username.contains(q, Qt::CaseInsensitive) && !s.name.contains(q, Qt::CaseInsensitive)
            && !s.phone.contains(q))
            return;
        json::object o;
        o["ppp_username"] = text(s.username);
        o["subscriber_name"] = text(s.name);
        o["phone_number"] = text(s.phone);
        list.emplace_back(std::move(o));
    });
    json::object data;
    data["subscribers"] = std::move(list);
    return Reply::success(std::move(data));
}

// A subscriber without a debtor entry gets an empty log with count 0, not a refusal, so the
// pointer is tested here instead of going through refusePayment.
Reply partialLog(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const Debtor* d = debtorOf(call);
    json::array entries;
    qint64 total = 0;
    if (d) {
        // A running balance, counted from the items unpaid now. With items of 50000 and payments
        // of 20000 and 10000 the rows show 30000 and then 20000 left, expressed in thousands and
        // never below zero.
        qint64 owed = d->itemsTotal();
        for (const PartialPayment& p : d->partials) {
            total += p.amountFull;
            owed -= p.amountFull;
            json::object o;
            o["id"] = text(p.id);
            o["amount_k"] = thousands(p.amountFull);
            o["amount_full"] = p.amountFull;
            o["date"] = text(p.date);
            o["remaining_k"] = thousands(qMax<qint64>(0, owed));
            entries.emplace_back(std::move(o));
        }
    }
    json::object data;
    data["username"] = text(call.text(u"username").trimmed());
    data["count"] = entries.size();
    data["total_k"] = thousands(total);
    data["entries"] = std::move(entries);
    return Reply::success(std::move(data));
}

// Drops the whole list of partial payments of the debtor. The items themselves are not touched.
Reply cancelPartial(const Call& call)
{
    if (auto refused = refusePayment(call, u"manage_debts"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    if (d.partials.isEmpty())
        return Reply::unprocessable(u"There is no partial payment to cancel."_s);
    d.partials.clear();
    return Reply::success({}, u"Partial payments cancelled."_s);
}

Reply cancelSinglePartial(const Call& call)
{
    if (auto refused = refusePayment(call, u"manage_debts"_s))
        return *refused;
    Debtor& d = *debtorOf(call);
    const QString id = call.text(u"log_id").trimmed();
    // removeIf answers how many entries it removed, so 0 means that the id is not in the log of
    // this debtor.
    const qsizetype removed = d.partials.removeIf([&id](const PartialPayment& p) { return p.id == id; });
    if (removed == 0)
        return Reply::unprocessable(u"This partial payment does not exist."_s);
    return Reply::success({}, u"Partial payment cancelled."_s);
}

// The answer of the payment confirmation after an activation: paid clears the month just
// charged, not paid leaves it owed.
Reply markPayment(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const QString username = call.text(u"username").trimmed();
    const QString monthKey = call.text(u"month_key").trimmed();
    if (username.isEmpty())
        return Reply::missingField(u"username"_s);
    if (monthKey.isEmpty())
        return Reply::missingField(u"month_key"_s);
    // Compared as exact text: "1", "True" or an empty value is refused, so an unclear answer is
    // never taken as paid or as unpaid.
    const QString isPaid = call.text(u"is_paid").trimmed();
    if (isPaid != u"true" && isPaid != u"false")
        return Reply::unprocessable(u"is_paid must be true or false."_s);
    // Leaving the month owed changes nothing, so it is answered before the permission to take
    // payments is asked for.
    if (isPaid == u"false")
        return Reply::success({}, u"Left as a debt."_s);
    if (auto refused = call.refuseUnless(u"pay_items"_s))
        return *refused;
    // Owing nothing is a normal outcome here and counts as success, whereas refusePayment would
    // refuse the call.
    Debtor* d = debtorOf(call);
    if (!d)
        return Reply::success({}, u"Nothing was owed."_s);
    if (call.user->isCollector()) {
        // The subscriber's own username is the row user, so other row users' items of the same
        // month stay out.
        const QList<int> indexes = monthItemIndexes(*d, monthKey, username);
        qint64 amount = 0;
        for (int i : indexes)
            amount += d->items[i].amountFull;
        // An empty list of items leaves the sum at 0, and no request without money is sent to the
        // manager.
        if (amount > 0)
            return requestCollection(call, *d, u"month"_s, amount, monthKey, monthKey);
        return Reply::success({}, u"Nothing was owed."_s);
    }
    payMonth(*d, monthKey, username);
    return Reply::success({}, u"Payment recorded."_s);
}

} // namespace

void addDebtRoutes(Routes& routes)
{
    // The program reads the list by GET with a query or by POST with a body.
    routes.getOrPost(u"orvex-api/debts/list.php"_s, Access::signedIn, debtList);
    // Handlers wrapped in queued() answer a repeated client_op_id without running again. Those
    // registered bare do not look at the id, so an operation that may be sent twice has to be
    // wrapped here.
    routes.post(u"orvex-api/debts/mark_month_paid.php"_s, Access::signedIn, queued(markMonthPaid));
    routes.post(u"orvex-api/debts/mark_special_paid.php"_s, Access::signedIn, queued(markSpecialPaid));
    routes.post(u"orvex-api/debts/pay_remaining.php"_s, Access::signedIn, queued(payRemaining));
    routes.post(u"orvex-api/debts/apply_partial_payment.php"_s, Access::signedIn, queued(applyPartialPayment));
    routes.post(u"orvex-api/debts/add_special.php"_s, Access::signedIn, queued(addSpecial));
    routes.post(u"orvex-api/debts/edit_special.php"_s, Access::signedIn, editSpecial);
    routes.post(u"orvex-api/debts/delete_special.php"_s, Access::signedIn, deleteSpecial);
    routes.post(u"orvex-api/debts/undo_mark_paid.php"_s, Access::signedIn, undoMonth);
    routes.post(u"orvex-api/debts/undo_special_paid.php"_s, Access::signedIn, undoSpecial);
    routes.post(u"orvex-api/debts/toggle_user.php"_s, Access::signedIn, toggleUser);
    routes.get(u"orvex-api/debts/subscribers.php"_s, Access::signedIn, debtSubscribers);
    routes.get(u"orvex-api/debts/partial_log.php"_s, Access::signedIn, partialLog);
    routes.post(u"orvex-api/debts/cancel_partial.php"_s, Access::signedIn, cancelPartial);
    routes.post(u"orvex-api/debts/cancel_single_partial.php"_s, Access::signedIn, cancelSinglePartial);
    routes.post(u"orvex-api/reseller/mark_payment.php"_s, Access::signedIn, markPayment);
}

} // namespace orvex::sample
