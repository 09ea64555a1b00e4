// The debts of a SAS4 page in the sample world. The sample panels answer the activations (in the
// panel's own clock, some hours behind the backend's) and each plan's end-user price; the
// backend's "orvex-api/sas4/debts_sync.php" turns synced activations into monthly debts under the
// page's "s4-" router id once the page said where its debts start ("debts_start.php"; the sample
// counts the activations of the link's whole day on), names the plans without a price, and keeps
// each plan's debt price ("plan_prices.php"). One activated plan ("Night 8") left the panel's
// plan list and has no price anywhere until the reseller gives it one.

#include "sample_backend/debts_sync.h"
#include "sample_backend/routes.h"
#include "sample_backend/sas4_panel.h"
#include "sample_backend/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

const QString kRetiredPlan = u"Night 8"_s;

// The text carries no time zone, so a caller must shift the time to the panel's clock first.
QString s4PanelTime(const QDateTime& t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Keeps ASCII letters, digits, "_" and "-", turns each other UTF-16 unit into "_" and lowers the
// case: "Ali.Net@1" becomes "ali_net_1".
QString routerIdPart(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
                || u == u'-'))
            c = u'_';
    }
    return text.toLower();
}

QString planNameOf(int id)
{
    for (const Sas4SamplePlan& p : sas4SamplePlans())
        if (p.id == id)
            return p.name;
    return {};
}

// 0 stands for an unknown plan, and callers treat it as having no price.
double planPriceOf(int id)
{
    for (const Sas4SamplePlan& p : sas4SamplePlans())
        if (p.id == id)
            return p.userPrice;
    return 0;
}

// Every other subscriber renewed within the last ten weeks, a few of them earlier today; one in
// seventeen on the retired plan, one in twenty-three refunded. Newest first, ids rising with time.
QList<json::object> activationsOf(const S4SampleAccount& account, const QDateTime& seededAt, int lagMinutes)
{
    // Holds one activation before it gets its id. The pointer leads into the account's
    // subscribers, so rows must not outlive the account; n numbers the chosen subscribers and
    // drives every pattern below.
    struct Row
    {
        QDateTime at;
        const S4SampleSubscriber* s;
        int n;
    };
    QList<Row> rows;
    for (int i = 0; i < account.subscribers.size(); i += 2) {
        const S4SampleSubscriber& s = account.subscribers[i];
        const int n = i / 2;
        // For n = 7 the remainder by 6 is 1, so the renewal lies 1 + 7 % 5 = 3 hours before the
        // seeding. For n = 2 it lies 3 days and one hour before.
        const QDateTime at = n % 6 == 1 ? seededAt.addSecs(-3600 * (1 + n % 5))
                                        : seededAt.addDays(-(1 + n % 70)).addSecs(-(n % 9) * 1800);
        rows.append({at, &s, n});
    }
    // Oldest first, so that the ids counted up below rise with time. The stable sort keeps equal
    // times in subscriber order, which gives the same ids on each read.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.at < b.at; });
    QList<json::object> out;
    qint64 id = 5000;
    for (const Row& r : rows) {
        // True for n = 5, 22, 39 and so on. These rows carry the retired plan's name and a price
        // of 0, so a sync has to find their price elsewhere.
        const bool retired = r.n % 17 == 5;
        json::object user;
        user["id"] = r.s->id;
        user["username"] = jsonText(r.s->username);
        user["firstname"] = jsonText(r.s->firstname);
        user["lastname"] = jsonText(r.s->lastname);
        json::object profile;
        profile["name"] = jsonText(retired ? kRetiredPlan : planNameOf(r.s->planId));
        json::object row;
        row["id"] = ++id;
        // Moved back into the panel's clock: with a lag of 180 minutes, 12:00 is written as 09:00.
        // The expiry below is shifted alike, so the two stay thirty days apart.
        row["created_at"] = jsonText(s4PanelTime(r.at.addSecs(-60 * lagMinutes)));
        row["user_details"] = std::move(user);
        row["profile_details"] = std::move(profile);
        row["user_price"] = retired ? 0.0 : planPriceOf(r.s->planId);
        row["new_expiration"] = jsonText(s4PanelTime(r.at.addDays(30).addSecs(-60 * lagMinutes)));
        row["activation_method"] = r.n % 4 == 0 ? "card" : "";
        row["refunded"] = r.n % 23 == 11 ? 1 : 0;
        // Prepending reverses the sorted order, so the newest row with the highest id comes first.
        out.prepend(std::move(row));
    }
    return out;
}

