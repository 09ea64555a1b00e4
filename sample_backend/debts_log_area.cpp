// The debts log (the debt operations of a manager's account) and the agent tools' operations log
// (his subscriber operations): a month at a time, with day, kind and text filters, by pages.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// The present month and the two before it.
constexpr int kLogMonths = 3;
// The present month gets 10 rows more, so a full seeding makes 85 + 75 + 75 = 235 rows.
constexpr int kRowsPerMonth = 75;

// The weight is a share of the sum of the weights, not a percentage.
struct Kind
{
    const char* name;
    int weight;
};

// The weights add up to 83, so pay_month comes up in about 30 of 83 draws. Changing a weight or
// the order changes the whole seeded log, since each draw depends on those before it.
constexpr Kind kKinds[] = {
    {"pay_month", 30},
    {"pay_special", 6},
    {"partial_payment", 10},
    {"pay_remaining", 6},
    {"add_special", 6},
    {"edit_special", 3},
    {"delete_special", 2},
    {"undo_payment", 4},
    {"discount", 4},
    {"collection_request", 8},
    {"collection_cancel", 2},
    {"collection_reject", 2},
};

// A small fixed-seed generator: the same log on every start.
class Draw
{
public:
    explicit Draw(quint64 seed) : m_state(seed) { }
    quint32 next()
    {
        // A linear congruential step. The multiplication is meant to overflow: unsigned arithmetic
        // wraps at 64 bits, which the language defines.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 31 bits, because the low bits of such a generator repeat after short
        // cycles.
        return quint32(m_state >> 33);
    }
    // Gives 0 to n - 1. For n of 0 or less it answers 0 without a draw, which also avoids a
    // division by zero.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }

private:
    quint64 m_state;
};

// Walks the table and takes each weight off the pick until it falls inside one. A pick of 33
// passes pay_month, leaving 3, and lands in pay_special, whose weight is 6.
const char* drawKind(Draw& draw)
{
    int total = 0;
    for (const Kind& k : kKinds)
        total += k.weight;
    int pick = draw.below(total);
    for (const Kind& k : kKinds) {
        if (pick < k.weight)
            return k.name;
        pick -= k.weight;
    }
    // The pick is below the total, so the loop has returned by now; this line gives the function a
    // value on every path.
    return kKinds[0].name;
}

