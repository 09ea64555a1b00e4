// The sample EarthLink API's business calls: the account's affiliate group (its own row first, then
// three sub-affiliates, numbers sometimes as text), the sub-affiliates (one more outside the group,
// one named with other case and blanks), the transfer targets and the permission, balance transfers
// (deposit password, target and balance checked; the account's balance goes down, the target's up,
// and the transfer is kept for the statement and the activity log), the activity log by pages, 130
// prepaid cards by pages with their statuses, and moving a run of cards to another affiliate.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/json_text.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// The account's own affiliate index in its group.
constexpr int kOwnAffiliate = 10;

// Fills the account with its affiliates, cards and past events. The calls below change these same
// lists in place, so a transfer or a card move shows in every later answer for that account.
void seedBusiness(World& world, ElSampleAccount& account)
{
    // The flag lets the seeding run once for each account. Without it, each request would append
    // another 130 cards with the same serials and put the affiliates and the log back to their
    // first state, losing the transfers made since.
    if (account.businessSeeded)
        return;
    account.businessSeeded = true;
    const QString top = u"Earthlink › "_s + account.username;
    // The account's own row must stay first, because answerEarthlinkBusiness writes the current
    // balance into first(). In each row the last two counts add up to the one before them, as 21 +
    // 16 = 37.
    account.affiliates = {
        {kOwnAffiliate, account.username, top, 0, 5, 0, 0, 0, true, false, false},
        {21, u"Karrada Net"_s, top + u" › Karrada Net"_s, 1'250'000, 3, 37, 21, 16, true, true, true},
        {22, u"شبكة المنصور"_s, top + u" › المنصور"_s, 480'500, 0, 12, 5, 7, true, true, true},
        {23, u"Zayouna Wifi"_s, top + u" › Zayouna Wifi"_s, 0, 1, 4, 1, 3, true, true, false},
        {24, u"Jadriya Link"_s, QString(), 0, 0, 0, 0, 0, false, true, false},
    };
    // The second account may not transfer: its page shows the notice.
    account.mayTransfer = account.boundElsewhereTo.isEmpty();
    // The seeded events are dated back from this moment, while the used cards are dated back from
    // historyEnd().
    const QDateTime noon = world.seededAt();
    const QStringList plans = {u"Plus"_s, u"Economy"_s, u"Turbo"_s, u"Super"_s};
    // Serials rise by one with the position, from 8001000 to 8001129, so a run of cards is a
    // stretch of neighbours in the list. changeCardAffiliate relies on this.
    for (int i = 0; i < 130; ++i) {
        ElSamplePrepaidCard card;
        card.serial = QString::number(8'001'000 + i);
        card.plan = plans[i % plans.size()];
        card.cardType = i % 5 == 4 ? u"Online"_s : u"Prepaid"_s;
        // The cost follows the plan, as both use the same remainder: card 6 has remainder 2, so it
        // is a Turbo at 35,000.
        card.onlineCost = 25'000 + 5'000 * (i % plans.size());
        card.affiliateIndex = kOwnAffiliate;
        // Every third card up to 118 is used, 40 in all; the last ten are kept unused. Card 4 went
        // to el1005.
        if (i % 3 == 1 && i < 120) {
            card.status = u"Used"_s;
            card.userId = u"el%1"_s.arg(1001 + i);
            // Spreads the dates of use: card 4 lies 4 days and 4 hours before the end of the
            // history, card 118 lies 38 days and 6 hours before it.
            card.usedAt = world.historyEnd().addDays(-(i % 40)).addSecs(-3600 * (i % 7));
        } else {
            // Only cards that are not used get here, so Used wins over Blocked: card 10 fits both
            // rules and is Used, card 21 is Blocked.
            card.status = i % 11 == 10 ? u"Blocked"_s : u"Ready"_s;
        }
        account.prepaidCards.append(card);
    }
    // EarthLink's own categories and sub-categories, a few days with more than one event; one
    // sub-category the program has no label for.
    const QString me = account.username;
    // Events stand oldest first. New ones are appended at the end and the log is read backwards,
    // so a row added here has to keep the order of time.
    account.audit = {
        {noon.addDays(-12).addSecs(-3 * 3600), u"Admin"_s, u"admin_failedlogin"_s, u"Wrong password"_s, me,
            u"37.236.22.9"_s, QString()},
        {noon.addDays(-12), u"Admin"_s, u"admin_login"_s, u"Signed in from 37.236.10.4"_s, me, u"37.236.10.4"_s,
            QString()},
        {noon.addDays(-12).addSecs(2 * 3600), u"User"_s, u"user_create_deposit"_s, u"Created el1004 (Plus)"_s, me,
            QString(), u"el1004"_s},
        {noon.addDays(-10), u"User"_s, u"user_refill_prepay"_s, u"Refilled el1010 with card 8001003"_s, me, QString(),
            u"8001003"_s},
        {noon.addDays(-9), u"Admin"_s, u"admin_login"_s, u"Signed in from 37.236.10.4"_s, me, u"37.236.10.4"_s,
            QString()},
        {noon.addDays(-8), u"Deposit"_s, u"deposit_transfer"_s, u"Transferred 50,000 IQD to Karrada Net"_s, me,
            QString(), QString()},
        {noon.addDays(-7), u"User"_s, u"user_extended"_s, u"Extended el1007 by 24 hours"_s, me, QString(), u"el1007"_s},
        {noon.addDays(-6), u"User"_s, u"user_refill_deposit"_s, u"Refilled el1002 (Plus)"_s, me, QString(),
            u"el1002"_s},
        {noon.addDays(-6).addSecs(4 * 3600), u"User"_s, u"user_changeaccounttype"_s, u"el1015 moved to Turbo"_s, me,
            QString(), u"el1015"_s},
        {noon.addDays(-5), u"Deposit"_s, u"deposit_cancel"_s, u"Transfer to Zayouna Wifi cancelled"_s, me, QString(),
            QString()},
        {noon.addDays(-3), u"User"_s, u"user_edit"_s, u"Phone of el1021 changed"_s, me, QString(), u"el1021"_s},
        {noon.addDays(-2), u"PrepayCard"_s, u"prepaycard_changeaffiliate"_s,
            u"Moved 5 cards from 8001100 to Karrada Net"_s, me, QString(), QString()},
        {noon.addDays(-1), u"Affiliate"_s, u"affiliate_transfertests"_s, u"3 test credits to Karrada Net"_s, me,
            QString(), QString()},
        {noon.addDays(-1).addSecs(3600), u"User"_s, u"user_unlock_device"_s, u"el1030 unlocked from its MAC"_s, me,
            QString(), u"el1030"_s},
    };
}

// Gives a pointer into the account's own list, so the caller can change the row itself; it holds
// only while no row is added or removed. An unknown index gives nullptr, and so does 0, which
// businessWhole returns for unreadable text, since no seeded row has index 0.
ElSampleAffiliate* affiliateByIndex(ElSampleAccount& account, int index)
{
    for (ElSampleAffiliate& a : account.affiliates)
        if (a.index == index)
            return &a;
    return nullptr;
}

// Counters as numbers for most rows, as text for one, as EarthLink sends them.
json::object groupRow(const ElSampleAffiliate& a, bool asText)
{
    json::object o;
    o["affiliateIndex"] = a.index;
    o["affiliateName"] = jsonText(a.name);
    o["affiliateHierarchy"] = jsonText(a.hierarchy);
    if (asText) {
        // The cast to a whole number keeps the digits plain: QString::number would write a double
        // of 1250000 as 1.25e+06.
        o["depositBalance"] = jsonText(QString::number(qint64(a.balance)));
        o["testsCredit"] = jsonText(QString::number(a.testsCredit));
        o["activeUsers"] = jsonText(QString::number(a.activeUsers));
        o["online"] = jsonText(QString::number(a.online));
    } else {
        o["depositBalance"] = a.balance;
        o["testsCredit"] = a.testsCredit;
        o["activeUsers"] = a.activeUsers;
        o["online"] = a.online;
    }
    // Stays a number even in the row whose other counters are text, so one row mixes both forms.
    o["offline"] = a.offline;
    return o;
}

// The name is passed apart from the row, so that a list can show another spelling while the index
// still names the same affiliate.
json::object nameRow(const ElSampleAffiliate& a, const QString& shownName)
{
    json::object o;
    o["affiliateIndex"] = a.index;
    o["affiliateName"] = jsonText(shownName);
    return o;
}

// A missing member and a null one both give an empty text, which businessWhole then turns into 0.
QString businessText(const SampleRequest& request, std::string_view key)
{
    const json::value* v = request.jsonMember(key);
    return v && !v->is_null() ? scalarText(*v).trimmed() : QString();
}

// Anything but a plain whole number gives 0: an empty text, "12.5", "50,000" or a number too large
// for 64 bits. Callers therefore can't tell a bad value from a typed 0 and have to refuse 0
// themselves.
qint64 businessWhole(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// The fixed English locale groups the digits the same way on every system: 50000 becomes "50,000
// IQD".
QString iqdText(qint64 amount)
{
    return QLocale(QLocale::English).toString(amount) + u" IQD"_s;
}

// Every check comes before the first change, so a refused transfer leaves balances, transfers and
// log as they were. The account's own affiliate row is not touched here; the next business call
// copies the new balance into it.
Reply transfer(World& world, ElSampleAccount& account, const SampleRequest& request)
{
    if (!request.hasJsonBody())
        return earthlinkPanelRefused(415, u"The body is not in the form this call takes."_s);
    if (!account.mayTransfer)
        return earthlinkPanelRefused(403, u"Your account may not transfer balance."_s);
    // The password must be a JSON string and is compared as typed, without trimming. A missing
    // one, a number and a wrong one get the same answer.
    const json::value* typed = request.jsonMember("DepositPassword");
    if (!typed || !typed->is_string() || toQString(typed->get_string()) != account.depositPassword)
        return earthlinkPanelRefused(400, u"The deposit password is incorrect."_s);
    // A key left out counts as 0, so a body with only one of the three keys is refused. If all
    // three are missing they agree on 0, and the lookup further down refuses that. A number too
    // large for int no longer equals its full value in the other keys and is refused too.
    const int target = int(businessWhole(businessText(request, "TargetAffiliate")));
    // The three target keys and the two amount keys must agree.
    if (target != businessWhole(businessText(request, "TargetAffiliateIndex"))
        || target != businessWhole(businessText(request, "TargetAffiliateID")))
        return earthlinkPanelRefused(400, u"The target affiliate is not clear."_s);
    // With both amount keys missing the two zeros agree, so the test for a positive amount is what
    // refuses them.
    const qint64 amount = businessWhole(businessText(request, "Amount"));
    if (amount != businessWhole(businessText(request, "TransferAmount")) || amount <= 0)
        return earthlinkPanelRefused(400, u"The amount is not valid."_s);
    ElSampleAffiliate* to = affiliateByIndex(account, target);
    if (!to || !to->transferTarget)
        return earthlinkPanelRefused(400, u"You cannot transfer to this affiliate."_s);
    // An amount equal to the whole balance passes and leaves 0.
    if (account.balance < double(amount))
        return earthlinkPanelRefused(400, u"Your balance is not enough for this operation."_s);
    account.balance -= double(amount);
    to->balance += double(amount);
    const QDateTime now = world.now();
    // The number comes from the list's size before the append: 70001 for an empty list, then
    // 70002. It stays unique only as long as no transfer is removed.
    account.transfers.append({int(70'001 + account.transfers.size()), now, to->index, to->name, amount});
    account.audit.append({now, u"Deposit"_s, u"deposit_transfer"_s,
        u"Transferred %1 to %2"_s.arg(iqdText(amount), to->name), account.username, QString(), QString()});
    return earthlinkPanelOk(true);
}

// Takes a form body, where transfer takes JSON. The target and the run are checked in full before
// the first card changes, so a refusal never leaves a run half moved.
Reply changeCardAffiliate(World& world, ElSampleAccount& account, const SampleRequest& request)
{
    if (!request.hasFormBody())
        return earthlinkPanelRefused(415, u"The body is not in the form this call takes."_s);
    const QString start = request.text(u"StartSerial").trimmed();
    const qint64 count = businessWhole(request.text(u"ItemsCount"));
    const int type = int(businessWhole(request.text(u"AffiliateTypeID")));
    const int target = int(businessWhole(request.text(u"TargetAffiliate")));
    QString targetName;
    // The type decides where the target is looked up: 2 among the sub-affiliates, including the
    // one outside the group, and 1 among the entries of testCredit. An unreadable type becomes 0
    // and is refused.
    if (type == 2) {
        const ElSampleAffiliate* to = affiliateByIndex(account, target);
        if (!to || !to->isSub)
            return earthlinkPanelRefused(400, u"Unknown sub-affiliate."_s);
        targetName = to->name;
    } else if (type == 1) {
        if (!account.testCredit.contains(target))
            return earthlinkPanelRefused(400, u"Unknown affiliate."_s);
        targetName = account.username + (target == 11 ? u" — main"_s : u" — branch"_s);
    } else {
        return earthlinkPanelRefused(400, u"Unknown affiliate type."_s);
    }
    if (count < 1)
        return earthlinkPanelRefused(400, u"The number of cards is not valid."_s);
    // Stays -1 when no card has the serial, which the test after the loop refuses.
    qsizetype first = -1;
    for (qsizetype i = 0; i < account.prepaidCards.size(); ++i)
        if (account.prepaidCards[i].serial == start)
            first = i;
    // The run may end exactly at the last card: from 8001125, at position 125, five cards fit and
    // six are refused.
    if (first < 0 || first + count > account.prepaidCards.size())
        return earthlinkPanelRefused(400, u"No run of that many cards starts at this serial."_s);
    // Status plays no part: used and blocked cards inside the run move with the others.
    for (qsizetype i = first; i < first + count; ++i)
        account.prepaidCards[i].affiliateIndex = target;
    account.audit.append({world.now(), u"PrepayCard"_s, u"prepaycard_changeaffiliate"_s,
        u"Moved %1 cards from %2 to %3"_s.arg(count).arg(start, targetName), account.username, QString(), QString()});
    return earthlinkPanelOk(true);
}

} // namespace

// Returns nullopt when the path is not a business call or comes with the wrong method, which
// leaves the request unanswered here. A bad body or a failed check is an answer of its own, a
// refusal.
std::optional<Reply> answerEarthlinkBusiness(
    World& world, ElSampleAccount& account, const QString& path, const SampleRequest& request)
{
    const bool post = request.method() == "POST";
    // A new call needs its path here as well as in a branch below; with the branch alone it would
    // never be reached. The spelling must be the same in both places.
    const bool business = path == u"reports/affiliategroup" || path == u"subaffiliates"
        || path == u"affiliate/deposit/transferTargetAffiliates" || path == u"permissions" || path == u"log/audit"
        || path == u"affiliate/deposit/transferBalance" || path == u"prepaycard/all"
        || path == u"prepaycard/changecardffiliate";
    if (!business)
        return std::nullopt;
    // Has to come before first() is used, which needs a list that is not empty.
    seedBusiness(world, account);
    // The account's own row follows its balance.
    account.affiliates.first().balance = account.balance;
    if (path == u"reports/affiliategroup" && !post) {
        json::array rows;
        for (const ElSampleAffiliate& a : account.affiliates)
            if (a.inGroup)
                rows.push_back(groupRow(a, a.index == 22));
        json::object value;
        value["itemsList"] = std::move(rows);
        return earthlinkPanelOk(std::move(value));
    }
    if (path == u"subaffiliates" && !post) {
        json::array rows;
        // The altered name of 21 differs from the one in the group list by case and blanks, so the
        // two lists match by index but not by plain comparison of names.
        for (const ElSampleAffiliate& a : account.affiliates)
            if (a.isSub)
                rows.push_back(nameRow(a, a.index == 21 ? u"  karrada NET "_s : a.name));
        return earthlinkPanelOk(std::move(rows));
    }
    if (path == u"affiliate/deposit/transferTargetAffiliates" && !post) {
        json::array rows;
        // Does not look at mayTransfer: an account without the permission still gets the targets,
        // and transfer refuses it later with 403.
        for (const ElSampleAffiliate& a : account.affiliates)
            if (a.transferTarget)
                rows.push_back(nameRow(a, a.name));
        return earthlinkPanelOk(std::move(rows));
    }
    if (path == u"permissions" && !post) {
        json::object transfer;
        transfer["canTransferBalance"] = account.mayTransfer;
        json::object value;
        value["transferBalancePermission"] = std::move(transfer);
        json::object users;
        users["canCreateUser"] = true;
        value["userPermission"] = std::move(users);
        return earthlinkPanelOk(std::move(value));
    }
    if (path == u"log/audit" && !post) {
        QList<json::object> rows;
        // Walks from the end so the newest event comes first. The signed index lets the loop stop
        // below 0, and an empty log starts at -1 and gives no rows.
        for (qsizetype i = account.audit.size() - 1; i >= 0; --i) {
            const ElSampleAuditEvent& e = account.audit[i];
            json::object o;
            o["eventCategory"] = jsonText(e.category);
            o["eventSubCategory"] = jsonText(e.subCategory);
            o["eventDesc"] = jsonText(e.description);
            o["eventDate"] = jsonText(e.at.toString(u"yyyy-MM-dd hh:mm:ss"_s));
            o["userID"] = jsonText(e.userId);
            // An empty address or reference leaves its key out of the row instead of sending an
            // empty text.
            if (!e.ip.isEmpty())
                o["userIP"] = jsonText(e.ip);
            if (!e.reference.isEmpty())
                o["refrenceRecord"] = jsonText(e.reference);
            rows.append(std::move(o));
        }
        return earthlinkPage(rows, request);
    }
    if (path == u"affiliate/deposit/transferBalance" && post)
        return transfer(world, account, request);
    if (path == u"prepaycard/all" && post) {
        if (!request.hasFormBody())
            return earthlinkPanelRefused(415, u"The body is not in the form this call takes."_s);
        QList<json::object> rows;
        for (const ElSamplePrepaidCard& c : account.prepaidCards) {
            json::object o;
            o["serialNumber"] = jsonText(c.serial);
            o["status"] = jsonText(c.status);
            o["accountName"] = jsonText(c.plan);
            o["cardType"] = jsonText(c.cardType);
            // Sent as text with grouped digits, 25000 as "25,000", which a reader can't parse as a
            // plain number.
            o["onlineCost"] = jsonText(QLocale(QLocale::English).toString(c.onlineCost));
            // An empty user id marks a card not yet used; such a row has neither the user nor the
            // date.
            if (!c.userId.isEmpty()) {
                o["userId"] = jsonText(c.userId);
                // Day first and on a 12-hour clock, unlike the log's dates: 15:05 reads "03:05 PM"
                // here and "15:05:00" there.
                o["dateOfUse"] = jsonText(c.usedAt.toString(u"dd/MM/yyyy hh:mm AP"_s));
            }
            o["affiliateIndex"] = c.affiliateIndex;
            rows.append(std::move(o));
        }
        return earthlinkPage(rows, request);
    }
    if (path == u"prepaycard/changecardffiliate" && post)
        return changeCardAffiliate(world, account, request);
    // Reached when the path is known but the method does not fit, such as a GET of the transfer
    // call.
    return std::nullopt;
}

} // namespace orvex::sample
