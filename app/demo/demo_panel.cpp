/*
 * Plays the reseller panel: answerEarthlinkPanel compares the request's path with a chain of
 * branches, and the first that fits builds the JSON. The helpers before it turn subscribers,
 * refills and plans into the panel's rows. Branches read and change one shared DemoEarthlinkState,
 * so a change made by one request, such as a new name or a disconnect, shows in the answers to
 * later ones. Negative page bounds leave as an exception, which answerDemoRequest turns into an
 * empty envelope.
 */
#include "app/demo/demo_panel.h"

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/demo/demo_random.h"
#include "app/demo/demo_switch.h"
#include "app/demo/demo_world.h"

#include <QRegularExpression>

#include <stdexcept>
#include <variant>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qint64 kAffiliateIndex = 4417;

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Year first, with month and day padded to two digits. Only the invoice's period text uses this
// form; the rows' date fields go through formatPanelDate.
QString periodDate(const QDateTime& at)
{
    const QDate d = at.date();
    return QString::number(d.year()) + u'/' + two(d.month()) + u'/' + two(d.day());
}

QString affiliateName()
{
    const QString user = deploymentSettings().reviewEarthlinkUser;
    // The part after the first @ serves as the affiliate's name: in "a@shop" the @ is at 1, so
    // mid(2) gives "shop". A user name without an @ is used whole.
    const qsizetype at = user.indexOf(u'@');
    return at < 0 ? user : user.mid(at + 1);
}

// Whole hours from now to the expiry, toward zero.
qint64 hoursLeft(const DemoSubscriber& s, const QDateTime& now)
{
    return now.secsTo(s.expiresAt) / 3600;
}

QString usageTime(const DemoSubscriber& s, const QDateTime& now)
{
    // A login later than now counts as zero seconds. For 3725 seconds the parts are 3725 / 3600 =
    // 1, 62 % 60 = 2 and 3725 % 60 = 5, giving "01:02:05". Hours don't wrap at a day, so a session
    // of 100 hours reads "100:00:00".
    const qint64 seconds = std::max<qint64>(0, s.loginAt.secsTo(now));
    return QStringLiteral("%1").arg(seconds / 3600, 2, 10, QLatin1Char('0')) + u':' + two(int(seconds / 60 % 60)) + u':'
        + two(int(seconds % 60));
}

QString gigabytes(double gb)
{
    return QString::number(gb, 'f', 3) + u" Gb"_s;
}

JsonObject money(qint64 value)
{
    return JsonObject{{"value", value}, {"currencySign", "IQD"}};
}

qsizetype pageIndex(const DemoFields& fields, const QString& name, qint64 fallback)
{
    // Negative bounds throw, and large ones are cut to 1,000,000, so the callers' start + count
    // stays at 2,000,000 or less and can't overflow.
    const qint64 n = fields.number(name, fallback);
    if (n < 0)
        throw std::invalid_argument("negative page bounds");
    return qsizetype(std::min<qint64>(n, 1'000'000));
}

qint64 activeUsers(const DemoEarthlinkState& world, const QDateTime& now)
{
    // Goes by the expiry alone: a suspended subscriber whose expiry lies ahead is counted here,
    // although demoAccountStatus reports "Suspended" for the same one.
    return std::count_if(
        world.subscribers.cbegin(), world.subscribers.cend(), [&now](const auto& s) { return s->expiresAt > now; });
}

qint64 onlineUsers(const DemoEarthlinkState& world)
{
    return std::count_if(world.subscribers.cbegin(), world.subscribers.cend(), [](const auto& s) { return s->online; });
}

