// Collectors and their collection requests: the manager's side (collectors/pending, list, decide,
// update) and the collector's own (collector/mine, cancel).

#include "sample_backend/debt_book.h"
#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

json::object collectionJson(World& world, const Collection& c)
{
    // Either lookup may find nothing; the names are then sent empty and the request is still
    // listed.
    const User* collector = world.userById(c.collectorId);
    const Router* router = world.router(c.routerId);
    json::object o;
    o["id"] = c.id;
    o["collector_id"] = c.collectorId;
    o["collector_name"] = text(collector ? collector->displayName : QString());
    // Sent as text, unlike the two ids above, which are numbers.
    o["router_id"] = text(QString::number(c.routerId));
    o["router_name"] = text(router ? router->name : QString());
    o["username"] = text(c.username);
    o["subscriber_name"] = text(c.subscriberName);
    o["kind"] = text(c.kind);
    o["amount"] = c.amount;
    o["item_label"] = text(c.itemLabel);
    o["note"] = text(c.note);
    o["status"] = text(c.status);
    o["created_at"] = text(c.createdAt);
    o["cancel_until"] = text(c.cancelUntil);
    // The month key and the debt id are left out when empty, not sent as empty text.
    if (!c.monthKey.isEmpty())
        o["month_key"] = text(c.monthKey);
    if (!c.debtId.isEmpty())
        o["debt_id"] = text(c.debtId);
    o["decided_at"] = text(c.decidedAt);
    return o;
}

// Newest first, those that pass the filter.
template <typename F> Reply collectionsReply(const Call& call, F&& keep)
{
    // The pointers refer to the world's own collections, so none may be added or removed before
    // the list is built.
    QList<const Collection*> chosen;
    for (const Collection& c : call.world.collections()) {
        if (keep(c))
            chosen.append(&c);
    }
    // The stamps are compared as text, which relies on their format sorting in time order.
    // Requests with equal stamps keep the order they have in the world.
    std::stable_sort(chosen.begin(), chosen.end(), [](auto* a, auto* b) { return a->createdAt > b->createdAt; });
    json::array list;
    for (const Collection* c : chosen)
        list.emplace_back(collectionJson(call.world, *c));
    json::object data;
    data["collections"] = std::move(list);
    // Taken from the clock that cancel compares with cancel_until.
    data["server_time"] = text(stamp(call.world.now()));
    return Reply::success(std::move(data));
}

// A request belongs to the manager who owns its router; the collector's own manager is not looked
// at. A router that is not found means no owner, so the answer is false.
bool ownedBy(World& world, const Collection& c, qint64 ownerId)
{
    const Router* r = world.router(c.routerId);
    return r && r->ownerId == ownerId;
}

Reply pending(const Call& call)
{
    // Only the exact value "all" widens the list; anything else, or nothing, gives the pending
    // requests.
    const bool all = call.text(u"status") == u"all";
    return collectionsReply(call,
        [&](const Collection& c) { return ownedBy(call.world, c, call.ownerId) && (all || c.status == u"pending"); });
}

} // namespace

// The pending count and total are worked out afresh from the collections at each call, so they
// need no upkeep when a request is decided or cancelled.
json::object collectorJson(World& world, const User& u)
{
    qint64 pendingCount = 0, pendingTotal = 0;
    for (const Collection& c : world.collections()) {
        if (c.collectorId == u.id && c.status == u"pending") {
            ++pendingCount;
            pendingTotal += c.amount;
        }
    }
    json::object permissions;
    for (const Permission& p : u.permissions) {
        const QByteArray key = p.key.toUtf8();
        // Plain booleans here, without the mixed forms that userJson sends.
        permissions[std::string_view(key.constData(), size_t(key.size()))] = p.granted;
    }
    json::object o;
    o["id"] = u.id;
    o["username"] = text(u.username);
    o["display_name"] = text(u.displayName);
    o["phone"] = text(u.phone);
    o["status"] = text(u.status);
    o["permissions"] = std::move(permissions);
    o["last_login_at"] = text(u.lastLoginAt);
    o["pending_count"] = pendingCount;
    o["pending_total"] = pendingTotal;
    o["created_at"] = text(u.createdAt);
    return o;
}

