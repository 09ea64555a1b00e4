// The sample EarthLink API's sales and subscriber actions: a refill from the balance (deposit
// password and balance checked; it lowers the balance, moves the expiry a month on and leaves an
// invoice), a plan's cost, a day's extension, the plan, the passwords, and the subscriber object
// written back.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/json_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Ignores case and trims only the caller's text, not the stored id. The pointer leads to the entry
// in the account's own list, so writes through it change the stored subscriber.
ElSampleSubscriber* salesSubscriberById(ElSampleAccount& account, const QString& userId)
{
    for (ElSampleSubscriber& s : account.subscribers)
        if (s.userId.compare(userId.trimmed(), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// An index that could not be read arrives here as 0 and is looked up like any other number.
ElSampleSubscriber* salesSubscriberByIndex(ElSampleAccount& account, int index)
{
    for (ElSampleSubscriber& s : account.subscribers)
        if (s.userIndex == index)
            return &s;
    return nullptr;
}

// The plan's position in the API's list (1-based) and price; index 0 when unknown.
std::pair<int, qint64> salesPlanOf(const QString& name)
{
    const QList<std::pair<QString, qint64>> plans = earthlinkSamplePlanPrices();
    for (int i = 0; i < plans.size(); ++i)
        if (plans[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return {i + 1, plans[i].second};
    return {0, 0};
}

// The inverse of salesPlanOf: index 1 gives the first plan. Anything outside 1 to the list's size,
// including the 0 of an unreadable number, gives an empty name, which callers treat as an unknown
// plan.
QString salesPlanAt(int index)
{
    const QList<std::pair<QString, qint64>> plans = earthlinkSamplePlanPrices();
    return index >= 1 && index <= plans.size() ? plans[index - 1].first : QString();
}

// The first key that is present and not null wins, even when its text is empty; later keys are
// then not tried.
QString salesText(const SampleRequest& request, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (const json::value* v = request.jsonMember(key); v && !v->is_null())
            return scalarText(*v).trimmed();
    return {};
}

// Missing, non-numeric and overflowing values all become 0, so callers cannot tell them from a
// sent 0.
int salesInt(const SampleRequest& request, std::initializer_list<std::string_view> keys)
{
    bool ok = false;
    const int v = salesText(request, keys).toInt(&ok);
    return ok ? v : 0;
}

// All three checks come before the first write, so a refused refill leaves the balance, the
// subscriber and the invoices as they were.
Reply refillFromBalance(World& world, ElSampleAccount& account, const SampleRequest& request)
{
    // The password is taken exactly as typed.
    const json::value* typed = request.jsonMember("DepositPassword");
    if (!typed || !typed->is_string() || toQString(typed->get_string()) != account.depositPassword)
        return earthlinkPanelRefused(400, u"The deposit password is incorrect."_s);
    ElSampleSubscriber* s = salesSubscriberById(account, salesText(request, {"UserID"}));
    if (!s)
        return earthlinkPanelRefused(404, u"User not found."_s);
    const qint64 price = salesPlanOf(s->plan).second;
    // A balance equal to the price is enough and ends at 0.
    if (account.balance < double(price))
        return earthlinkPanelRefused(400, u"Your balance is not enough for this operation."_s);
    const QDateTime now = world.now();
    account.balance -= double(price);
    // Time still left is kept: on 1 March, an expiry of 10 March becomes 10 April, while one that
    // lapsed in February becomes 1 April.
    s->expiresAt = std::max(s->expiresAt, now).addMonths(1);
    s->lastRefill = now;
    s->active = true;
    // Must run before the reply is built, which takes the invoice number from the last entry of
    // the list.
    addEarthlinkSampleInvoice(world, account, *s, u"refillDeposit"_s, price);
    json::object value;
    value["invoiceId"] = account.invoices.last().id;
    value["expirationDate"] = jsonText(s->expiresAt.toString(Qt::ISODate));
    return earthlinkPanelOk(std::move(value));
}

} // namespace

void addEarthlinkSampleInvoice(
    World& world, ElSampleAccount& account, const ElSampleSubscriber& s, const QString& kind, qint64 price)
{
    // The number follows the list's length: with two invoices held, the next is 90003. Numbers
    // stay distinct only while invoices are appended and not removed.
    ElSampleInvoice invoice;
    // Apart from the seeded invoices' numbers (70000 + the subscriber's index).
    invoice.id = 90001 + int(account.invoices.size());
    invoice.userId = s.userId;
    invoice.kind = kind;
    // The plan's name is copied, so a later change of plan leaves this invoice as sold.
    invoice.plan = s.plan;
    invoice.price = price;
    invoice.at = world.now();
    account.invoices.append(invoice);
}

std::optional<Reply> answerEarthlinkSales(
    World& world, ElSampleAccount& account, const SampleRequest& request, const QString& path)
{
    const bool post = request.method() == "POST";
    if (path == u"affiliate/deposit/accountCost" && post) {
        const QString plan = salesPlanAt(request.text(u"AccountID").toInt());
        if (plan.isEmpty())
            return earthlinkPanelRefused(404, u"Unknown account type."_s);
        json::object value;
        value["value"] = salesPlanOf(plan).second;
        return earthlinkPanelOk(std::move(value));
    }
    if (path == u"user/newrefilldeposit" && post)
        return refillFromBalance(world, account, request);
    // The prefix is 12 characters long, so "user/extend/42" leaves "42" as the subscriber's index.
    if (path.startsWith(u"user/extend/") && post) {
        ElSampleSubscriber* s = salesSubscriberByIndex(account, path.mid(12).toInt());
        if (!s)
            return earthlinkPanelRefused(404, u"User not found."_s);
        // Counts from now when the expiry has passed. Unlike a refill, it takes nothing from the
        // balance and adds no invoice.
        s->expiresAt = std::max(s->expiresAt, world.now()).addDays(1);
        return earthlinkPanelOk(true);
    }
    if (path == u"user/chnageaccounttype" && post) {
        ElSampleSubscriber* s = salesSubscriberByIndex(account, salesInt(request, {"userIndex", "userindex"}));
        const QString plan = salesPlanAt(salesInt(request, {"AccountIndex", "accountIndex"}));
        if (!s)
            return earthlinkPanelRefused(404, u"User not found."_s);
        if (plan.isEmpty())
            return earthlinkPanelRefused(400, u"Unknown account type."_s);
        // Only the plan changes here; expiry and balance stay, and the next refill is charged at
        // the new plan's price.
        s->plan = plan;
        return earthlinkPanelOk(true);
    }
    // Tells the two passwords apart for both branches below: "user/showaccountpassword" contains
    // the word, "user/showpassword" does not.
    const bool accountKind = path.contains(u"account"_s);
    if ((path == u"user/changepassword" || path == u"user/changeaccountpassword") && post) {
        ElSampleSubscriber* s = salesSubscriberByIndex(account, salesInt(request, {"userindex"}));
        const QString next = salesText(request, {"NewPassword"});
        if (!s)
            return earthlinkPanelRefused(404, u"User not found."_s);
        // The text is already trimmed, so " abc " counts as 3 characters and is refused.
        if (next.size() < 4)
            return earthlinkPanelRefused(400, u"The new password must have at least 4 characters."_s);
        (accountKind ? s->accountPassword : s->routerPassword) = next;
        return earthlinkPanelOk(true);
    }
    if ((path == u"user/showpassword" || path == u"user/showaccountpassword") && post) {
        ElSampleSubscriber* s = salesSubscriberByIndex(account, salesInt(request, {"userindex"}));
        if (!s)
            return earthlinkPanelRefused(404, u"User not found."_s);
        return earthlinkPanelOk(jsonText(accountKind ? s->accountPassword : s->routerPassword));
    }
    // The anchors admit digits alone after "user/", so the named actions under the same prefix do
    // not match.
    static const QRegularExpression indexPath(u"^user/(\\d+)$"_s);
    if (const QRegularExpressionMatch m = indexPath.match(path); m.hasMatch()) {
        ElSampleSubscriber* s = salesSubscriberByIndex(account, m.captured(1).toInt());
        // Reading him is the record's own (earthlink_subscriber_calls.cpp); this is the write back.
        if (!post)
            return std::nullopt;
        if (!s)
            return earthlinkPanelRefused(404, u"User not found."_s);
        // Each field is optional: one that is absent or of another type keeps its stored value,
        // and the reply is still a success.
        if (const json::value* name = request.jsonMember("displayName"); name && name->is_string())
            s->displayName = toQString(name->get_string()).trimmed();
        // Stored the other way round: true lifts the suspension, false sets it, mirroring how the
        // record is read out.
        if (const json::value* manage = request.jsonMember("userActiveManage"); manage && manage->is_bool())
            s->suspendedByHand = !manage->get_bool();
        // An empty text is accepted and clears the stored lock.
        if (const json::value* lock = request.jsonMember("callerID"); lock && lock->is_string())
            s->deviceLock = toQString(lock->get_string()).trimmed();
        return earthlinkPanelOk(true);
    }
    return std::nullopt;
}

} // namespace orvex::sample
