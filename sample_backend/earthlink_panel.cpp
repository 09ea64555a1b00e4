// The sample EarthLink reseller API: the token call, the deposit balance, the plans, the paged
// subscribers and active sessions, with the panel's loose keys (camel and Pascal case by turns,
// numbers as text on every other row) so that the program's alias readers meet them all. Two
// accounts sign in: "elreseller" and "elbound" (linked to another Orvex account), both "el123".

#include "sample_backend/earthlink_panel.h"

#include "sample_backend/earthlink_support.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace orvex::sample {

// Acts as the reseller API itself: it keeps accounts and tokens in the world and turns each
// request into a reply. A request comes straight to answerEarthlinkPanel, or is first unwrapped by
// performWrappedEarthlinkRequest and then passed to it. The token call is answered first, as it
// needs no token; for the rest the bearer token leads to a username and that to the account. The
// simple reads are answered here, and other paths go through the handlers in turn until one
// replies. Accounts are seeded before any lookup, so no caller has to prepare them.
QString issueEarthlinkToken(World& world, const QString& username);

namespace {

// Cut off before the paths are compared and put back in front of a wrapped call's path, so the
// handlers see only what follows it.
const QString kPrefix = u"earthlink/api/reseller/"_s;

// The price is kept as text with commas because the plan list sends it that way; the functions
// that need a number take the commas out.
struct ElPlan
{
    int index;
    const char* name;
    const char* price;
    bool canTest;
};
// The subscribers are drawn on the first four; the rest give the plan lists their tiers and families.
constexpr ElPlan kElPlans[] = {{1, "Fiber 25", "25,000", true}, {2, "Fiber 50", "35,000", true},
    {3, "Fiber 100", "50,000", false}, {4, "Wireless 10", "15,000", true}, {5, "Economy", "20,000", true},
    {6, "Plus", "30,000", true}, {7, "Standard", "40,000", false}, {8, "Turbo", "55,000", false},
    {9, "Business Pro", "95,000", false}, {10, "Manasa 15", "15,000", false}, {11, "Ta3leem 25", "22,000", false},
    {12, "Plus 3 months", "85,000", false}};
// New plans belong at the end of the table: one placed among the first four would change the plans
// the seeded subscribers hold.
constexpr int kDrawnPlans = 4;

constexpr const char* kGiven[]
    = {"Ali", "Hussein", "Zainab", "Mustafa", "Fatima", "Omar", "Noor", "Karrar", "Maryam", "Haider", "Sara", "Abbas"};
constexpr const char* kFamily[] = {"Al-Saadi", "Kadhim", "Jassim", "Al-Obaidi", "Hamid", "Salman", "Al-Jubouri"};

// Fills the accounts once per world. The flag keeps a later call from adding them again beside the
// ones the run has changed.
void seed(World& world)
{
    EarthlinkPanelWorld& panel = world.earthlinkPanel;
    if (panel.seeded)
        return;
    panel.seeded = true;
    const QDateTime noon = world.seededAt();
    // Everything is worked out from the place in the list, with no random numbers, so the same
    // count, first index and seed date give the same subscribers.
    const auto subscribersOf = [&](int count, int firstIndex) {
        QList<ElSampleSubscriber> out;
        for (int i = 0; i < count; ++i) {
            ElSampleSubscriber s;
            s.userIndex = firstIndex + i;
            s.userId = u"el%1"_s.arg(firstIndex + i);
            // The first name changes with each subscriber and the family name with every third, so
            // neighbours rarely share a full name.
            s.displayName = QString::fromLatin1(kGiven[i % std::size(kGiven)]) + u' '
                + QString::fromLatin1(kFamily[(i / 3) % std::size(kFamily)]);
            // The sum stays between 1000000 and 9999999, always seven digits: i = 1 gives
            // 07701007919.
            s.mobile = u"0770%1"_s.arg(1000000 + (i * 7919) % 9000000, 7, 10, QChar(u'0'));
            s.plan = QString::fromLatin1(kElPlans[i % kDrawnPlans].name);
            // Spread from three weeks ago to a month ahead; a few expire today.
            s.expiresAt = noon.addDays((i * 37) % 52 - 21).addSecs((i % 9) * 3600);
            s.online = i % 3 != 0;
            // Requires the session to be online, so a subscriber is never both offline and without
            // internet. The first one marked is i = 17.
            s.noInternet = s.online && i % 17 == 0;
            s.active = i % 23 != 0;
            // Counts in base 255, so each part stays within an address: i = 300 gives 10.40.1.46.
            s.ip = u"10.%1.%2.%3"_s.arg(40 + i / 65025).arg((i / 255) % 255).arg(i % 255 + 1);
            // A month before it ends, never later than the sample's history.
            s.lastRefill = std::min(s.expiresAt.addDays(-30), world.historyEnd());
            s.onlineSince = noon.addSecs(-((i * 613) % 86400));
            out.append(s);
        }
        return out;
    };
    panel.accounts.append(
        {u"elreseller"_s, u"el123"_s, {}, 12'500'000, subscribersOf(panel.resellerSubscribers, 1001), u"4321"_s, {}});
    panel.accounts.append(
        {u"elbound"_s, u"el123"_s, u"another.manager"_s, 400'000, subscribersOf(12, 5001), u"4321"_s, {}});
}

// Ignores case and returns a pointer into the world's list, so that what a sale changes on the
// account lasts. Null when nobody has the name.
ElSampleAccount* accountByName(World& world, const QString& name)
{
    for (ElSampleAccount& a : world.earthlinkPanel.accounts)
        if (a.username.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

// Leaves the body as given, which the token and authorization replies need because they go out
// without the envelope that ok and refused build.
Reply panelReply(int status, json::object body)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// A good reply carries the same five keys as a refusal, with the error as null, so the reader
// finds every key either way.
Reply ok(json::value value)
{
    json::object o;
    o["value"] = std::move(value);
    o["isSuccessful"] = true;
    o["responseMessage"] = nullptr;
    o["error"] = nullptr;
    o["statusCode"] = 200;
    return panelReply(200, std::move(o));
}

// The status goes both on the reply and in the body, and the two must agree.
Reply refused(int status, const QString& message)
{
    json::object o;
    o["value"] = nullptr;
    o["isSuccessful"] = false;
    o["responseMessage"] = nullptr;
    o["error"] = jsonText(message);
    o["statusCode"] = status;
    return panelReply(status, std::move(o));
}

QString elDate(const QDateTime& at)
{
    return at.toString(u"d/M/yyyy h:mm:ss AP"_s);
}

} // namespace

// Camel-case keys and numbers on even rows, Pascal-case keys and numbers as text on odd ones.
json::object earthlinkSubscriberRow(const ElSampleSubscriber& s, bool pascal, const QDateTime& now)
{
    json::object row;
    // Raises the first letter only: "mobileNumber" becomes "MobileNumber".
    const auto key = [pascal](const char* camel) {
        std::string k(camel);
        if (pascal)
            k[0] = char(std::toupper(static_cast<unsigned char>(k[0])));
        return k;
    };
    if (pascal)
        row[key("userIndex")] = jsonText(QString::number(s.userIndex));
    else
        row[key("userIndex")] = s.userIndex;
    row[pascal ? "UserID" : "userID"] = jsonText(s.userId);
    row[key("displayName")] = jsonText(s.displayName);
    row[key("mobileNumber")] = jsonText(s.mobile);
    // EarthLink names the last three days "Expiring".
    row[key("accountStatus")] = !s.expiresAt.isValid() || s.expiresAt <= now ? "Expired"
        : s.expiresAt <= now.addDays(3)                                      ? "Expiring"
                                                                             : "Active";
    // The two forms differ in the date as well: ISO on the Pascal rows, day/month/year with AM or
    // PM on the others.
    row[key("expirationDate")] = jsonText(pascal ? s.expiresAt.toString(Qt::ISODate) : elDate(s.expiresAt));
    row[key("accountName")] = jsonText(s.plan);
    if (s.lastRefill.isValid())
        row[key("lastRefill")] = jsonText(pascal ? s.lastRefill.toString(Qt::ISODate) : elDate(s.lastRefill));
    // The missing internet is tested first, because such a subscriber is also marked online and
    // would otherwise show as plain "Online".
    row[key("onlineStatus")] = s.noInternet ? "Online_NoInternet" : s.online ? "Online" : "Offline";
    if (pascal)
        row[key("userActive")] = s.active ? "Active" : "Inactive";
    else
        row[key("userActive")] = s.active;
    return row;
}

namespace {

// The fallback serves both a missing field and one that is not a number.
int intField(const SampleRequest& request, QStringView name, int fallback)
{
    bool ok = false;
    const int v = request.text(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Cuts one page out of rows already built. A start below 0 becomes 0, and the row count is held
// between 1 and 500, with 100 when none is given. A start past the end gives an empty list, still
// with the full total.
Reply page(const QList<json::object>& rows, const SampleRequest& request)
{
    const int start = std::max(0, intField(request, u"StartIndex", 0));
    const int count = std::clamp(intField(request, u"RowCount", 100), 1, 500);
    json::array items;
    for (int i = start; i < std::min<int>(int(rows.size()), start + count); ++i)
        items.push_back(rows[i]);
    json::object value;
    value["itemsList"] = std::move(items);
    value["totalCount"] = rows.size();
    return ok(std::move(value));
}

Reply tokenCall(World& world, const SampleRequest& request)
{
    ElSampleAccount* account = accountByName(world, request.text(u"username").trimmed());
    // An unknown name, a wrong password and another grant type get the same answer. The null test
    // must stay first, as the next one reads the account.
    if (!account || account->password != request.text(u"password") || request.text(u"grant_type") != u"password") {
        json::object o;
        o["error"] = "invalid_grant";
        o["error_description"] = "The user name or password is incorrect.";
        return panelReply(400, std::move(o));
    }
    // Uses the name as the account spells it, not as it was typed.
    const QString token = issueEarthlinkToken(world, account->username);
    json::object o;
    o["access_token"] = jsonText(token);
    o["token_type"] = "bearer";
    o["expires_in"] = 86399;
    return panelReply(200, std::move(o));
}

} // namespace

// For callers outside the panel's own requests, so it seeds first; otherwise a lookup before the
// first request would find no accounts.
ElSampleAccount* earthlinkSampleAccount(World& world, const QString& username)
{
    seed(world);
    return accountByName(world, username);
}

// False for a token that was never issued as well as for one issued to another account.
bool earthlinkTokenIsFor(World& world, const QString& token, const QString& username)
{
    seed(world);
    const auto it = world.earthlinkPanel.tokens.constFind(token);
    return it != world.earthlinkPanel.tokens.cend() && it->compare(username, Qt::CaseInsensitive) == 0;
}

QString issueEarthlinkToken(World& world, const QString& username)
{
    EarthlinkPanelWorld& panel = world.earthlinkPanel;
    // The counter goes into the hash, so two sign-ins of one account get different tokens, and the
    // older one stays valid in the map. The result is "el-" and the first 24 of SHA-1's 40 hex
    // digits.
    const QString token = u"el-"_s
        + QString::fromLatin1(
            QCryptographicHash::hash((username + QString::number(++panel.issued)).toUtf8(), QCryptographicHash::Sha1)
                .toHex()
                .left(24));
    panel.tokens.insert(token, username);
    return token;
}

QList<ElSamplePlan> earthlinkSamplePlans()
{
    QList<ElSamplePlan> out;
    for (const ElPlan& p : kElPlans)
        out.append(
            {p.index, QString::fromLatin1(p.name), QString::fromLatin1(p.price).remove(u',').toLongLong(), p.canTest});
    return out;
}

// Names and prices in the table's order, for callers that need neither index nor test flag.
QList<std::pair<QString, qint64>> earthlinkSamplePlanPrices()
{
    QList<std::pair<QString, qint64>> out;
    for (const ElPlan& p : kElPlans)
        out.append({QString::fromLatin1(p.name), QString::fromLatin1(p.price).remove(u',').toLongLong()});
    return out;
}

Reply earthlinkOk(json::value value)
{
    return ok(std::move(value));
}

Reply earthlinkPage(const QList<json::object>& rows, const SampleRequest& request)
{
    return page(rows, request);
}

std::optional<Reply> answerEarthlinkPanel(World& world, const SampleRequest& request)
{
    // No reply means the request is not for this API at all. Once past this line every path ends
    // in a reply, if only a 404.
    if (!request.path().startsWith(kPrefix))
        return std::nullopt;
    seed(world);
    const QString path = request.path().mid(kPrefix.size());
    const bool post = request.method() == "POST";
    // Has to come before the token check, since nobody could sign in otherwise.
    if (path == u"token" && post)
        return tokenCall(world, request);
    QByteArray authorization = request.header("Authorization");
    // Skips the seven characters of "Bearer ". Without that start the token is empty, which
    // matches no issued one because they all begin with "el-".
    const QString token = authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
    ElSampleAccount* account = world.earthlinkPanel.tokens.contains(token)
        ? accountByName(world, world.earthlinkPanel.tokens.value(token))
        : nullptr;
    if (!account) {
        json::object o;
        o["message"] = "Authorization has been denied for this request.";
        return panelReply(401, std::move(o));
    }
    if (path == u"affiliate/deposit/balance" && !post)
        return ok(jsonText(QLocale(QLocale::English).toString(qint64(account->balance))));
    if (path == u"accounts/all" && !post) {
        json::array plans;
        for (const ElPlan& p : kElPlans) {
            json::object o;
            o["accountIndex"] = p.index;
            o["accountName"] = p.name;
            o["price"] = p.price;
            o["canAddWithTest"] = p.canTest;
            plans.push_back(std::move(o));
        }
        return ok(std::move(plans));
    }
    if (path == u"user/all" && post) {
        // Only the page asked for is written: a reseller of twenty thousand stays quick.
        const int start = std::max(0, intField(request, u"StartIndex", 0));
        // The same limits as in page, which would need the rows of all subscribers built first.
        const int count = std::clamp(intField(request, u"RowCount", 100), 1, 500);
        json::array items;
        // The form follows the place in the whole list, not on the page, so a subscriber looks the
        // same whichever page he comes on.
        for (int i = start; i < std::min<int>(int(account->subscribers.size()), start + count); ++i)
            items.push_back(earthlinkSubscriberRow(account->subscribers[i], i % 2 == 1, world.now()));
        json::object value;
        value["itemsList"] = std::move(items);
        value["totalCount"] = account->subscribers.size();
        return ok(std::move(value));
    }
    if (path == u"usersession/active" && post) {
        QList<json::object> rows;
        for (const ElSampleSubscriber& s : account->subscribers) {
            // Sessions are filtered before paging, so the total counts those online and not all
            // subscribers.
            if (!s.online)
                continue;
            json::object user;
            user["userIndex"] = s.userIndex;
            user["userId"] = jsonText(s.userId);
            json::object row;
            row["userObject"] = std::move(user);
            row["userIP"] = jsonText(s.ip);
            // Spreads the index over the last three parts: 1001 is 3 × 256 + 233, so the address
            // ends in 00:03:E9.
            row["callerMAC"] = jsonText(u"AA:BB:CC:%1:%2:%3"_s.arg(s.userIndex / 65536 % 256, 2, 16, QChar(u'0'))
                                            .arg(s.userIndex / 256 % 256, 2, 16, QChar(u'0'))
                                            .arg(s.userIndex % 256, 2, 16, QChar(u'0'))
                                            .toUpper());
            row["hasNoInternet"] = s.noInternet;
            rows.append(std::move(row));
        }
        return page(rows, request);
    }
    // From here on each handler returns nothing for a path it does not know, and the first reply
    // wins. Their order therefore decides who answers a path that two of them accept.
    if (std::optional<Reply> read = answerEarthlinkAccountReads(world, *account, path, request))
        return read;
    if (std::optional<Reply> ledger = answerEarthlinkLedger(world, *account, path, request))
        return ledger;
    // The subscriber's own record first; the sales and the changes to him after.
    if (std::optional<Reply> own = answerEarthlinkSubscriberCalls(world, *account, request, path))
        return *own;
    if (std::optional<Reply> sale = answerEarthlinkSales(world, *account, request, path))
        return *sale;
    if (std::optional<Reply> created = answerEarthlinkCustomerCalls(world, *account, path, request))
        return *created;
    if (std::optional<Reply> support = answerEarthlinkSupportCalls(world, *account, request, path))
        return *support;
    if (std::optional<Reply> business = answerEarthlinkBusiness(world, *account, path, request))
        return *business;
    if (std::optional<Reply> tickets = answerEarthlinkTickets(world, *account, path, request))
        return *tickets;
    return refused(404, u"No such EarthLink call in the sample panel: "_s + path);
}

Reply earthlinkPanelOk(json::value value)
{
    return ok(std::move(value));
}

Reply earthlinkPanelRefused(int status, const QString& message)
{
    return refused(status, message);
}

// Rebuilds the call described in the JSON object as a request of its own and answers it like one
// that came directly, so both ways share the same checks and state.
Reply performWrappedEarthlinkRequest(World& world, const json::object& wrapped, const QByteArray& elToken)
{
    const auto text = [&wrapped](const char* key) {
        // A missing key or a value that is not text becomes an empty string.
        const json::value* v = wrapped.if_contains(key);
        return v && v->is_string() ? toQString(v->get_string()) : QString();
    };
    QUrlQuery query;
    if (const json::value* q = wrapped.if_contains("q"); q && q->is_object())
        for (const auto& m : q->get_object())
            query.addQueryItem(toQString(m.key()), scalarText(m.value()));
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (const json::value* b = wrapped.if_contains("b"); b && b->is_object()) {
        // Only "form" makes a form body; any other value, or none, sends the object as JSON. The
        // header must fit the body, because the handlers refuse a call whose body is of the wrong
        // kind.
        if (text("ct") == u"form") {
            QUrlQuery form;
            for (const auto& m : b->get_object())
                form.addQueryItem(toQString(m.key()), scalarText(m.value()));
            body = form.toString(QUrl::FullyEncoded).toUtf8();
            headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/x-www-form-urlencoded"));
        } else {
            body = writeJson(*b);
            headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        }
    }
    // The token comes beside the wrapped call, not in it. Without one no header is set, and only
    // the token call gets past the account check.
    if (!elToken.isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer " + elToken));
    QString malformed;
    const std::optional<SampleRequest> inner
        = SampleRequest::parse(text("m").toUtf8(), kPrefix + text("p"), query, headers, body, &malformed);
    // A request that cannot be built is refused in the API's own envelope, with the parser's
    // message as the error.
    if (!inner)
        return refused(400, malformed);
    return answerEarthlinkPanel(world, *inner).value_or(refused(404, u"Unknown EarthLink call."_s));
}

} // namespace orvex::sample