// The panel's own envelope, a status and the data, differs from what Reply::success() builds for
// the backend's endpoints.
Reply s4Ok(json::value data)
{
    json::object o;
    o["status"] = 200;
    o["data"] = std::move(data);
    Reply r;
    r.body = std::move(o);
    return r;
}

// Cuts one page out of the rows. With 25 rows, count 10 and page 3, it sends rows 20 to 24 and a
// last page of (25 + 9) / 10 = 3. A page past the end has empty data, and an empty list still
// reports one page.
Reply s4Paged(const QList<json::object>& rows, const json::object& body)
{
    const auto number = [&body](const char* key, qint64 fallback) {
        const json::value* v = body.if_contains(key);
        return v && v->is_number() ? v->to_number<qint64>() : fallback;
    };
    // The lower bound of 1 also keeps the division for last_page from dividing by 0.
    const qint64 count = std::clamp<qint64>(number("count", 10), 1, 1000);
    const qint64 page = std::max<qint64>(1, number("page", 1));
    const qint64 total = rows.size();
    json::array data;
    for (qint64 i = (page - 1) * count; i < std::min(total, page * count); ++i)
        data.push_back(rows[i]);
    json::object o;
    o["status"] = 200;
    o["data"] = std::move(data);
    o["total"] = total;
    o["current_page"] = page;
    o["last_page"] = std::max<qint64>(1, (total + count - 1) / count);
    Reply r;
    r.body = std::move(o);
    return r;
}

// The one router id that the owner's present link allows: owner 7 with account "Ali.Net" gives
// "s4-7-ali_net". It is empty without a link. Linking another account changes it, which is how an
// old page's id stops matching.
QString expectedRouterId(const World& world, qint64 ownerId)
{
    const auto link = world.sas4Panel.links.constFind(ownerId);
    if (link == world.sas4Panel.links.cend())
        return {};
    return u"s4-"_s + QString::number(ownerId) + u'-' + routerIdPart(link->account);
}

// Gives the same status, code and message as Call::refuseRouter() does for an unlinked "s4-" id.
Reply s4NotBound()
{
    json::object data;
    data["blocked"] = "s4_not_bound";
    return Reply::failure(403, u"No SAS4 account is linked."_s, std::move(data));
}

