// The sample EarthLink API's ledgers of a reseller: the balance statement (deposits, withdrawals
// and transfers, given only against the deposit password), the error log, the support phones, the
// card orders (deposit password too) and the prepaid cards his expiring subscribers need. The
// run's sales and transfers show in the statement beside the drawn ones.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/wire.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

QString ledgerStamp(const QDateTime& at)
{
    return at.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

struct LedgerMovement
{
    QDateTime at;
    QString operation;
    QString user;
    qint64 amount = 0; // money in above 0
    QString note;
};

qint64 ledgerPlanPrice(const QString& plan)
{
    for (const auto& [name, price] : earthlinkSamplePlanPrices())
        if (name == plan)
            return price;
    return 35000;
}

// Newest first: the run's own movements, then two months of drawn ones (a top-up every ten days,
// a transfer to an affiliate now and then, refills between).
QList<LedgerMovement> movementsOf(const ElSampleAccount& account, const QDateTime& seededAt)
{
    QList<LedgerMovement> out;
    for (const ElSampleMovement& m : account.movements)
        out.append({m.at, m.operation, m.user, m.amount, m.note});
    for (const ElSampleInvoice& sale : account.invoices)
        out.append({sale.at, u"Refill"_s, sale.userId, -sale.price, sale.plan});
    // Balance sent to an affiliate from the affiliates page.
    for (const ElSampleTransfer& t : account.transfers)
        out.append({t.at, u"Transfer"_s, QString(), -t.amount, u"To affiliate "_s + t.targetName});
    const int drawn = std::min<int>(120, int(account.subscribers.size()));
    for (int i = 0; i < drawn; ++i) {
        const QDateTime at = seededAt.addSecs(-qint64(i) * 11 * 3600 - 600);
        if (i % 10 == 4) {
            out.append({at, u"Deposit"_s, QString(), 500000, u"Cash deposit at the branch"_s});
        } else if (i % 13 == 6) {
            out.append({at, u"Transfer"_s, QString(), -100000, u"To affiliate Karrada Net"_s});
        } else {
            const ElSampleSubscriber& s = account.subscribers[(i * 7) % account.subscribers.size()];
            out.append({at, u"Refill"_s, s.userId, -ledgerPlanPrice(s.plan), s.plan});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.at > b.at; });
    return out;
}

Reply accountStatement(const ElSampleAccount& account, const QDateTime& seededAt, const SampleRequest& request)
{
    if (request.text(u"DepositPassword") != account.depositPassword)
        return earthlinkPanelRefused(400, u"The deposit password is incorrect."_s);
    QList<json::object> rows;
    // The balance after each movement, counted back from the balance now.
    qint64 after = qint64(account.balance);
    int n = 0;
    for (const LedgerMovement& m : movementsOf(account, seededAt)) {
        json::object row;
        // Every other row in the other case, as EarthLink sends either.
        const bool pascal = n++ % 2 == 1;
        row[pascal ? "Date" : "date"] = jsonText(ledgerStamp(m.at));
        row[pascal ? "Operation" : "operation"] = jsonText(m.operation);
        if (!m.user.isEmpty())
            row[pascal ? "UserID" : "userID"] = jsonText(m.user);
        if (m.amount >= 0)
            row[pascal ? "Deposit" : "deposit"]
                = pascal ? json::value(jsonText(QString::number(m.amount))) : json::value(m.amount);
        else
            row[pascal ? "Withdrawal" : "withdrawal"] = -m.amount;
        row[pascal ? "Balance" : "balance"] = after;
        if (!m.note.isEmpty())
            row[pascal ? "Note" : "note"] = jsonText(m.note);
        rows.append(std::move(row));
        after -= m.amount;
    }
    return earthlinkPage(rows, request);
}

QList<json::object> userErrors(const ElSampleAccount& account, const QDateTime& seededAt)
{
    static const struct
    {
        const char* code;
        const char* message;
    } kinds[] = {{"691", "Authentication failed: wrong router password"},
        {"718", "The user's subscription has expired"}, {"649", "The device is locked to another MAC address"}};
    QList<json::object> rows;
    const int drawn = std::min<int>(75, int(account.subscribers.size()));
    for (int i = 0; i < drawn; ++i) {
        const ElSampleSubscriber& s = account.subscribers[(i * 3) % account.subscribers.size()];
        const auto& k = kinds[i % std::size(kinds)];
        json::object row;
        row["userName"] = jsonText(s.userId);
        row["userMAC"] = jsonText(
            u"AA:BB:CC:00:%1:%2"_s.arg(i / 256 % 256, 2, 16, QChar(u'0')).arg(i % 256, 2, 16, QChar(u'0')).toUpper());
        row["errorCode"] = k.code;
        row["errorMessage"] = k.message;
        row["errorTime"] = jsonText(ledgerStamp(seededAt.addSecs(-qint64(i) * 2 * 3600)));
        rows.append(std::move(row));
    }
    return rows;
}

json::array supportPhones()
{
    static const struct
    {
        const char* name;
        const char* phone;
    } phones[] = {{"Technical support", "07801000100"}, {"Sales", "07801000200"}, {"Resellers desk", "07801000300"},
        {"Billing", "07801000400"}};
    json::array rows;
    for (const auto& p : phones)
        rows.push_back(json::object{{"name", p.name}, {"phone", p.phone}});
    return rows;
}

json::array cardOrders(const QDateTime& seededAt)
{
    json::array rows;
    static const char* statuses[] = {"Delivered", "Pending", "Delivered", "Cancelled", "Approved"};
    static const char* plans[] = {"Fiber 35", "Fiber 50", "Fiber 75", "Fiber 35", "Fiber 100"};
    for (int i = 0; i < 5; ++i) {
        json::object row;
        row["batchNo"] = jsonText(u"B-2026-"_s + QString::number(4100 + i * 7));
        row["accountName"] = plans[i];
        row["quantity"] = 20 + i * 10;
        row["totalPrice"] = qint64(20 + i * 10) * 28000;
        row["status"] = statuses[i];
        row["createdAt"] = jsonText(ledgerStamp(seededAt.addDays(-i * 6)));
        rows.push_back(std::move(row));
    }
    return rows;
}

json::array prepaidNeeded(const ElSampleAccount& account, const QDateTime& now)
{
    // Per plan: subscribers ending within a week, the cards held for it and its card price.
    QList<QString> order;
    QHash<QString, int> expiring;
    for (const ElSampleSubscriber& s : account.subscribers) {
        if (!order.contains(s.plan))
            order.append(s.plan);
        if (s.expiresAt > now && s.expiresAt <= now.addDays(7))
            expiring[s.plan] += 1;
    }
    json::array rows;
    int n = 0;
    for (const QString& plan : order) {
        const int count = expiring.value(plan);
        const int available = (n * 3) % 7;
        json::object row;
        row["accountIndex"] = ++n;
        row["accountName"] = jsonText(plan);
        row["count"] = count;
        row["available"] = available;
        row["needed"] = std::max(0, count - available);
        // Prices come as text with commas, as EarthLink sends some.
        row["accountCost"] = jsonText(QLocale(QLocale::English).toString(qint64(ledgerPlanPrice(plan) * 0.8)));
        row["lastOrderDate"] = jsonText(now.addDays(-n * 4).date().toString(u"yyyy-MM-dd"_s));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::optional<Reply> answerEarthlinkLedger(
    World& world, const ElSampleAccount& account, const QString& path, const SampleRequest& request)
{
    const bool post = request.method() == "POST";
    // Nothing drawn lies in the future, so what the run itself adds (a transfer, a sale) comes first.
    const QDateTime drawnUntil = world.historyEnd();
    if (path == u"affiliate/deposit/accountStatement" && !post)
        return accountStatement(account, drawnUntil, request);
    if (path == u"userlog/all" && post)
        return earthlinkPage(userErrors(account, drawnUntil), request);
    if (path == u"support/phones" && !post)
        return earthlinkPanelOk(supportPhones());
    if (path == u"prepaycard/order/list" && !post) {
        if (request.text(u"DepositPassword") != account.depositPassword)
            return earthlinkPanelRefused(400, u"The deposit password is incorrect."_s);
        return earthlinkPanelOk(cardOrders(drawnUntil));
    }
    if (path == u"home/PrepaidNeeded" && !post)
        return earthlinkPanelOk(json::object{{"items", prepaidNeeded(account, world.now())}});
    return std::nullopt;
}

} // namespace orvex::sample
