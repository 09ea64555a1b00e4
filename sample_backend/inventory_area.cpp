// The monthly inventory of a router's subscribers (the month list, one month, the paid mark, a
// discount, removal from a month, the refresh from the router) and the plans' debt prices.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// The current month counts as one of these, so seeding fills it and the three before it.
constexpr int kSeededMonths = 4;
// A month stops filling at this many rows, taken from the subscribers in the order
// forEachSubscriber visits them.
constexpr int kMostUsersPerMonth = 36;

// A stable number for a text, the same on every start and machine.
quint32 inventoryStableHash(const QString& text, quint32 salt)
{
    // FNV-1a over the UTF-16 units of the text, with the salt mixed into the starting value so
    // that one username draws a different number each month. The 32-bit wrap-around is part of the
    // hash.
    quint32 h = 2166136261u ^ salt;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

qint64 roundedToThousand(qint64 full)
{
    // Integer division drops the remainder, so adding 500 first rounds to the nearest thousand:
    // 21250 becomes 21000 and 21500 becomes 22000. This holds for amounts from zero up.
    return (full + 500) / 1000 * 1000;
}

QList<InventoryRow> seedMonth(World& world, qint64 routerId, const QDate& first, bool current)
{
    QList<InventoryRow> rows;
    // The current month draws its activation days only up to today; a past month may use all of
    // its days.
    const int lastDay = current ? world.today().day() : first.daysInMonth();
    // Distinct for every month: December 2024 gives 24300 and January 2025 gives 24301.
    const quint32 salt = quint32(first.year() * 12 + first.month());
    world.forEachSubscriber(routerId, [&](const Subscriber& s) {
        if (rows.size() >= kMostUsersPerMonth || World::isFreePlan(s.plan) || !s.expiry.isValid())
            return;
        // Every choice below comes from this one number, so a row keeps its paid mark, discount
        // and date from one start to the next as long as the subscriber and the day stay the same.
        const quint32 h = inventoryStableHash(s.username, salt);
        if (h % 3 == 0)
            return;
        InventoryRow row;
        row.username = s.username;
        row.displayName = s.name;
        row.profile = s.plan;
        row.phone = s.phone;
        row.basePriceFull = World::planPrice(s.plan);
        row.discounted = h % 11 == 0;
        // A seeded discount takes 15 percent off: a plan of 25000 gives 21250, rounded to 21000.
        // The full price stays in basePriceFull.
        row.amountFull = row.discounted ? roundedToThousand(row.basePriceFull * 85 / 100) : row.basePriceFull;
        // About two in five rows are paid in the current month, and about six in seven in a past
        // one.
        row.paid = current ? h % 5 < 2 : h % 7 != 0;
        // About one row in nineteen keeps an empty date, which stands for an unknown activation
        // time.
        if (h % 19 != 0) {
            // The remainder is 0 to lastDay - 1, so the day always exists in the month. The hour
            // falls between 8 and 20. Different shifts of the hash keep day, hour and minute from
            // moving together.
            const QDate day(first.year(), first.month(), 1 + int((h >> 8) % quint32(lastDay)));
            row.activationDate = stamp(QDateTime(day, QTime(8 + int((h >> 4) % 13), int((h >> 12) % 60), 0)));
        }
        rows.append(row);
    });
    // The backend lists a month by activation time; rows without one come first.
    std::stable_sort(rows.begin(), rows.end(),
        [](const InventoryRow& a, const InventoryRow& b) { return a.activationDate < b.activationDate; });
    return rows;
}

void seedInventory(World& world, InventoryBook& book)
{
    // Set before the work starts, so a call to inventoryBookOf during seeding would return the
    // book instead of seeding again.
    book.inventorySeeded = true;
    const QDate first(world.today().year(), world.today().month(), 1);
    for (const Router& r : world.routers()) {
        for (int k = 0; k < kSeededMonths; ++k) {
            // Counts back from the current month: in January 2025, k from 0 to 3 gives January,
            // December, November and October. Only k = 0 is seeded by the rules for an open month.
            const QDate month = first.addMonths(-k);
            book.months[r.id].insert(monthKeyOf(month), seedMonth(world, r.id, month, k == 0));
        }
    }
    // Custom prices are in thousands, unlike the full amounts in the rows: 50 here means 50000.
    // The outer key is the router id.
    book.customPrices[1].insert(u"Turbo"_s, 50);
    book.customPrices[1].insert(u"Business"_s, 90);
}

bool isMonthKeyText(const QString& key)
{
    // The fixed width matters because keys are compared as text: "2025-9" would sort after
    // "2025-10", while "2025-09" sorts before it.
    if (key.size() != 7 || key.at(4) != u'-')
        return false;
    bool yearOk = false, monthOk = false;
    key.left(4).toInt(&yearOk);
    const int month = key.mid(5).toInt(&monthOk);
    return yearOk && monthOk && month >= 1 && month <= 12;
}

bool isHistorical(const World& world, const QString& key)
{
    // Text order equals time order for zero-padded keys, so "2024-12" comes before "2025-01". The
    // current month is not historical.
    return key < monthKeyOf(world.today());
}

json::object rowJson(const InventoryRow& row)
{
    json::object o;
    o["username"] = text(row.username);
    o["display_name"] = text(row.displayName);
    o["profile_name"] = text(row.profile);
    o["amount_k"] = thousands(row.amountFull);
    o["amount_full"] = row.amountFull;
    o["is_paid"] = row.paid;
    // Built from the plan's price, not from the amount charged: a row discounted from 25000 to
    // 21000 still shows "(25)". The codes in monthJson's profile_counts use the charged amount
    // instead.
    o["original_code"] = text(u'(' + QString::number(row.basePriceFull / 1000) + u')');
    o["activation_date"] = text(row.activationDate);
    o["is_discounted"] = row.discounted;
    o["base_price_k"] = thousands(row.basePriceFull);
    o["base_price_full"] = row.basePriceFull;
    o["phone_number"] = text(row.phone);
    return o;
}

json::object monthJson(const World& world, const QString& key, const QList<InventoryRow>& rows)
{
    qint64 paid = 0, unpaid = 0, paidFull = 0, unpaidFull = 0;
    json::array users;
    // Groups rows by the amount charged, so discounted rows form groups of their own, and the map
    // lists them from the lowest price up. Two rows at 25000 and one at 21000 give "(21)" once,
    // then "(25)" twice.
    QMap<qint64, qint64> byPrice;
    for (const InventoryRow& row : rows) {
        (row.paid ? paid : unpaid) += 1;
        (row.paid ? paidFull : unpaidFull) += row.amountFull;
        byPrice[row.amountFull] += 1;
        users.emplace_back(rowJson(row));
    }
    json::object totals;
    totals["paid"] = paid;
    totals["unpaid"] = unpaid;
    totals["paid_amount_k"] = thousands(paidFull);
    totals["unpaid_amount_k"] = thousands(unpaidFull);
    totals["total_amount_k"] = thousands(paidFull + unpaidFull);
    json::array counts;
    for (auto it = byPrice.cbegin(); it != byPrice.cend(); ++it) {
        json::object c;
        c["code"] = text(u'(' + QString::number(it.key() / 1000) + u')');
        c["amount_k"] = thousands(it.key());
        c["amount_full"] = it.key();
        c["count"] = it.value();
        counts.emplace_back(std::move(c));
    }
    // The lock is not stored anywhere. It follows from the world's date, so a month closes by
    // itself when the next one begins.
    const bool historical = isHistorical(world, key);
    json::object o;
    o["month_key"] = text(key);
    o["users"] = std::move(users);
    o["totals"] = std::move(totals);
    o["profile_counts"] = std::move(counts);
    o["is_locked"] = historical;
    o["is_historical"] = historical;
    o["effective_locked"] = historical;
    return o;
}

// The month named by "month_key" of the caller's router; a refusal when there is none.
std::variant<QList<InventoryRow>*, Reply> monthOf(const Call& call)
{
    // Must come first: call.router() is dereferenced below, and the handlers here do that only
    // after this check has passed.
    if (auto refused = call.refuseRouter())
        return *refused;
    const QString key = call.text(u"month_key").trimmed();
    if (!isMonthKeyText(key))
        return Reply::badRequest(u"month_key must be YYYY-MM."_s);
    InventoryBook& book = inventoryBookOf(call.world);
    auto& months = book.months[call.router()->id];
    // Looks the month up without adding it, so asking for an unknown month does not create an
    // empty one.
    auto it = months.find(key);
    if (it == months.end())
        return Reply::notFound(u"No inventory for this month."_s);
    // Points into the book itself, so changes made through it are kept. Use it before anything
    // adds or removes months.
    return &it.value();
}

// The match is exact, including case, and null means no such row. The pointer holds only until
// rows are added to or removed from the list.
InventoryRow* rowOf(QList<InventoryRow>& rows, const QString& username)
{
    for (InventoryRow& row : rows)
        if (row.username == username)
            return &row;
    return nullptr;
}

Reply archiveList(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const auto& months = inventoryBookOf(call.world).months[call.router()->id];
    json::array list;
    // The map is sorted by month key, so walking it backwards lists the newest month first. The
    // step comes before the read because cend() refers to no element, and an empty map skips the
    // loop.
    for (auto it = months.cend(); it != months.cbegin();) {
        --it;
        qint64 paid = 0, unpaid = 0, remaining = 0, expected = 0;
        for (const InventoryRow& row : it.value()) {
            (row.paid ? paid : unpaid) += 1;
            // Expected revenue counts every row and the remainder only the unpaid ones: 25000 paid
            // and 21000 unpaid give 46000 expected and 21000 remaining.
            expected += row.amountFull;
            if (!row.paid)
                remaining += row.amountFull;
        }
        const bool historical = isHistorical(call.world, it.key());
        json::object e;
        e["month_key"] = text(it.key());
        e["is_locked"] = historical;
        e["effective_locked"] = historical;
        e["is_historical"] = historical;
        e["users_total"] = paid + unpaid;
        e["paid_count"] = paid;
        e["unpaid_count"] = unpaid;
        e["expected_revenue_k"] = thousands(expected);
        e["remaining_k"] = thousands(remaining);
        list.emplace_back(std::move(e));
    }
    json::object data;
    data["months"] = std::move(list);
    // Taken from the date, not from the list, so it can name a month that has no inventory until
    // refresh creates one.
    data["current_month_key"] = text(monthKeyOf(call.world.today()));
    return Reply::success(std::move(data));
}

Reply archiveGet(const Call& call)
{
    auto month = monthOf(call);
    if (auto* refused = std::get_if<Reply>(&month))
        return *refused;
    return Reply::success(monthJson(call.world, call.text(u"month_key").trimmed(), *std::get<0>(month)));
}

// Does not ask refuseClosed, so the paid mark of a past month can still change when a late payment
// comes in.
Reply setPaid(const Call& call)
{
    auto month = monthOf(call);
    if (auto* refused = std::get_if<Reply>(&month))
        return *refused;
    InventoryRow* row = rowOf(*std::get<0>(month), call.text(u"username").trimmed());
    if (!row)
        return Reply::notFound(u"This subscriber is not in the month."_s);
    const QString isPaid = call.text(u"is_paid").trimmed();
    if (isPaid != u"1" && isPaid != u"0")
        return Reply::badRequest(u"is_paid must be 1 or 0."_s);
    row->paid = isPaid == u"1";
    return Reply::success({}, row->paid ? u"Marked paid."_s : u"Marked unpaid."_s);
}

// Discounts and removals change the bill of a month that is still open only.
std::optional<Reply> refuseClosed(const Call& call)
{
    // Callers run monthOf first, which has already checked the form of the key that this text
    // comparison relies on.
    if (isHistorical(call.world, call.text(u"month_key").trimmed()))
        return Reply::unprocessable(u"This month is closed."_s);
    return std::nullopt;
}

Reply setUserDiscount(const Call& call)
{
    auto month = monthOf(call);
    if (auto* refused = std::get_if<Reply>(&month))
        return *refused;
    if (auto closed = refuseClosed(call))
        return *closed;
    InventoryRow* row = rowOf(*std::get<0>(month), call.text(u"username").trimmed());
    if (!row)
        return Reply::notFound(u"This subscriber is not in the month."_s);
    bool ok = false;
    // Empty text, fractions and words fail the conversion and are refused below, so a missing
    // amount is not taken for zero.
    const qint64 amount = call.text(u"amount_full").trimmed().toLongLong(&ok);
    if (!ok || amount < 0)
        return Reply::badRequest(u"amount_full must be a whole number of dinars."_s);
    // Zero, or anything not below the plan's price, takes the discount away. With a base of 25000,
    // both 0 and 30000 restore 25000, while 20000 is kept exactly as given, without rounding.
    if (amount == 0 || amount >= row->basePriceFull) {
        row->discounted = false;
        row->amountFull = row->basePriceFull;
        return Reply::success({}, u"Discount removed."_s);
    }
    row->discounted = true;
    row->amountFull = amount;
    return Reply::success({}, u"Discount applied."_s);
}

Reply deleteUser(const Call& call)
{
    auto month = monthOf(call);
    if (auto* refused = std::get_if<Reply>(&month))
        return *refused;
    if (auto closed = refuseClosed(call))
        return *closed;
    QList<InventoryRow>& rows = *std::get<0>(month);
    const QString username = call.text(u"username").trimmed();
    // The count of removed rows also tells whether the subscriber was there, so no separate search
    // is needed. A later refresh adds the subscriber again if the activation still falls in the
    // current month.
    const auto removed = rows.removeIf([&](const InventoryRow& row) { return row.username == username; });
    if (removed == 0)
        return Reply::notFound(u"This subscriber is not in the month."_s);
    return Reply::success({}, u"Removed from the month."_s);
}

// Bills the router's subscribers activated this month that the month does not hold yet.
Reply refresh(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const QString key = monthKeyOf(call.world.today());
    // Creates the current month when it does not exist yet; this is how a new month enters the
    // book after seeding.
    QList<InventoryRow>& rows = inventoryBookOf(call.world).months[call.router()->id][key];
    const QDateTime now = call.world.now();
    call.world.forEachSubscriber(call.router()->id, [&](const Subscriber& s) {
        // Skipping subscribers who already have a row makes the refresh repeatable and leaves
        // their paid marks and discounts alone.
        if (World::isFreePlan(s.plan) || !s.expiry.isValid() || rowOf(rows, s.username))
            return;
        // The activation is worked out as one month before expiry: 10 April gives 10 March. A day
        // the earlier month lacks moves to its last day, so 31 March gives the end of February.
        const QDateTime activated = s.expiry.addMonths(-1);
        // The second test leaves out an activation later this month, which has not happened yet.
        if (monthKeyOf(activated.date()) != key || activated > now)
            return;
        InventoryRow row;
        row.username = s.username;
        row.displayName = s.name;
        row.profile = s.plan;
        row.phone = s.phone;
        // A new row starts at the full price, unpaid and without a discount, and goes to the end
        // of the list.
        row.basePriceFull = row.amountFull = World::planPrice(s.plan);
        row.activationDate = stamp(activated);
        rows.append(row);
    });
    return Reply::success(monthJson(call.world, key, rows), u"Refreshed."_s);
}

// Prices are kept per router; a call that names no router reads and writes the account's own.
std::optional<Reply> priceRouterOf(const Call& call, qint64* routerId)
{
    *routerId = 0;
    // Only an empty router_id selects the account's prices under key 0. An id that is given but
    // refused returns the refusal and does not fall back to them.
    if (call.text(u"router_id").trimmed().isEmpty())
        return std::nullopt;
    if (auto refused = call.refuseRouter())
        return refused;
    *routerId = call.router()->id;
    return std::nullopt;
}

Reply priceGet(const Call& call)
{
    qint64 routerId = 0;
    if (auto refused = priceRouterOf(call, &routerId))
        return *refused;
    const auto& custom = inventoryBookOf(call.world).customPrices[routerId];
    json::array prices;
    for (const QString& plan : World::planNames()) {
        if (World::isFreePlan(plan))
            continue;
        const qint64 def = World::planPrice(plan) / 1000;
        json::object p;
        p["profile"] = text(plan);
        p["tag"] = text(plan.toLower());
        p["default_price_k"] = def;
        // Null tells the program that no custom price is set; effective_price_k then carries the
        // default.
        if (custom.contains(plan))
            p["custom_price_k"] = custom.value(plan);
        else
            p["custom_price_k"] = nullptr;
        p["effective_price_k"] = custom.value(plan, def);
        prices.emplace_back(std::move(p));
    }
    json::object data;
    data["prices"] = std::move(prices);
    return Reply::success(std::move(data));
}

Reply priceUpdate(const Call& call)
{
    qint64 routerId = 0;
    if (auto refused = priceRouterOf(call, &routerId))
        return *refused;
    const json::value* list = call.request.jsonMember("prices");
    if (!list || !list->is_array())
        return Reply::badRequest(u"prices must be a list."_s);
    // Changes are made on a copy, so a bad entry halfway through the list leaves the stored prices
    // as they were. Plans the list does not name keep their price.
    QHash<QString, qint64> next = inventoryBookOf(call.world).customPrices[routerId];
    for (const json::value& v : list->get_array()) {
        if (!v.is_object())
            return Reply::badRequest(u"Each price must be an object."_s);
        const json::object& o = v.get_object();
        const QString tag = o.contains("tag") ? scalarText(o.at("tag")) : QString();
        QString plan;
        // Finds the plan by the tag priceGet sent, its name in lower case: "turbo" matches Turbo,
        // but "Turbo" does not. A free plan is refused as unknown.
        for (const QString& name : World::planNames())
            if (name.toLower() == tag && !World::isFreePlan(name))
                plan = name;
        if (plan.isEmpty())
            return Reply::unprocessable(u"Unknown plan: "_s + tag);
        const json::value* price = o.if_contains("custom_price_k");
        // A missing or null price returns the plan to its default. Only a JSON integer of at least
        // 1 is stored; 0, 50.5 and the text "50" are refused.
        if (!price || price->is_null()) {
            next.remove(plan);
        } else if (price->is_int64() && price->get_int64() >= 1) {
            next.insert(plan, price->get_int64());
        } else {
            return Reply::badRequest(u"custom_price_k must be a whole number or null."_s);
        }
    }
    inventoryBookOf(call.world).customPrices[routerId] = next;
    return Reply::success({}, u"Prices saved."_s);
}

} // namespace