// Takes the page's activations and adds a debt for each one that has a price, is not before the
// start and was not synced yet. Sending the same body twice adds nothing the second time, because
// the serials are remembered on the page.
Reply s4DebtsSync(const Call& call)
{
    const QString routerId = call.text(u"router_id").trimmed();
    if (routerId.isEmpty())
        return Reply::missingField(u"router_id"_s);
    if (call.user && call.user->isCollector())
        return Reply::forbidden(u"Only the manager syncs his SAS4 debts."_s);
    Sas4PanelWorld& panel = call.world.sas4Panel;
    Router* router = sas4DebtsRouter(call.world, call.ownerId, routerId, true);
    // Null means that the id is not the linked page's. It counts as a replaced page only if the
    // caller has a link, the page is known and the id carries his own prefix; the closing "-"
    // keeps owner 7 from matching "s4-70-x".
    if (!router) {
        // A page of his that another one replaced.
        if (panel.links.contains(call.ownerId) && panel.debtPages.contains(routerId)
            && routerId.startsWith(u"s4-"_s + QString::number(call.ownerId) + u'-')) {
            json::object data;
            data["blocked"] = "page_changed";
            // The backend words its notices in the user's language.
            const bool arabic = call.user && call.user->lang == u"ar";
            return Reply::failure(409,
                arabic ? u"صفحة ساس هذه لم تعد المرتبطة بحسابك؛ ديونها تنتظر الاسترداد."_s
                       : u"This SAS page is no longer the one linked to your account; its debts wait for a restore."_s,
                std::move(data));
        }
        return s4NotBound();
    }
    // Read before the page is touched, so a bad body leaves its prices, names and last sync as
    // they were.
    const std::optional<DebtsSyncBody> body = readDebtsSyncBody(call.request);
    if (!body)
        return Reply::badRequest(u"refills, subscribers and prices are required."_s);
    S4DebtsPage& page = panel.debtPages[routerId];
    page.lastSync = call.world.now();
    page.account = panel.links.value(call.ownerId).account;
    // Prices are only added or overwritten, so a plan that the panel no longer sends keeps its
    // last price. Zero, negative and non-number prices are ignored, and fractions are cut off:
    // 35000.75 is kept as 35000.
    for (const auto& [plan, price] : *body->prices)
        if (price.is_number() && price.to_number<double>() > 0)
            page.companyPrices.insert(toQString(plan), qint64(price.to_number<double>()));
    // Names are replaced as a whole, unlike the prices above.
    page.names.clear();
    for (auto it = body->people.cbegin(); it != body->people.cend(); ++it)
        page.names.insert(it.key(), it->first);
    QStringList unpriced;
    int added = 0;
    for (const json::value& v : *body->refills) {
        const std::optional<SyncedRefill> refill = readSyncedRefill(v);
        // Refunded rows leave before the price lookup, so they do not report their plan as
        // unpriced either.
        if (!refill || syncedText(*refill->row, "status") == u"refunded")
            continue;
        const QString& plan = refill->plan;
        // The reseller's own price goes first, then the company's, then the price on the
        // activation itself. An own price of 30000 beats a company price of 35000.
        qint64 price = page.ownPrices.value(plan, page.companyPrices.value(plan, 0));
        if (price <= 0)
            if (const json::value* p = refill->row->if_contains("user_price"); p && p->is_number())
                price = qint64(p->to_number<double>());
        // This comes before the start and serial checks, so plans without a price are named even
        // while no start is set. The serial is not remembered, so a later sync can still make the
        // debt once the plan has a price.
        if (price <= 0) {
            if (!unpriced.contains(plan))
                unpriced.append(plan);
            continue;
        }
        // Without a start no debt is made and no serial is stored; the same activations can be
        // taken by a sync after s4DebtsStart().
        if (!page.startAt || refill->recorded < *page.startAt || page.syncedSerials.contains(refill->serial))
            continue;
        // Remembered at once, which also stops a serial that appears twice in one body. A price
        // changed later does not alter debts already made here.
        page.syncedSerials.insert(refill->serial);
        addSyncedDebt(call.world, router->id, *body, *refill, price, u"s4-"_s);
        ++added;
    }
    json::array unpricedList;
    for (const QString& plan : unpriced)
        unpricedList.push_back(jsonText(plan));
    json::object data;
    data["router_id"] = jsonText(routerId);
    data["added"] = added;
    data["unpriced_plans"] = std::move(unpricedList);
    // Tells the program that debts wait for a start, so that 0 added is not taken for nothing to
    // add.
    data["start_pending"] = !page.startAt.has_value();
    return Reply::success(std::move(data), u"Synced"_s);
}

Reply s4DebtsStart(const Call& call)
{
    const QString routerId = call.text(u"router_id").trimmed();
    if (call.user && call.user->isCollector())
        return Reply::forbidden(u"Only the manager says where his SAS4 debts start."_s);
    // Makes the router if the page has none yet, so the start can be set before the first sync. An
    // empty router_id ends here too, since it matches no link.
    if (!sas4DebtsRouter(call.world, call.ownerId, routerId, true))
        return s4NotBound();
    if (call.text(u"action"_s) != u"now")
        return Reply::badRequest(u"Unknown action."_s);
    S4DebtsPage& page = call.world.sas4Panel.debtPages[routerId];
    // Set once: a repeated call answers with success but keeps the first start. At 15:30 the start
    // becomes 00:00 of that day, so activations from the same morning count.
    if (!page.startAt)
        page.startAt = QDateTime(call.world.now().date(), QTime(0, 0));
    return Reply::success(json::object{}, u"The debts start from now."_s);
}

// Lists the panel's plans first, then plans known only by a synced price, then the retired plan,
// each name once.
json::object s4PlanList(const S4DebtsPage& page)
{
    QStringList names;
    for (const Sas4SamplePlan& p : sas4SamplePlans())
        names.append(p.name);
    for (auto it = page.companyPrices.cbegin(); it != page.companyPrices.cend(); ++it)
        if (!names.contains(it.key()))
            names.append(it.key());
    if (!names.contains(kRetiredPlan))
        names.append(kRetiredPlan);
    json::array plans;
    for (const QString& name : names) {
        const qint64 company = page.companyPrices.value(name, 0);
        json::object row;
        row["plan"] = jsonText(name);
        // The price in force: the own price if there is one, else the company's, and 0 when
        // neither is known. With 30000 own and 35000 company, the row shows 30000 and is marked as
        // edited.
        row["price_iqd"] = page.ownPrices.value(name, company);
        row["company_price_iqd"] = company;
        row["edited"] = page.ownPrices.contains(name);
        plans.push_back(std::move(row));
    }
    json::object data;
    data["plans"] = std::move(plans);
    return data;
}

