// The debts of a reseller's EarthLink subscribers in the sample world: the sample EarthLink API's
// invoices (refills and new activations, newest first) and plan prices for resellers, and the
// backend's "orvex-api/earthlink/debts_sync.php", which turns each synced refill into a monthly
// debt of its subscriber under the account's "el-" router id, so that the debts endpoints list and
// pay them for that id once the account is linked.

#include "sample_backend/debts_sync.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Gives the program a reseller's invoices and prices to read, and takes back the refills it syncs
// as debts. invoicesOf joins the run's sales with a history worked out from the subscribers'
// places in the list, so the same account and date give the same history. debtsSync finds or makes
// the router that stands for the linked account, then adds one debt for each serial it has not
// seen. The seen serials, the manager's own prices and the router links live in the world, keyed
// by the router id text.
constexpr const char* kInvoiceKinds[] = {"Refill_Deposit", "Refill_Prepay", "Create_Deposit", "Refill_Deposit"};

QString invoiceDate(const QDateTime& at)
{
    return at.toString(u"d/M/yyyy h:mm:ss AP"_s);
}

// A kind other than the two named here is listed as a refill from the deposit.
const char* saleInvoiceKind(const QString& kind)
{
    if (kind == u"createDeposit")
        return "Create_Deposit";
    if (kind == u"refillPrepay")
        return "Refill_Prepay";
    return "Refill_Deposit";
}

// Matches the name exactly, case included, and gives 0 for a plan outside the table.
qint64 samplePlanPrice(const QString& plan)
{
    for (const auto& [name, price] : earthlinkSamplePlanPrices())
        if (name == plan)
            return price;
    return 0;
}

// Every fourth subscriber renewed within the last six weeks, one in twenty-five of them refunded;
// and the sales made since, as they were made.
QList<json::object> invoicesOf(const ElSampleAccount& account, const QDateTime& seededAt)
{
    QList<std::pair<QDateTime, json::object>> rows;
    for (const ElSampleInvoice& sale : account.invoices) {
        const QDate from = sale.at.date();
        json::object row;
        row["invoiceID"] = sale.id;
        row["invoiceType"] = saleInvoiceKind(sale.kind);
        row["invoiceStatus"] = "Paid";
        row["recordDate"] = jsonText(invoiceDate(sale.at));
        row["userID"] = jsonText(sale.userId);
        // The name and index are read from the subscriber as he is now. If no subscriber has the
        // username, the row goes out without those two keys.
        for (const ElSampleSubscriber& s : account.subscribers)
            if (s.userId.compare(sale.userId, Qt::CaseInsensitive) == 0) {
                row["displayName"] = jsonText(s.displayName);
                row["userIndex"] = s.userIndex;
            }
        row["accountName"] = jsonText(sale.plan);
        row["invoicePrice"] = sale.price;
        // The first and last day both count, so 29 days are added for a period of 30: 2026/03/01
        // to 2026/03/30.
        row["retailPrice"] = sale.price;
        row["invoiceDescription"] = jsonText(sale.plan + u" for period ["_s + from.toString(u"yyyy/MM/dd"_s) + u" - "_s
            + from.addDays(29).toString(u"yyyy/MM/dd"_s) + u"] serial N"_s + QString::number(sale.id));
        rows.append({sale.at, std::move(row)});
    }
    for (int i = 0; i < account.subscribers.size(); i += 4) {
        const ElSampleSubscriber& s = account.subscribers[i];
        // His creation is already listed above as a sale; a drawn row would give him a second
        // invoice.
        if (s.createdInRun)
            continue;
        // Steps back one day per invoice and starts over after 42, with a shift in half hours so
        // that the times differ. For i = 8 that is two days and four hours before the seed date.
        const QDateTime at = seededAt.addDays(-((i / 4) % 42)).addSecs(-(i % 11) * 1800);
        const QDate from = at.date();
        const QDate to = from.addDays(29);
        json::object row;
        row["invoiceID"] = 70000 + s.userIndex;
        // The refill from the deposit stands twice among the four kinds, so it makes up half of
        // the drawn rows.
        row["invoiceType"] = kInvoiceKinds[(i / 4) % std::size(kInvoiceKinds)];
        // Hits the eighth invoice of each 25, first at i = 28.
        row["invoiceStatus"] = (i / 4) % 25 == 7 ? "Refunded" : "Paid";
        row["recordDate"] = jsonText(invoiceDate(at));
        row["userID"] = jsonText(s.userId);
        row["displayName"] = jsonText(s.displayName);
        row["userIndex"] = s.userIndex;
        row["accountName"] = jsonText(s.plan);
        row["retailPrice"] = double(samplePlanPrice(s.plan));
        row["invoiceDescription"] = jsonText(s.plan + u" for period ["_s + from.toString(u"yyyy/MM/dd"_s) + u" - "_s
            + to.toString(u"yyyy/MM/dd"_s) + u"] serial S"_s + QString::number(s.userIndex));
        rows.append({at, std::move(row)});
    }
    // Stable, so invoices of the same moment keep the order they were added in, the run's sales
    // ahead of the drawn ones.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<json::object> out;
    for (auto& [at, row] : rows)
        out.append(std::move(row));
    return out;
}