namespace {

Reply collectors(const Call& call)
{
    json::array list;
    qint64 pendingCount = 0;
    for (const User& u : call.world.users()) {
        // Inactive collectors stay in the list, so that a manager can turn them on again; only
        // deleted ones are dropped.
        if (!u.isCollector() || u.ownerId != call.ownerId || u.status == u"deleted")
            continue;
        json::object o = collectorJson(call.world, u);
        // as_int64 throws for any other kind of value, so collectorJson must go on storing this
        // count as a signed integer.
        pendingCount += o["pending_count"].as_int64();
        list.emplace_back(std::move(o));
    }
    json::object data;
    data["collectors"] = std::move(list);
    data["pending_count"] = pendingCount;
    return Reply::success(std::move(data));
}

// Finds the request named by the "id" field, or null when the id is not a number or matches
// nothing. The pointer leads into the world, so callers change the request in place. Ownership is
// not checked here; each caller must do it.
Collection* collectionOf(const Call& call)
{
    bool ok = false;
    const qint64 id = call.text(u"id").trimmed().toLongLong(&ok);
    if (!ok)
        return nullptr;
    for (Collection& c : call.world.collections()) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

// Applies a confirmed collection to the debts; the reason when it no longer fits them.
QString apply(World& world, const Collection& c)
{
    Debtor* d = world.debtor(c.routerId, c.username);
    if (!d)
        return u"The subscriber owes nothing any more."_s;
    // The empty row name means no filter by row, so every item of that month is paid.
    if (c.kind == u"month")
        return payMonth(*d, c.monthKey, QString());
    if (c.kind == u"special")
        return paySpecial(*d, c.debtId);
    // A part that brings the remainder to zero settles the whole debt inside payPart.
    if (c.kind == u"partial")
        return payPart(world, *d, c.amount);
    // Any other kind is taken as the whole debt, and the amount must still equal what is left: a
    // request for 50 is refused once the debt has become 60.
    if (c.amount != d->remaining())
        return u"The debt has changed since the request."_s;
    return payAll(*d);
}

Reply decide(const Call& call)
{
    Collection* c = collectionOf(call);
    // A request of another manager gets the same answer as a missing one.
    if (!c || !ownedBy(call.world, *c, call.ownerId))
        return Reply::notFound(u"Collection request not found."_s);
    const QString action = call.text(u"action").trimmed();
    if (action != u"confirm" && action != u"reject")
        return Reply::unprocessable(u"The action must be \"confirm\" or \"reject\"."_s);
    // Keeps a request from being applied to the debts twice.
    if (c->status != u"pending")
        return Reply::unprocessable(u"This request was decided already."_s);
    if (action == u"confirm") {
        // The debts are settled before the status changes. On failure the request stays pending,
        // so the manager can still reject it, as the message suggests.
        if (const QString failure = apply(call.world, *c); !failure.isEmpty())
            return Reply::unprocessable(failure + u" Reject the request instead."_s);
    }
    c->status = action == u"confirm" ? u"confirmed"_s : u"rejected"_s;
    c->decidedAt = stamp(call.world.now());
    json::object data;
    data["collection"] = collectionJson(call.world, *c);
    return Reply::success(std::move(data), action == u"confirm" ? u"Confirmed."_s : u"Rejected."_s);
}

Reply collectorsUpdate(const Call& call)
{
    bool ok = false;
    const qint64 id = call.text(u"id").trimmed().toLongLong(&ok);
    // The id is used only when it parsed; otherwise the failed conversion's 0 would be looked up.
    User* u = ok ? call.world.userById(id) : nullptr;
    if (!u || !u->isCollector() || u->ownerId != call.ownerId)
        return Reply::notFound(u"Collector not found."_s);
    // In this handler a field that is absent leaves its stored value alone.
    if (const auto name = call.request.field(u"display_name"))
        u->displayName = name->trimmed();
    if (const auto phone = call.request.field(u"phone"))
        u->phone = phone->trimmed();
    if (const auto status = call.request.field(u"status")) {
        if (*status != u"active" && *status != u"inactive")
            return Reply::unprocessable(u"The status must be \"active\" or \"inactive\"."_s);
        u->status = *status;
    }
    const QString password = call.text(u"password");
    // An empty password means no change, so the form can be saved without retyping it.
    if (!password.isEmpty()) {
        if (password.size() < 6)
            return Reply::unprocessable(u"The password must have at least 6 characters."_s);
        u->password = password;
    }
    // Goes through the permissions the collector already has, so an unknown "perm_" field adds
    // nothing. A sent value of "1" grants, any other value revokes.
    for (Permission& p : u->permissions) {
        if (const auto value = call.request.field(QString(u"perm_"_s + p.key)))
            p.granted = *value == u"1";
    }
    json::object data;
    data["collector"] = collectorJson(call.world, *u);
    return Reply::success(std::move(data), u"Collector saved."_s);
}

Reply mine(const Call& call)
{
    // The route admits any signed-in account, so the role is checked here.
    if (!call.user->isCollector())
        return Reply::forbidden(u"This is for collectors."_s);
    const qint64 me = call.user->id;
    return collectionsReply(call, [me](const Collection& c) { return c.collectorId == me; });
}

Reply cancel(const Call& call)
{
    Collection* c = collectionOf(call);
    // Only the collector who made the request may cancel it; for others it does not exist.
    if (!c || c->collectorId != call.user->id)
        return Reply::notFound(u"Collection request not found."_s);
    if (c->status != u"pending")
        return Reply::unprocessable(u"This request was decided already."_s);
    // A text comparison of stamps, which needs both in the same sortable format. A cancellation at
    // exactly the limit is still accepted.
    if (stamp(call.world.now()) > c->cancelUntil)
        return Reply::unprocessable(u"The time to cancel this request has passed."_s);
    c->status = u"cancelled"_s;
    // A cancellation fills the decision time too, though no manager decided.
    c->decidedAt = stamp(call.world.now());
    json::object data;
    data["collection"] = collectionJson(call.world, *c);
    return Reply::success(std::move(data), u"Cancelled."_s);
}

} // namespace

// The manager handlers compare against call.ownerId, while the two collector routes need only a
// session and check the caller themselves.
void addCollectorRoutes(Routes& routes)
{
    routes.get(u"orvex-api/collectors/pending.php"_s, Access::manager, pending);
    routes.get(u"orvex-api/collectors/list.php"_s, Access::manager, collectors);
    routes.post(u"orvex-api/collectors/decide.php"_s, Access::manager, decide);
    routes.post(u"orvex-api/collectors/update.php"_s, Access::manager, collectorsUpdate);
    routes.get(u"orvex-api/collector/mine.php"_s, Access::signedIn, mine);
    routes.post(u"orvex-api/collector/cancel.php"_s, Access::signedIn, cancel);
}

} // namespace orvex::sample
