// The sample EarthLink API's sales: customers by phone ("07701112233" has one customer,
// "07704445566" two) and their creation, two affiliates (the first with test credit, the second
// without), the username check, the new subscriber from the balance (the deposit password
// "4321", the plan's price off the balance) and the 24-hour test user, and the prepaid cards
// "1111 2222 3333" (Plus, valid), "4444 5555 6666" (valid, no information) and "9999 0000 1111"
// (used).

#include "sample_backend/earthlink_panel.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Answers the calls that sell to customers, from finding one by phone to refilling with a card, on
// lists kept in the world so that a later call sees what an earlier one changed. The first call
// fills the customers and cards. answerEarthlinkCustomerCalls then matches path and method, checks
// the body's form and runs the helpers' checks. In each sale the refusals come before the first
// change, so a refused call leaves the balance, the test credit and the card as they were. A path
// that matches nothing gives no reply, and the panel asks its next handler.
const QString kInfolessCard = u"444455556666"_s;

// Runs at the head of each call, and the flag makes it fill the lists once. Without the flag,
// every call would add the same rows again and a used card would gain an unused twin.
void seedSales(World& world)
{
    EarthlinkPanelWorld& panel = world.earthlinkPanel;
    if (panel.salesSeeded)
        return;
    panel.salesSeeded = true;
    panel.customers.append({7001, u"علي حسين كاظم"_s, u"07701112233"_s, {}});
    panel.customers.append({7002, u"زينب جاسم"_s, u"07704445566"_s, {}});
    // Shares its first phone with customer 7002, so one search gives two rows, and also has a
    // second phone that finds it alone.
    panel.customers.append({7003, u"مصطفى حميد"_s, u"07704445566"_s, u"07809998877"_s});
    panel.cards.append({u"111122223333"_s, u"Plus"_s, false});
    panel.cards.append({kInfolessCard, u"Economy"_s, false});
    panel.cards.append({u"999900001111"_s, u"Turbo"_s, true});
}

// Returns a copy, because the plan list is built anew for each call and is gone after the loop.
// Index 0 belongs to no plan, so a missing or unreadable index ends as no plan.
std::optional<ElSamplePlan> planByIndex(qint64 index)
{
    for (const ElSamplePlan& p : earthlinkSamplePlans())
        if (p.index == index)
            return p;
    return std::nullopt;
}