// Fills the debts log with made-up rows for the routers of owner 1. Subscribers on a free plan are
// left out, as they have no price to owe.
void seedLog(World& world, InventoryBook& book)
{
    // Set before the early return below, so the seeding is tried once even when there are no
    // subscribers.
    book.logSeeded = true;
    QList<const Subscriber*> subscribers;
    for (const Router& r : world.routers()) {
        if (r.ownerId != 1)
            continue;
        world.forEachSubscriber(r.id, [&](const Subscriber& s) {
            if (!World::isFreePlan(s.plan))
                subscribers.append(&s);
        });
    }
    if (subscribers.isEmpty())
        return;
    const User* manager = world.userById(1);
    const User* collector = world.userById(2);
    Draw draw(0x10C5EEDull);
    const QDate first(world.today().year(), world.today().month(), 1);
    const QDateTime now = world.seededAt();
    for (int k = 0; k < kLogMonths; ++k) {
        const QDate month = first.addMonths(-k);
        // In the present month the days stop at today: on the 12th, days 1 to 12 are drawn.
        // Earlier months use their full length.
        const int lastDay = k == 0 ? world.today().day() : month.daysInMonth();
        const int rows = kRowsPerMonth + (k == 0 ? 10 : 0);
        for (int i = 0; i < rows; ++i) {
            const Subscriber& s = *subscribers[draw.below(int(subscribers.size()))];
            DebtLogRow row;
            row.id = world.nextId("debt_log");
            row.routerId = s.routerId;
            row.opType = QString::fromLatin1(drawKind(draw));
            row.username = s.username;
            row.name = s.name;
            row.profile = s.plan;
            const qint64 price = World::planPrice(s.plan);
            QDateTime at(QDate(month.year(), month.month(), 1 + draw.below(lastDay)),
                QTime(8 + draw.below(14), draw.below(60), draw.below(60)));
            // A row drawn for later today would lie in the future, so it is moved to between 1 and
            // 600 minutes before the seeding time.
            if (at > now)
                at = now.addSecs(-60 * (1 + draw.below(600)));
            row.createdAt = stamp(at);
            // The month paid for is that of the row or the one before it, as late payments would
            // have it.
            row.metaMonth = monthKeyOf(at.date().addMonths(-draw.below(2)));
            row.source = draw.below(4) == 0 ? u"web"_s : u"app"_s;
            // Collection rows always belong to a collector and use no draw here; of the other
            // kinds about one in five does.
            const bool byCollector = row.opType.startsWith(u"collection_") || draw.below(5) == 0;
            row.by = byCollector && collector ? collector->displayName : (manager ? manager->displayName : QString());
            row.byRole = byCollector ? u"collector"_s : u"manager"_s;
            if (row.opType == u"pay_month" || row.opType == u"undo_payment" || row.opType == u"collection_request"
                || row.opType == u"collection_cancel" || row.opType == u"collection_reject") {
                row.amount = double(price);
            } else if (row.opType == u"partial_payment") {
                row.amount = double(5000 + 1000 * draw.below(20));
                // The part paid runs from 5000 to 24000 and may exceed a cheap plan, so the rest
                // stops at 0. A price of 35000 with 15000 paid leaves 20000.
                row.metaRemainingFull = qMax<qint64>(0, price - qint64(row.amount));
            } else if (row.opType == u"discount") {
                row.amount = double(price / 10);
                row.note = u"خصم شهري"_s;
            } else if (row.opType.endsWith(u"_special") || row.opType == u"pay_remaining") {
                static const QString notes[] = {u"تنصيب راوتر"_s, u"Cable replacement"_s, u"رصيد سابق"_s};
                row.amount = double(10000 + 5000 * draw.below(6));
                row.note = notes[draw.below(3)];
            }
            book.log.append(row);
        }
    }
    // The stamps are texts that begin with year, month and day, so comparing them as text puts the
    // newest first.
    std::stable_sort(book.log.begin(), book.log.end(),
        [](const DebtLogRow& a, const DebtLogRow& b) { return a.createdAt > b.createdAt; });
}

// Fills the operations log in the same manner, but from all subscribers of owner 1, free plans
// included, and spread over the past 70 days instead of by month.
void seedOperations(World& world, InventoryBook& book)
{
    book.operationsSeeded = true;
    static constexpr const char* kOps[]
        = {"create", "activate", "extend", "profile_change", "edit", "delete", "disable", "enable", "disconnect"};
    QList<const Subscriber*> subscribers;
    for (const Router& r : world.routers())
        if (r.ownerId == 1)
            world.forEachSubscriber(r.id, [&](const Subscriber& s) { subscribers.append(&s); });
    if (subscribers.isEmpty())
        return;
    const User* manager = world.userById(1);
    Draw draw(0x0F5EEDull);
    const QDateTime now = world.seededAt();
    const QStringList plans = World::planNames();
    for (int i = 0; i < 140; ++i) {
        const Subscriber& s = *subscribers[draw.below(int(subscribers.size()))];
        DebtLogRow row;
        row.id = world.nextId("operation_log");
        row.routerId = s.routerId;
        // The bound must equal the number of names in kOps; a name added there is not drawn until
        // it is raised.
        row.opType = QString::fromLatin1(kOps[draw.below(9)]);
        row.username = s.username;
        row.name = s.name;
        row.profile = s.plan;
        // Up to 1679 whole hours and 3599 seconds back, which is one second short of 70 days.
        const QDateTime at = now.addSecs(-qint64(draw.below(70 * 24)) * 3600 - draw.below(3600));
        row.createdAt = stamp(at);
        row.source = draw.below(3) == 0 ? u"web"_s : u"app"_s;
        row.by = manager ? manager->displayName : QString();
        row.byRole = u"manager"_s;
        if (row.opType == u"activate" || row.opType == u"extend") {
            row.metaDays = 30;
            row.previousExpiry = stamp(at);
            row.newExpiry = stamp(at.addDays(30));
            row.amount = double(World::planPrice(s.plan));
        } else if (row.opType == u"profile_change") {
            // The index runs from 0 to 7, so planNames() has to give at least eight names.
            row.previousProfile = plans[draw.below(8)];
        } else if (row.opType == u"delete") {
            // A deleted subscriber has no present plan, so the plan moves to the previous one and
            // profile is emptied.
            row.previousProfile = s.plan;
            row.profile.clear();
            row.previousExpiry = stamp(at.addDays(draw.below(20)));
        } else if (row.opType == u"create") {
            row.newExpiry = stamp(at.addDays(30));
        }
        book.operations.append(row);
    }
    std::stable_sort(book.operations.begin(), book.operations.end(),
        [](const DebtLogRow& a, const DebtLogRow& b) { return a.createdAt > b.createdAt; });
}