json::array resellerPrices()
{
    json::array rows;
    int n = 0;
    for (const auto& [name, price] : earthlinkSamplePlanPrices()) {
        json::object row;
        row["accountName"] = jsonText(name);
        row["accountDescription"] = jsonText(name);
        row["accountPrice"] = double(price) * 0.8;
        // The panel sends some prices as {"value": n}.
        if (n++ % 2 == 0)
            row["sellingEndUserAccountPrice"] = double(price);
        else
            row["sellingEndUserAccountPrice"] = json::object{{"value", double(price)}};
        row["defaultEndUserAccountPrice"] = double(price);
        row["minimumEndUserPrice"] = double(price) * 0.9;
        row["maximumEndUserPrice"] = double(price) * 1.5;
        row["isCustomPrice"] = false;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Owner 7 gives "el-7-". The closing dash keeps owner 7 from matching the ids of owner 70.
QString ownerPrefix(qint64 ownerId)
{
    return u"el-"_s + QString::number(ownerId) + u'-';
}

Reply debtsSync(const Call& call)
{
    const QString routerId = call.text(u"router_id").trimmed();
    if (routerId.isEmpty())
        return Reply::missingField(u"router_id"_s);
    if (call.user && call.user->isCollector())
        return Reply::forbidden(u"Only the manager syncs his EarthLink debts."_s);
    // Checks that the id belongs to the caller's linked account and makes the router on the first
    // sync. This comes before the body is read, so the router exists even if the body is then
    // refused.
    Router* router = earthlinkDebtsRouter(call.world, call.ownerId, routerId, true);
    if (!router) {
        json::object data;
        data["blocked"] = "el_not_bound";
        return Reply::failure(403, u"No EarthLink account is linked."_s, std::move(data));
    }
    const std::optional<DebtsSyncBody> body = readDebtsSyncBody(call.request);
    if (!body)
        return Reply::badRequest(u"refills, subscribers and prices are required."_s);

    EarthlinkPanelWorld& panel = call.world.earthlinkPanel;
    const QHash<QString, qint64> own = panel.debtPlanPrices.value(routerId);
    // The brackets make an empty set for a new router id. Being a reference, it keeps each serial
    // for later syncs, so sending the same refills again adds nothing.
    QSet<QString>& synced = panel.syncedSerials[routerId];
    int added = 0;
    for (const json::value& v : *body->refills) {
        const std::optional<SyncedRefill> refill = readSyncedRefill(v);
        if (!refill || synced.contains(refill->serial))
            continue;
        // The manager's own price for the plan comes first; the price sent with the sync is used
        // only when there is none above 0.
        qint64 price = own.value(refill->plan, 0);
        if (price <= 0)
            if (const json::value* p = body->prices->if_contains(refill->plan.toStdString()); p && p->is_number())
                price = qint64(p->to_number<double>());
        if (price <= 0)
            continue; // a plan without a price makes no debt
        // Marked only once a price is known. A refill skipped for want of one stays unmarked and
        // can become a debt in a later sync.
        synced.insert(refill->serial);
        addSyncedDebt(call.world, router->id, *body, *refill, price, u"el-"_s);
        ++added;
    }
    json::object data;
    data["router_id"] = jsonText(routerId);
    data["added"] = added;
    // Counts all refills received, including those skipped, so it can be higher than the number
    // added.
    data["refills"] = body->refills->size();
    return Reply::success(std::move(data), u"Synced"_s);
}

} // namespace

// The id must be the owner's prefix followed by the account name in small letters: owner 7 linked
// to "ElReseller" has "el-7-elreseller". Returns null for another id, for an owner without a link,
// and for a router not made yet when create is false.
Router* earthlinkDebtsRouter(World& world, qint64 ownerId, const QString& routerId, bool create)
{
    EarthlinkPanelWorld& panel = world.earthlinkPanel;
    const QString prefix = ownerPrefix(ownerId);
    const QString account = panel.links.value(ownerId);
    // Only the caller's own linked account (a collector's is his manager's).
    if (account.isEmpty() || !routerId.startsWith(prefix) || routerId.mid(prefix.size()) != account.toLower())
        return nullptr;
    if (const auto it = panel.debtRouters.constFind(routerId); it != panel.debtRouters.cend())
        return world.router(*it);
    if (!create)
        return nullptr;
    Router r;
    r.id = world.nextId("router");
    r.ownerId = 0; // listed under no manager's routers
    r.name = u"EarthLink · "_s + account;
    world.routers().append(r);
    panel.debtRouters.insert(routerId, r.id);
    // Looked up again because the list holds its own copy; a pointer to the local one would not
    // outlive this call.
    return world.router(r.id);
}

std::optional<Reply> answerEarthlinkAccountReads(
    World& world, const ElSampleAccount& account, const QString& path, const SampleRequest& request)
{
    const bool post = request.method() == "POST";
    if (path == u"userpayment/usersInvoice" && post)
        return earthlinkPage(invoicesOf(account, world.historyEnd()), request);
    if (path == u"prepaycard/prices/forreseller" && !post)
        return earthlinkOk(resellerPrices());
    return std::nullopt;
}

void addEarthlinkDebtsRoutes(Routes& routes)
{
    routes.postJson(u"orvex-api/earthlink/debts_sync.php"_s, Access::signedIn, debtsSync);
}

} // namespace orvex::sample