std::optional<ElSamplePlan> planByName(const QString& name)
{
    for (const ElSamplePlan& p : earthlinkSamplePlans())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

// Compares without regard to case and within this one account: "EL1001" clashes with "el1001".
bool userExists(const ElSampleAccount& account, const QString& userId)
{
    for (const ElSampleSubscriber& s : account.subscribers)
        if (s.userId.compare(userId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives 0 both for a field that is missing or not a whole number and for a real 0. Callers look
// the result up in a list and refuse when it is not there.
qint64 wholeField(const SampleRequest& request, QStringView name)
{
    bool ok = false;
    const qint64 v = request.text(name).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// A card number as the program sends it under every key; the first one given.
QString cardOf(const SampleRequest& request)
{
    for (QStringView key : {u"CardSerial", u"SerialNumber", u"Serial", u"PinCode", u"CardNumber", u"CardPin"})
        if (const QString v = request.text(key).trimmed(); !v.isEmpty())
            return v;
    return {};
}

// Returns a pointer into the world's own list, so that setting the used flag through it lasts. The
// match is exact and the seeded numbers have no spaces, so the number must come as bare digits.
ElSampleCard* cardByNumber(World& world, const QString& number)
{
    for (ElSampleCard& c : world.earthlinkPanel.cards)
        if (c.number == number)
            return &c;
    return nullptr;
}

// The flag changes the id alone, in both key and type: customer 7003 is "id" with the number 7003,
// or "Id" with the text "7003".
json::object customerRow(const ElSampleCustomer& c, bool pascal)
{
    json::object row;
    if (pascal)
        row["Id"] = jsonText(QString::number(c.id));
    else
        row["id"] = c.id;
    row["customerFullName"] = jsonText(c.fullName);
    row["customerPhoneNumber"] = jsonText(c.phone);
    return row;
}

// Relies on refuseNewUser having passed and checks nothing itself. The reference it returns points
// into the subscriber list and holds only until that list grows again.
ElSampleSubscriber& addSubscriber(
    World& world, ElSampleAccount& account, const SampleRequest& request, const ElSamplePlan& plan, int days)
{
    // Takes the highest index plus one and not the list's size, as the indexes start well above 1.
    // An account without subscribers starts at 1.
    int next = 0;
    for (const ElSampleSubscriber& s : account.subscribers)
        next = std::max(next, s.userIndex);
    ElSampleSubscriber s;
    s.userIndex = next + 1;
    s.userId = request.text(u"UserID").trimmed();
    s.displayName = request.text(u"DisplayName").trimmed();
    s.mobile = request.text(u"MobileNumber").trimmed();
    s.plan = plan.name;
    s.expiresAt = world.now().addDays(days);
    // The remainder keeps the last part between 1 and 250: index 1301 gives 51 + 1, so 10.99.0.52.
    s.ip = u"10.99.0.%1"_s.arg(s.userIndex % 250 + 1);
    // Makes the invoice list leave this subscriber out of its drawn history, so his only invoices
    // are those of real sales.
    s.createdInRun = true;
    account.subscribers.append(s);
    return account.subscribers.last();
}

// The checks both creations share; a refusal, or none.
std::optional<Reply> refuseNewUser(
    const ElSampleAccount& account, const SampleRequest& request, const std::optional<ElSamplePlan>& plan)
{
    const QString userId = request.text(u"UserID").trimmed();
    // The password is trimmed before it is measured, so spaces around it do not count towards the
    // four characters.
    if (userId.isEmpty() || request.text(u"UserPass").trimmed().size() < 4)
        return earthlinkPanelRefused(400, u"The username and password are required."_s);
    if (userExists(account, userId))
        return earthlinkPanelRefused(400, u"The username is used already."_s);
    // The callers dereference the plan right after this check passes, so it has to stay among the
    // shared ones.
    if (!plan)
        return earthlinkPanelRefused(400, u"Unknown account type."_s);
    // An affiliate counts as known when it has an entry in the test credit, even one of 0. The
    // paid creation passes through this check as well, though it spends no credit.
    if (!account.testCredit.contains(int(wholeField(request, u"AffiliateIndex"))))
        return earthlinkPanelRefused(400, u"Unknown affiliate."_s);
    return std::nullopt;
}

// Sent when a call comes with the wrong kind of body: the customer and user calls here take a
// form, the card calls take JSON.
Reply wrongEncoding()
{
    return earthlinkPanelRefused(415, u"The body is not in the form this call takes."_s);
}

} // namespace

std::optional<Reply> answerEarthlinkCustomerCalls(
    World& world, ElSampleAccount& account, const QString& path, const SampleRequest& request)
{
    seedSales(world);
    EarthlinkPanelWorld& panel = world.earthlinkPanel;
    const bool post = request.method() == "POST";
    const bool form = request.hasFormBody();
    const bool jsonBody = request.hasJsonBody();
    if (path == u"affiliates" && !post) {
        json::array rows;
        json::object main;
        main["affiliateIndex"] = 11;
        main["affiliateName"] = jsonText(account.username + u" — main"_s);
        rows.push_back(std::move(main));
        // The second row has Pascal-case keys and its index as text, so a reader must cope with
        // both forms in one list.
        json::object branch;
        branch["AffiliateIndex"] = "12";
        branch["AffiliateName"] = jsonText(account.username + u" — branch"_s);
        rows.push_back(std::move(branch));
        return earthlinkPanelOk(std::move(rows));
    }
    if (path == u"testcount" && !post)
        return earthlinkPanelOk(account.testCredit.value(int(wholeField(request, u"affiliateIndex")), 0));
    if (path == u"usercustomer/phone" && post) {
        if (!form)
            return wrongEncoding();
        const QString phone = request.text(u"phoneNumber").trimmed();
        json::array items;
        // The form goes by turns with the rows found so far, not with the place in the customer
        // list. A phone with one match always gives the numeric "id"; the shared one gives 7002 as
        // a number, then 7003 as text.
        for (const ElSampleCustomer& c : panel.customers)
            if (c.phone == phone || c.secondPhone == phone)
                items.push_back(customerRow(c, items.size() % 2 == 1));
        json::object value;
        value["itemsList"] = std::move(items);
        return earthlinkPanelOk(std::move(value));
    }
    if (path == u"usercustomer/create" && post) {
        if (!form)
            return wrongEncoding();
        const QString name = request.text(u"customerFullName").trimmed();
        const QString phone = request.text(u"customerPhoneNumber").trimmed();
        if (name.isEmpty() || phone.isEmpty())
            return earthlinkPanelRefused(400, u"The customer's name and phone are required."_s);
        panel.customers.append(
            {panel.nextCustomerId, name, phone, request.text(u"customerSecondPhoneNumber").trimmed()});
        // The counter moves on only after the append above has used it, so the id sent back is the
        // one stored.
        return earthlinkPanelOk(jsonText(QString::number(panel.nextCustomerId++)));
    }
    if (path == u"user/checkuseravailable" && post) {
        if (!form)
            return wrongEncoding();
        return earthlinkPanelOk(!userExists(account, request.text(u"UserID").trimmed()));
    }
    if (path == u"user/newuserdeposit" && post) {
        if (!form)
            return wrongEncoding();
        const std::optional<ElSamplePlan> plan = planByIndex(wholeField(request, u"AccountIndex"));
        if (std::optional<Reply> refusal = refuseNewUser(account, request, plan))
            return *refusal;
        // Compared as sent, without trimming, unlike the other fields here.
        if (request.text(u"DepositPassword") != account.depositPassword)
            return earthlinkPanelRefused(400, u"The deposit password is wrong."_s);
        const qint64 customer = wholeField(request, u"customerId");
        const bool known = std::any_of(panel.customers.cbegin(), panel.customers.cend(),
            [customer](const ElSampleCustomer& c) { return c.id == customer; });
        if (!known)
            return earthlinkPanelRefused(400, u"Unknown customer."_s);
        // A balance equal to the price is enough and ends at 0.
        if (account.balance < double(plan->price))
            return earthlinkPanelRefused(400, u"Your balance is not enough."_s);
        account.balance -= double(plan->price);
        const ElSampleSubscriber& created = addSubscriber(world, account, request, *plan, 30);
        // The invoice is what makes the sale appear in the invoice list and, as money out, in the
        // account statement.
        addEarthlinkSampleInvoice(world, account, created, u"createDeposit"_s, plan->price);
        return earthlinkPanelOk(created.userIndex);
    }
    if (path == u"user/newtestuser" && post) {
        if (!form)
            return wrongEncoding();
        const std::optional<ElSamplePlan> plan = planByIndex(wholeField(request, u"AccountIndex"));
        if (std::optional<Reply> refusal = refuseNewUser(account, request, plan))
            return *refusal;
        if (!plan->canTest)
            return earthlinkPanelRefused(400, u"This plan does not allow a test."_s);
        // The check on the affiliate has already shown that this entry exists, so the brackets
        // find it and do not add an empty one. The reference lets the decrement below reach the
        // account.
        int& credit = account.testCredit[int(wholeField(request, u"AffiliateIndex"))];
        if (credit < 1)
            return earthlinkPanelRefused(400, u"No test credit left."_s);
        --credit;
        // A test lasts one day and costs one credit; it touches neither balance nor invoices.
        return earthlinkPanelOk(addSubscriber(world, account, request, *plan, 1).userIndex);
    }
    // The three calls share the checks for a missing and a used card, and only the refill goes on
    // to change anything.
    if ((path == u"prepaycard/validate" || path == u"prepaycard/cardinfo" || path == u"user/newrefillprepay") && post) {
        if (!jsonBody)
            return wrongEncoding();
        ElSampleCard* card = cardByNumber(world, cardOf(request));
        if (!card)
            return earthlinkPanelRefused(400, u"Card not found."_s);
        if (card->used)
            return earthlinkPanelRefused(400, u"The card was used already."_s);
        if (path == u"prepaycard/validate")
            return earthlinkPanelOk(true);
        if (path == u"prepaycard/cardinfo") {
            // This card passes validation and can still refill; only the question about its
            // details fails.
            if (card->number == kInfolessCard)
                return earthlinkPanelRefused(500, u"Card information is not available."_s);
            json::object info;
            info["accountName"] = jsonText(card->plan);
            info["status"] = "Valid";
            return earthlinkPanelOk(std::move(info));
        }
        const QString userId = request.text(u"UserID").trimmed();
        for (ElSampleSubscriber& s : account.subscribers) {
            if (s.userId.compare(userId, Qt::CaseInsensitive) != 0)
                continue;
            // Set once the subscriber is found, so a mistyped username does not cost the card.
            card->used = true;
            if (planByName(card->plan))
                s.plan = card->plan;
            // Counts from the later of the old end and now, so days left are kept: ten days left
            // become forty, while one who ended last week gets thirty from now.
            s.expiresAt = std::max(s.expiresAt, world.now()).addDays(30);
            // Looked up after the plan may have changed, so the invoice carries the price of the
            // plan now in force, or 0 when it is not in the table.
            const std::optional<ElSamplePlan> used = planByName(s.plan);
            addEarthlinkSampleInvoice(world, account, s, u"refillPrepay"_s, used ? used->price : 0);
            return earthlinkPanelOk(true);
        }
        return earthlinkPanelRefused(400, u"Subscriber not found."_s);
    }
    return std::nullopt;
}

} // namespace orvex::sample