JsonObject detailRow(const DemoEarthlinkState& world, const DemoSubscriber& s, const QDateTime& now)
{
    // Starts from the list's row and adds to it, so the list and the detail view agree on the
    // fields they share.
    JsonObject row = demoEarthlinkUserRow(world, s, now);
    row["customerFullName"] = jsonString(s.displayName);
    row["packageName"] = jsonString(s.plan);
    row["accountIndex"] = planByName(s.plan).index;
    // Address, MAC and session time come out blank while the subscriber is offline, whatever the
    // last session left in the record; onlineSession is then null instead of an object.
    row["currentIP"] = jsonString(s.online ? s.ip : QString());
    row["currentMAC"] = jsonString(s.online ? s.mac : QString());
    row["accountMAC"] = "";
    row["callerID"] = jsonString(s.deviceLock);
    row["onlineSessionTime"] = jsonString(s.online ? usageTime(s, now) : QString());
    if (s.online)
        row["onlineSession"]
            = JsonObject{{"loginTime", jsonString(formatPanelDate(s.loginAt))}, {"userIP", jsonString(s.ip)}};
    else
        row["onlineSession"] = nullptr;
    row["affiliateName"] = jsonString(affiliateName());
    row["affiliateIndex"] = kAffiliateIndex;
    row["notes"] = "";
    // The inverse of suspended. The POST to the same path reads this field back with the same
    // inversion, so the two must change together.
    row["userActiveManage"] = !s.suspended;
    return row;
}

// A refusal as the panel words one: a failed envelope with its message.
JsonObject panelRefusal(const QString& message, int status)
{
    return JsonObject{{"value", nullptr}, {"isSuccessful", false}, {"responseMessage", jsonString(message)},
        {"error", nullptr}, {"statusCode", status}};
}

// The reseller's prepaid cards: the first ones used by the first subscribers on the day of their
// last refill, the rest still valid; serials made from their place, so every run shows the same.
constexpr int kDemoCards = 24;
constexpr int kDemoUsedCards = 9;

JsonObject prepaidCardRow(const DemoEarthlinkState& world, int position)
{
    // Plans repeat in their order: with four plans, position 5 takes the one at 5 % 4 = 1. The
    // plan list must not be empty, since the remainder would divide by zero.
    const DemoPlan& plan = demoPlans().at(position % demoPlans().size());
    const std::uint32_t hash = stableTextHash(u"card:"_s + QString::number(position));
    JsonObject row;
    // The hash has 32 bits and so at most 10 digits; padded to 11 after the leading 7, each serial
    // is 12 characters long.
    row["serialNumber"] = jsonString(u"7"_s + QStringLiteral("%1").arg(hash, 11, 10, QLatin1Char('0')));
    row["accountName"] = jsonString(plan.name);
    row["cardType"] = "Prepaid";
    row["onlineCost"] = plan.cost;
    // A used card needs a subscriber at its own position. With only five subscribers, positions 5
    // to 8 have nobody to name and read "Valid" like the later cards.
    const DemoSubscriber* user = position < kDemoUsedCards && position < world.subscribers.size()
        ? world.subscribers[position].get()
        : nullptr;
    row["status"] = user ? "Used" : "Valid";
    row["userId"] = jsonString(user ? user->userId : QString());
    row["dateOfUse"] = jsonString(user ? formatPanelDate(user->activatedAt) : QString());
    return row;
}

} // namespace

QString formatPanelDate(const QDateTime& at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    // Hours 0 and 12 both leave the remainder 0 and are shown as 12: 00:05 becomes "12:05 AM",
    // 12:05 becomes "12:05 PM" and 13:05 becomes "01:05 PM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return two(d.day()) + u'/' + two(d.month()) + u'/' + QString::number(d.year()) + u' ' + two(hour12) + u':'
        + two(t.minute()) + (t.hour() < 12 ? u" AM"_s : u" PM"_s);
}

QString demoAccountStatus(const DemoSubscriber& subscriber, const QDateTime& now)
{
    // Suspension by hand outranks the time left, so it is tested before the expiry.
    if (subscriber.suspended)
        return u"Suspended"_s;
    // Truncated toward zero: less than an hour past the expiry still reads 0 hours, expiring.
    const qint64 h = hoursLeft(subscriber, now);
    // The hours turn negative one full hour after the expiry: 3599 seconds past gives 0, and 3600
    // seconds past gives -1.
    if (h < 0)
        return u"Suspended"_s;
    // Three days is the limit: 71 hours 59 minutes truncates to 71 and is expiring soon, while
    // exactly 72 hours is still active.
    return h < 72 ? u"ExpiringSoon"_s : u"Active"_s;
}