json::object debtsRowJson(World& world, const DebtLogRow& row)
{
    json::object o;
    o["id"] = row.id;
    o["router_id"] = row.routerId;
    const Router* r = world.router(row.routerId);
    o["router_name"] = text(r ? r->name : QString());
    o["op_type"] = text(row.opType);
    o["username"] = text(row.username);
    o["name"] = text(row.name);
    o["profile"] = text(row.profile);
    o["previous_profile"] = text(row.previousProfile);
    o["previous_expiry"] = text(row.previousExpiry);
    o["new_expiry"] = text(row.newExpiry);
    o["amount"] = row.amount;
    o["note"] = text(row.note);
    o["source"] = text(row.source);
    // Older rows name a collector only as "actor_name"; newer ones carry "by" and "by_role".
    if (row.byRole == u"collector" && row.id % 3 == 0) {
        // Chosen by the id and not by a draw, so a row has the same shape on each read: a
        // collector's rows 3, 6 and 9 take this form.
        o["actor_name"] = text(row.by);
    } else {
        o["by"] = text(row.by);
        o["by_role"] = text(row.byRole);
    }
    json::object meta;
    if (row.metaDays > 0)
        meta["days"] = row.metaDays;
    // seedLog fills the month on each of its rows, but it is sent for just these two kinds.
    if (!row.metaMonth.isEmpty() && (row.opType == u"pay_month" || row.opType == u"undo_payment"))
        meta["month"] = text(row.metaMonth);
    // Zero is a real value here, meaning nothing is left to pay, so a negative number stands for
    // no value.
    if (row.metaRemainingFull >= 0)
        meta["remaining_k"] = thousands(row.metaRemainingFull);
    o["meta"] = std::move(meta);
    o["months"] = json::array();
    o["created_at"] = text(row.createdAt);
    return o;
}