// GET returns the list; POST changes one plan and returns the list after the change, so the
// program needs no second call.
Reply s4PlanPrices(const Call& call)
{
    const QString routerId = call.text(u"router_id").trimmed();
    if (!sas4DebtsRouter(call.world, call.ownerId, routerId, true))
        return s4NotBound();
    S4DebtsPage& page = call.world.sas4Panel.debtPages[routerId];
    if (call.request.method() == "POST") {
        // Checked for POST only, so a signed-in user without this permission can still read the
        // prices.
        if (auto refused = call.refuseUnless(u"manage_debts"_s))
            return *refused;
        const QString plan = call.text(u"plan").trimmed();
        if (plan.isEmpty())
            return Reply::missingField(u"plan"_s);
        // Removing the own price brings the company's price back into force. No price is needed
        // for this, and a plan without an own price is left as it is.
        if (call.text(u"reset"_s) == u"1") {
            page.ownPrices.remove(plan);
        } else {
            // Reads the raw JSON member so that its type counts: the text "35000" and the decimal
            // 35000.0 both become 0 here and are refused, as is a missing price.
            const json::value* price = call.request.jsonMember("price_iqd");
            const qint64 value = price && price->is_int64() ? price->as_int64() : 0;
            if (value <= 0)
                return Reply::unprocessable(u"The price must be a whole number above 0."_s);
            page.ownPrices.insert(plan, value);
        }
        return Reply::success(s4PlanList(page), u"Saved"_s);
    }
    return Reply::success(s4PlanList(page));
}

} // namespace

// Answers the panel's own reads of activations and prices. An empty result means that the path is
// not one of these or that the plan has no price.
std::optional<Reply> answerSas4DebtReads(
    World& world, const S4SampleAccount& account, const QString& path, const json::object& body)
{
    // Built from the seeding time and not from the present, so repeated reads and their pages show
    // the same rows.
    if (path == u"index/activations")
        return s4Paged(activationsOf(account, world.seededAt(), world.sas4Panel.panelLagMinutes), body);
    if (path.startsWith(u"profile/price/user/")) {
        const int id = path.mid(int(qstrlen("profile/price/user/"))).toInt();
        const double price = planPriceOf(id);
        if (price <= 0)
            return std::nullopt;
        // The panel answers some prices as text, and one plan's as 0 (its own list still has it).
        if (id == 4)
            return s4Ok(0);
        // Even ids answer with text, such as "35000.00" for 35000, and odd ones with a number, so
        // the program must read both. Plan 4 is even and has to be caught before this test.
        if (id % 2 == 0)
            return s4Ok(jsonText(QString::number(price, 'f', 2)));
        return s4Ok(price);
    }
    return std::nullopt;
}

// Finds the router behind a page's text id, and with create makes it on the first call. An id
// other than the one of the owner's present link gives null, so a replaced page's router is not
// reached this way.
Router* sas4DebtsRouter(World& world, qint64 ownerId, const QString& routerId, bool create)
{
    const QString expected = expectedRouterId(world, ownerId);
    if (expected.isEmpty() || routerId != expected)
        return nullptr;
    // Adds an empty page when there is none, even if create is false; a routerId of 0 or less
    // means that no router was made yet.
    S4DebtsPage& page = world.sas4Panel.debtPages[routerId];
    if (page.routerId > 0)
        return world.router(page.routerId);
    if (!create)
        return nullptr;
    Router r;
    r.id = world.nextId("router");
    r.ownerId = 0; // listed under no manager's routers
    r.name = u"SAS4 · "_s + world.sas4Panel.links.value(ownerId).account;
    world.routers().append(r);
    // Links the page to its router; without this each call would append another one.
    page.routerId = r.id;
    // Looked up again because the caller needs the world's own element and not the local r.
    return world.router(r.id);
}

// Collectors pass Access::signedIn, so the sync and start handlers refuse them themselves, each
// with its own message. A GET of the plan prices has no body to check and names its page in the
// query.
void addSas4DebtsRoutes(Routes& routes)
{
    routes.postJson(u"orvex-api/sas4/debts_sync.php"_s, Access::signedIn, s4DebtsSync);
    routes.postJson(u"orvex-api/sas4/debts_start.php"_s, Access::signedIn, s4DebtsStart);
    routes.getOrPost(u"orvex-api/sas4/plan_prices.php"_s, Access::signedIn, s4PlanPrices, Body::json);
}

} // namespace orvex::sample