JsonObject demoEarthlinkUserRow(const DemoEarthlinkState& world, const DemoSubscriber& s, const QDateTime& now)
{
    const qint64 h = hoursLeft(s, now);
    const QString expiry = formatPanelDate(s.expiresAt);
    // A refill counts as unpaid until its key is in paidRefillKeys. The whole refill list is
    // scanned for each row, so a page costs its rows times the refills.
    const qint64 unpaid = std::count_if(world.refills.cbegin(), world.refills.cend(),
        [&](const DemoRefill& r) { return r.userId == s.userId && !world.paidRefillKeys.contains(r.key); });
    JsonObject row;
    row["userIndex"] = s.index;
    row["userID"] = jsonString(s.userId);
    row["customerName"] = jsonString(s.displayName);
    row["displayName"] = jsonString(s.displayName);
    row["mobileNumber"] = jsonString(s.phone);
    row["accountStatus"] = jsonString(demoAccountStatus(s, now));
    row["expirationDate"] = jsonString(expiry);
    row["manualExpirationDate"] = jsonString(expiry);
    row["accountExpirationDate"] = jsonString(expiry);
    // Whole days, rounded down and never below zero: 47 hours left give 47 / 24 = 1, and an
    // expired subscriber gets 0.
    row["activeDaysLeft"] = h > 0 ? h / 24 : 0;
    row["accountName"] = jsonString(s.plan);
    row["onlineStatus"] = s.online ? "Online" : "Offline";
    row["userActive"] = !s.suspended;
    row["isBlocked"] = false;
    row["lastRefill"] = jsonString(formatPanelDate(s.activatedAt));
    row["unPaidInvoices"] = unpaid;
    row["overDuePayments"] = 0;
    return row;
}

JsonObject demoEarthlinkSessionRow(const DemoSubscriber& s, const QDateTime& now)
{
    // Describes the session as live without looking at s.online. The caller chooses whom to pass,
    // and must overwrite isOnline for a session that has ended.
    JsonObject row;
    row["userObject"] = JsonObject{
        {"userIndex", s.index}, {"userId", jsonString(s.userId)}, {"displayName", jsonString(s.displayName)}};
    row["isOnline"] = true;
    row["sessionHasIssue"] = false;
    row["hasNoInternet"] = false;
    row["usageTime"] = jsonString(usageTime(s, now));
    row["loginTime"] = jsonString(formatPanelDate(s.loginAt));
    row["totalDownload"] = jsonString(gigabytes(s.downloadGb));
    row["totalUpload"] = jsonString(gigabytes(s.uploadGb));
    row["userIp"] = jsonString(s.ip);
    row["userMac"] = jsonString(s.mac);
    return row;
}

JsonObject demoEarthlinkInvoiceRow(const DemoRefill& r, qsizetype position)
{
    const DemoPlan& plan = planByName(r.plan);
    const QString date = formatPanelDate(r.date);
    JsonObject row;
    // The id follows from the refill's place, so position 3 gives 900003. Callers must pass the
    // place in the whole refill list, not within the page, or ids would repeat from page to page.
    row["invoinceID"] = qint64(position) + 900000;
    row["displayName"] = jsonString(r.displayName);
    row["userID"] = jsonString(r.userId);
    row["accountName"] = jsonString(r.plan);
    row["invoiceType"] = "Refill_Deposit";
    // The period's end is 30 days after the refill, the same length that invoiceDuration states
    // below; change both together.
    row["invoiceDescription"] = jsonString(r.plan + u" for period ["_s + periodDate(r.date) + u" - "_s
        + periodDate(r.date.addDays(30)) + u"] with serial "_s + r.serial);
    row["invoiceDuration"] = 30;
    row["salePrice"] = plan.cost;
    row["retailPrice"] = plan.price;
    row["paidPrice"] = plan.cost;
    row["discountedPrice"] = 0;
    row["referenceRecord"] = jsonString(r.serial);
    row["recordDate"] = jsonString(date);
    row["invoiceStatus"] = "Paid";
    row["lastStatusChanged"] = jsonString(date);
    row["paymentDueDate"] = jsonString(date);
    return row;
}

JsonValue answerEarthlinkPanel(const DemoRequest& request)
{
    // Supplies the shared world and the application's clock. The other overload takes both as
    // arguments, so the same answers can be computed for a chosen state and time.
    return answerEarthlinkPanel(request, DemoEarthlinkState::instance(), appClock().now());
}