// One page of a log for the month, day, kind and search of the call.
Reply logPage(const Call& call, const QList<DebtLogRow>& entries)
{
    QString month = call.text(u"month").trimmed();
    if (month.isEmpty())
        month = monthKeyOf(call.world.today());
    // Adding the first day lets QDate check the month. The length is tested as well, because the
    // text is used below as a prefix of the stamps and must have the form yyyy-MM.
    const QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
    if (month.size() != 7 || !first.isValid())
        return Reply::badRequest(u"month must be YYYY-MM."_s);
    const QString dayText = call.text(u"day").trimmed();
    // Text that is not a number gives 0 and is refused by the range check, as is day 31 in a month
    // of 30. An empty text means the whole month.
    const int day = dayText.toInt();
    if (!dayText.isEmpty() && (day < 1 || day > first.daysInMonth()))
        return Reply::badRequest(u"day is out of the month."_s);
    const QString type = call.text(u"type").trimmed();
    const QString q = call.text(u"q").trimmed().toLower();
    const QString routerText = call.text(u"router_id").trimmed();
    // Panel accounts keep no debts log in the sample world.
    const bool panel = routerText.startsWith(u"el-") || routerText.startsWith(u"s4-");
    bool routerOk = false;
    // The router narrows the log only when its text is a number; an empty text leaves all routers
    // of the account in.
    const qint64 routerId = routerText.toLongLong(&routerOk);
    // A missing or unreadable page gives 0 and becomes page 1. The page size is held between 1 and
    // 200, so 500 is cut to 200.
    const int page = qMax(1, call.text(u"page").toInt());
    const int perPage = std::clamp(call.text(u"per_page").toInt(), 1, 200);

    QList<const DebtLogRow*> matching;
    QMap<int, int> dayCounts;
    QSet<QString> months;
    // The order of the filters matters. Months are collected before the month filter, so others
    // can still be chosen, and days are counted before the day filter, so the counts stay complete
    // while one day is open.
    for (const DebtLogRow& row : entries) {
        const Router* r = call.world.router(row.routerId);
        if (panel || !r || r->ownerId != call.ownerId || (routerOk && row.routerId != routerId))
            continue;
        months.insert(row.createdAt.left(7));
        if (!row.createdAt.startsWith(month))
            continue;
        if (!type.isEmpty() && row.opType != type)
            continue;
        if (!q.isEmpty() && !row.username.toLower().contains(q) && !row.name.toLower().contains(q))
            continue;
        // Characters 8 and 9 of a stamp that begins yyyy-MM-dd are the day.
        const int rowDay = row.createdAt.mid(8, 2).toInt();
        dayCounts[rowDay] += 1;
        if (!dayText.isEmpty() && rowDay != day)
            continue;
        matching.append(&row);
    }
    json::array rows;
    // Page 2 of 50 covers rows 50 to 99, and a page past the end is empty. The product is worked
    // out in qsizetype, so a large page number does not overflow int.
    for (qsizetype i = qsizetype(page - 1) * perPage; i < matching.size() && i < qsizetype(page) * perPage; ++i)
        rows.emplace_back(debtsRowJson(call.world, *matching[i]));
    json::array days;
    // QMap walks its keys in ascending order, so the days come out sorted; days without a row are
    // absent.
    for (auto it = dayCounts.cbegin(); it != dayCounts.cend(); ++it) {
        json::object d;
        d["day"] = it.key();
        d["count"] = it.value();
        days.emplace_back(std::move(d));
    }
    // A QSet has no order of its own, so the months are sorted here. Text of the form yyyy-MM
    // sorts by time, and greater puts the newest first.
    QStringList monthList(months.cbegin(), months.cend());
    std::sort(monthList.begin(), monthList.end(), std::greater<>());
    json::array monthsJson;
    for (const QString& m : std::as_const(monthList)) {
        json::object o;
        o["month"] = text(m);
        monthsJson.emplace_back(std::move(o));
    }
    json::object data;
    data["rows"] = std::move(rows);
    // Counts the rows that pass all filters, not just those on this page, so the caller can work
    // out the number of pages.
    data["total"] = qint64(matching.size());
    data["page"] = page;
    data["per_page"] = perPage;
    data["month"] = text(month);
    data["day"] = text(dayText);
    data["type"] = text(type);
    data["days"] = std::move(days);
    data["months"] = std::move(monthsJson);
    data["days_in_month"] = first.daysInMonth();
    return Reply::success(std::move(data));
}

Reply debtsLog(const Call& call)
{
    if (auto refused = call.refuseUnless(u"view_logs"_s))
        return *refused;
    // A reference and not a copy: the rows and the flag have to stay in the world, or each request
    // would seed the log afresh.
    InventoryBook& book = call.world.inventoryBook;
    if (!book.logSeeded)
        seedLog(call.world, book);
    return logPage(call, book.log);
}

Reply operationsLog(const Call& call)
{
    if (auto refused = call.refuseUnless(u"view_logs"_s))
        return *refused;
    InventoryBook& book = call.world.inventoryBook;
    // Has its own flag, so opening one log does not seed the other. The rows are made at the first
    // request that is allowed to see them.
    if (!book.operationsSeeded)
        seedOperations(call.world, book);
    return logPage(call, book.operations);
}

} // namespace

void addDebtsLogRoutes(Routes& routes)
{
    routes.get(u"orvex-api/debts/log.php"_s, Access::signedIn, debtsLog);
    routes.get(u"orvex-api/agent/operations_log.php"_s, Access::signedIn, operationsLog);
}

} // namespace orvex::sample