// Seeds on the first call and returns the same book afterwards. The handlers here reach months and
// prices only through this function, so none of them sees an unseeded book.
InventoryBook& inventoryBookOf(World& world)
{
    InventoryBook& book = world.inventoryBook;
    if (!book.inventorySeeded)
        seedInventory(world, book);
    return book;
}

void addInventoryRoutes(Routes& routes)
{
    routes.get(u"orvex-api/inventory/archive_list.php"_s, Access::manager, archiveList);
    routes.get(u"orvex-api/inventory/archive_get.php"_s, Access::manager, archiveGet);
    routes.post(u"orvex-api/inventory/set_paid.php"_s, Access::manager, setPaid);
    routes.post(u"orvex-api/inventory/set_user_discount.php"_s, Access::manager, setUserDiscount);
    routes.post(u"orvex-api/inventory/delete_user.php"_s, Access::manager, deleteUser);
    routes.post(u"orvex-api/inventory/refresh.php"_s, Access::manager, refresh);
    routes.get(u"orvex-api/inventory/price_get.php"_s, Access::manager, priceGet);
    // Registered for a JSON body because priceUpdate reads its list with jsonMember; the other
    // handlers read only plain fields.
    routes.postJson(u"orvex-api/inventory/price_update.php"_s, Access::manager, priceUpdate);
}

} // namespace orvex::sample