JsonValue answerEarthlinkPanel(const DemoRequest& request, DemoEarthlinkState& world, const QDateTime& now)
{
    const QString& path = request.path;
    const DemoFields fields = requestFields(request);
    // Puts a value, and for paged lists the total, into the panel's envelope. Some branches, such
    // as the token and the session lists, return their JSON bare instead.
    const auto E = [](JsonValue v, std::optional<qint64> total = std::nullopt) -> JsonValue {
        return demoEarthlinkEnvelope(std::move(v), total);
    };

    if (path == u"token")
        return JsonObject{{"access_token", "kiosk-lanternfly-chip"}, {"token_type", "bearer"}, {"expires_in", 86400}};
    if (path == u"affiliate/deposit/balance")
        return E(world.balance);
    if (path == u"user/all") {
        const QString query = fields.text(u"Query"_s).toLower();
        const qsizetype start = pageIndex(fields, u"StartIndex"_s, 0);
        const qsizetype count = pageIndex(fields, u"RowCount"_s, 500);
        JsonArray page;
        qint64 matches = 0;
        for (const auto& s : world.subscribers) {
            // A subscriber stays when the query occurs anywhere in the name, the user id or the
            // phone; an empty query keeps everyone.
            if (!query.isEmpty() && !s->displayName.contains(query) && !s->userId.contains(query)
                && !s->phone.contains(query))
                continue;
            // Matches outside the window are still counted, so the total covers the whole search.
            // With start 2, count 2 and five matches, those numbered 2 and 3 become rows and the
            // total is 5.
            if (matches >= start && matches < start + count)
                page.push_back(demoEarthlinkUserRow(world, *s, now));
            ++matches;
        }
        return E(std::move(page), matches);
    }
    if (path == u"usersession/active") {
        JsonArray rows;
        for (const auto& s : world.subscribers)
            if (s->online)
                rows.push_back(demoEarthlinkSessionRow(*s, now));
        // Taken before rows is moved into the answer: the braces are evaluated left to right, so a
        // size read there would come after the move.
        const qint64 total = qint64(rows.size());
        return JsonObject{{"itemsList", std::move(rows)}, {"totalCount", total}};
    }
    if (path == u"usersession/completed") {
        JsonArray rows;
        // Takes the first 60 subscribers at most, online or not, and reuses the live session's
        // row, which is why isOnline has to be reset to false.
        for (qsizetype i = 0; i < world.subscribers.size() && i < 60; ++i) {
            const DemoSubscriber& s = *world.subscribers[i];
            JsonObject row = demoEarthlinkSessionRow(s, now);
            row["isOnline"] = false;
            row["sessionEndTime"] = jsonString(formatPanelDate(s.loginAt.addSecs(-7 * 60)));
            rows.push_back(std::move(row));
        }
        const qint64 total = qint64(rows.size());
        return JsonObject{{"itemsList", std::move(rows)}, {"totalCount", total}};
    }
    if (path == u"accounts/all") {
        JsonArray plans;
        for (const DemoPlan& p : demoPlans())
            plans.push_back(JsonObject{{"accountIndex", p.index}, {"accountName", jsonString(p.name)},
                {"price", p.cost}, {"canAddWithTest", p.canAddWithTest}});
        return E(std::move(plans));
    }
    if (path == u"affiliate/deposit/accountCost") {
        // An index without a plan falls back to the first plan, so a cost is answered for every
        // number.
        const DemoPlan* plan = planByIndex(fields.number(u"AccountID"_s, 1));
        return E((plan ? *plan : demoPlans().first()).cost);
    }
    // Static, so the pattern is built once. It accepts digits alone after "user/": "user/15"
    // matches, while "user/extend/15" goes on to its own branch below.
    static const QRegularExpression detail(u"^user/(\\d+)$"_s);
    if (const QRegularExpressionMatch m = detail.match(path); m.hasMatch()) {
        if (request.method == "POST") {
            // The actions sheet posts the whole subscriber back with its change in it.
            DemoSubscriber* s = world.subscriberByIndex(m.captured(1).toLongLong());
            // Each field is applied only if it is present with the expected type, so a partial
            // body leaves the rest untouched. An unknown index or a body that is no object changes
            // nothing, and the answer is true all the same.
            if (const JsonObject* body = std::get_if<JsonObject>(&request.body); s && body) {
                if (const JsonValue* name = body->if_contains("displayName"); name && name->is_string())
                    if (const QString text = toQString(name->get_string()).trimmed(); !text.isEmpty())
                        s->displayName = text;
                if (const JsonValue* manage = body->if_contains("userActiveManage"); manage && manage->is_bool())
                    s->suspended = !manage->get_bool();
                // Unlike a blank name, which is ignored, a blank text is stored here and so clears
                // the device lock.
                if (const JsonValue* lock = body->if_contains("callerID"); lock && lock->is_string())
                    s->deviceLock = toQString(lock->get_string()).trimmed();
            }
            return E(true);
        }
        const DemoSubscriber* s = world.subscriberByIndex(m.captured(1).toLongLong());
        // Reading an unknown index shows the first subscriber instead; null remains only for an
        // empty world. The POST branch has no such fallback, so a change can't land on somebody
        // else.
        if (!s && !world.subscribers.isEmpty())
            s = world.subscribers.first().get();
        return E(s ? JsonValue(detailRow(world, *s, now)) : JsonValue(nullptr));
    }
    // Tells the account's password from the router's for both branches below, the one that shows
    // and the one that changes it.
    const bool accountPassword = path == u"user/showaccountpassword" || path == u"user/changeaccountpassword";
    if (path == u"user/showpassword" || path == u"user/showaccountpassword") {
        const DemoSubscriber* s = world.subscriberByIndex(fields.number(u"userindex"_s, 0));
        if (!s)
            return panelRefusal(u"User not found."_s, 404);
        return E(jsonString(demoPasswordOf(*s, accountPassword)));
    }
    if (path == u"user/changepassword" || path == u"user/changeaccountpassword") {
        DemoSubscriber* s = world.subscriberByIndex(fields.number(u"userindex"_s, 0));
        const QString next = fields.text(u"NewPassword"_s);
        // Checked before the subscriber is, so a short password for an unknown index is refused
        // with 400, not 404. Exactly four characters pass.
        if (next.size() < 4)
            return panelRefusal(u"The new password must have at least 4 characters."_s, 400);
        if (!s)
            return panelRefusal(u"User not found."_s, 404);
        (accountPassword ? s->accountPassword : s->routerPassword) = next;
        return E(true);
    }
    if (path == u"prepaycard/all") {
        const qsizetype start = pageIndex(fields, u"StartIndex"_s, 0);
        const qsizetype count = pageIndex(fields, u"RowCount"_s, 50);
        JsonArray page;
        // Stops at the last card or the end of the page, whichever comes first: start 20 with
        // count 10 gives positions 20 to 23, and a start of 24 or more gives an empty page. The
        // total stays 24.
        for (qsizetype i = start; i < kDemoCards && i < start + count; ++i)
            page.push_back(prepaidCardRow(world, int(i)));
        return E(std::move(page), kDemoCards);
    }
    if (path == u"activesessions/disconnect") {
        // Clearing the flag takes the subscriber out of the active sessions and blanks the session
        // fields in the detail row. An unknown index is passed over and still answered with true.
        if (DemoSubscriber* s = world.subscriberByIndex(fields.number(u"userindex"_s, 0)))
            s->online = false;
        return E(true);
    }
    if (path == u"usercustomer/phone")
        return E(JsonArray());
    // True means the user id is free, that is, no subscriber has it.
    if (path == u"user/checkuseravailable")
        return E(world.subscriberByUserId(fields.text(u"UserID"_s)) == nullptr);
    if (path == u"usercustomer/create")
        return E(qint64(world.subscribers.size()) + 880000);
    if (path == u"user/newuserdeposit") {
        // An unknown plan index falls back to the first plan. The answer is the new subscriber's
        // index, by which later requests can address it.
        const DemoPlan* plan = planByIndex(fields.number(u"AccountIndex"_s, 1));
        DemoSubscriber& added
            = world.addSubscriber(fields.text(u"UserID"_s, u"new@tamiq7"_s), fields.text(u"DisplayName"_s),
                fields.text(u"MobileNumber"_s), (plan ? *plan : demoPlans().first()).name, now);
        return E(added.index);
    }
    if (path == u"user/newtestuser") {
        // Tested before anything is added: without tests left the value is null and no subscriber
        // is created.
        if (world.testsLeft <= 0)
            return E(nullptr);
        const DemoPlan* plan = planByIndex(fields.number(u"AccountIndex"_s, 1));
        DemoSubscriber& added
            = world.addSubscriber(fields.text(u"UserID"_s, u"test@tamiq7"_s), fields.text(u"DisplayName"_s),
                fields.text(u"MobileNumber"_s), (plan ? *plan : demoPlans().first()).name, now, true);
        return E(added.index);
    }
    if (path == u"prepaycard/validate")
        return E(true);
    // The business pages: no cards held, and transfers and card moves taken as done.
    if (path == u"prepaycard/all")
        return E(JsonObject{{"itemsList", JsonArray()}, {"totalCount", 0}});
    if (path == u"affiliate/deposit/transferBalance" || path == u"prepaycard/changecardffiliate")
        return E(true);
    if (path == u"prepaycard/cardinfo")
        return E(JsonObject{
            {"accountName", "Plus"}, {"status", "Valid"}, {"serialNumber", jsonString(fields.text(u"CardSerial"_s))}});
    if (path == u"user/newrefillprepay" || path == u"user/newrefilldeposit") {
        // Both paths share the branch, and the last argument is true only for the prepaid one. An
        // unknown user id refills nobody but is answered with true.
        if (DemoSubscriber* s = world.subscriberByUserId(fields.text(u"UserID"_s)))
            world.refill(*s, now, path == u"user/newrefillprepay");
        return E(true);
    }
    if (path == u"user/chnageaccounttype") {
        // Two spellings are accepted for each key. When both are sent, "userIndex" and
        // "AccountIndex" win; when neither is, the number is 0.
        const qint64 user
            = fields.value(u"userIndex"_s) ? fields.number(u"userIndex"_s, 0) : fields.number(u"userindex"_s, 0);
        const qint64 account = fields.value(u"AccountIndex"_s) ? fields.number(u"AccountIndex"_s, 0)
                                                               : fields.number(u"accountIndex"_s, 0);
        DemoSubscriber* s = world.subscriberByIndex(user);
        // Needs both the subscriber and the plan. Only the plan's name changes; the expiry stays
        // as it is.
        if (const DemoPlan* plan = planByIndex(account); s && plan)
            s->plan = plan->name;
        return E(true);
    }
    if (path.startsWith(u"user/extend/")) {
        bool ok = false;
        const qint64 index = path.section(u'/', -1).toLongLong(&ok);
        // One day is added to the later of the expiry and now: with two days left the subscriber
        // gets three, and one who expired a week ago gets a day from now. A last path part that is
        // no number is looked up as index 0.
        if (DemoSubscriber* s = world.subscriberByIndex(ok ? index : 0))
            s->expiresAt = (s->expiresAt > now ? s->expiresAt : now).addDays(1);
        return E(true);
    }
    if (path == u"userpayment/usersInvoice") {
        const qsizetype start = pageIndex(fields, u"StartIndex"_s, 0);
        const qsizetype count = pageIndex(fields, u"RowCount"_s, 100);
        JsonArray rows;
        // The index runs over the whole refill list, so an invoice keeps its id whatever the
        // page's start and size.
        for (qsizetype i = start; i < world.refills.size() && i < start + count; ++i)
            rows.push_back(demoEarthlinkInvoiceRow(world.refills[i], i));
        return E(std::move(rows), qint64(world.refills.size()));
    }
    if (path == u"prepaycard/prices/forreseller") {
        JsonArray prices;
        // The allowed range for the end user's price follows from the plan's: at 40000 it runs
        // from 35000 to 50000. The reseller's own price is the plan's cost.
        for (const DemoPlan& p : demoPlans())
            prices.push_back(JsonObject{{"accountName", jsonString(p.name)}, {"accountDescription", jsonString(p.name)},
                {"accountPrice", money(p.cost)}, {"sellingEndUserAccountPrice", money(p.price)},
                {"defaultEndUserAccountPrice", money(p.price)}, {"minimumEndUserPrice", money(p.price - 5000)},
                {"maximumEndUserPrice", money(p.price + 10000)}, {"isCustomPrice", false}});
        return E(std::move(prices));
    }
    if (path == u"permissions") {
        // Sets each listed key to true; a key left out is absent from the object, not false.
        const auto all = [](std::initializer_list<const char*> keys) {
            JsonObject flags;
            for (const char* key : keys)
                flags[key] = true;
            return flags;
        };
        JsonObject permissions;
        permissions["ticketsPermission"] = all({"canCreate", "canRespond", "canView"});
        permissions["usersPermission"] = all({"canCreate", "canEdit", "canView", "canRefill", "canExtend"});
        for (const char* key : {"affiliatePermission", "globalPermission", "prepaidCardsPermission",
                 "transactionsPermission", "ordersPermission", "reportsPermission", "invoicesPermission"})
            permissions[key] = all({"canView"});
        permissions["transferBalancePermission"] = all({"canTransferBalance", "canCancelTransfer"});
        return E(std::move(permissions));
    }
    if (path == u"affiliate")
        return E(JsonObject{{"mainAffiliate", jsonString(affiliateName())}, {"companyLogo", ""}});
    if (path == u"affiliates")
        return JsonArray{
            JsonObject{{"affiliateName", jsonString(affiliateName())}, {"affiliateIndex", kAffiliateIndex}}};
    if (path == u"subaffiliates")
        return JsonArray();
    if (path == u"testcount")
        return E(world.testsLeft);
    if (path == u"announcements/all" || path == u"log/audit" || path == u"userlog/all" || path == u"ticket/all")
        return E(JsonArray(), 0);
    // The review account may open a ticket in one department; nothing is ever sent anywhere.
    if (path == u"ticket/categories")
        return E(JsonArray{JsonObject{{"departmentId", 1}, {"name", "Technical support"},
            {"subCategories", JsonArray{JsonObject{{"id", 11}, {"name", "Connection"}, {"departmentId", 1}}}}}});
    if (path == u"ticket/GetRates")
        return E(JsonArray());
    if (path == u"ticket/new" || path == u"ticket/addresponse" || path.startsWith(u"ticket/rateTicket/"))
        return E(true);
    if (path == u"reports/testsUsed" || path == u"home/PrepaidNeeded" || path == u"support/phones"
        || path == u"prepaycard/order/list")
        return E(JsonArray());
    // The review account has moved no money: its statement is empty.
    if (path == u"affiliate/deposit/accountStatement")
        return E(JsonArray(), 0);
    if (path == u"reports/usersSubscriptions") {
        const qint64 all = qint64(world.subscribers.size());
        const qint64 active = activeUsers(world, now);
        const QDateTime m0 = demoMonthStart(now);
        // Counts refills since the start of the month, not people: a subscriber refilled twice in
        // it adds two.
        const qint64 renewed = std::count_if(
            world.refills.cbegin(), world.refills.cend(), [&m0](const DemoRefill& r) { return r.date >= m0; });
        const qint64 suspended = std::count_if(
            world.subscribers.cbegin(), world.subscribers.cend(), [](const auto& s) { return s->suspended; });
        // Expired is whatever is not active, so the two add up to all: 100 subscribers with 80
        // active leave 20. Suspended ones are counted apart and also belong to one of those two
        // groups.
        return E(JsonObject{{"allUsers", all}, {"activeUsers", active}, {"expiredUsers", all - active},
            {"newUsers", 11}, {"renewedUsers", renewed}, {"manualInactiveUsers", suspended}});
    }
    if (path == u"reports/affiliategroup") {
        // Offline is the remainder after the online ones, so both figures add up to the number of
        // subscribers.
        const qint64 online = onlineUsers(world);
        return E(JsonArray{JsonObject{{"affiliateName", jsonString(affiliateName())},
            {"affiliateHierarchy", jsonString(affiliateName())}, {"depositBalance", world.balance},
            {"testsCredit", world.testsLeft}, {"activeUsers", activeUsers(world, now)}, {"online", online},
            {"offline", qint64(world.subscribers.size()) - online}}});
    }
    // Reached only when no branch took the path. The miss is logged, and the null value in an
    // envelope still gives the caller an answer in the panel's form.
    logDemoMiss(request);
    return E(nullptr);
}

} // namespace orvex
