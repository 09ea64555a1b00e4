// Writes a preferences file as a reseller's run leaves it: a router, its debts and its subscriber
// lists. bench_make_store <file> <subscribers> <debtors>

#include "app/base/json.h"
#include "app/debts/debts_cache.h"
#include "app/session/local_store.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"

#include <QCoreApplication>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Fills a preferences file with generated data that depends only on the two counts given. The main
// function stores the router's id, name and language first, then builds a debts snapshot and a set
// of subscriber views in memory. Each of the two passes through the helper, which wraps it in a
// JSON object under the router's id and returns the text to store. A final flush decides the exit
// code.
QString cacheOf(const QString& routerId, JsonValue entry)
{
    JsonObject map;
    QByteArray k;
    map[jsonKey(routerId, k)] = std::move(entry);
    return writeJsonText(map);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        qWarning("usage: bench_make_store <file> <subscribers> <debtors>");
        return 2;
    }
    // Text that is not a number becomes 0 here, and a count of 0 or less leaves its cache key
    // unset.
    const int subscribers = args[2].toInt();
    const int debtors = args[3].toInt();
    const QString routerId = u"7"_s;
    auto prefs = PrefsStore::open(args[1]);
    if (!prefs)
        return 1;
    prefs->set(QString(storekeys::routerId), routerId);
    prefs->set(QString(storekeys::routerName), u"Tower"_s);
    prefs->set(QString(storekeys::language), u"en"_s);

    DebtsSnapshot debts;
    debts.router = {routerId, u"Tower"_s};
    for (int i = 0; i < debtors; ++i) {
        Debtor d;
        // Debtor i gets the same username, display name and phone as subscriber i below, so the
        // two caches agree.
        d.username = u"user%1"_s.arg(i);
        d.displayName = u"مشترك رقم %1"_s.arg(i);
        d.phoneNumber = u"0770%1"_s.arg(1000000 + i);
        d.profileName = u"Plus"_s;
        // These totals are not summed from the items: two months at 25.0 and 25000 make 50.0 and
        // 50000, so change them together.
        d.totalDebtK = 50.0;
        d.totalDebtFull = 50000;
        d.monthlyDebtCount = 2;
        for (int m = 0; m < 2; ++m) {
            DebtItem item;
            item.type = u"monthly"_s;
            item.monthKey = u"2026-%1"_s.arg(10 + m);
            item.amountK = 25.0;
            item.amountFull = 25000;
            item.activationDate = u"2026-%1-05 10:00:00"_s.arg(10 + m);
            item.plan = u"Plus"_s;
            d.unpaidItems.append(item);
        }
        debts.debts.append(d);
    }
    // The ll suffix keeps the product out of int, which 50000 debtors would overflow at
    // 2,500,000,000.
    debts.summary = {debtors, 50.0 * debtors, 50000ll * debtors};
    if (debtors > 0)
        prefs->set(QString(storekeys::debtsCache), cacheOf(routerId, debts.toJson()));

    // The whole list, and the online and offline halves of it.
    JsonObject views;
    // The second value divides the count, rounding down: 1001 subscribers give lists of 1001, 500
    // and 500.
    for (const auto& [name, part] : {std::pair{u"users"_s, 1}, {u"online"_s, 2}, {u"offline"_s, 2}}) {
        SubscriberView v;
        v.view = name;
        for (int i = 0; i < subscribers / part; ++i) {
            Subscriber s;
            s.id = u"*%1"_s.arg(i, 0, 16);
            s.username = u"user%1"_s.arg(i);
            s.subscriberName = u"مشترك رقم %1"_s.arg(i);
            s.phone = u"0770%1"_s.arg(1000000 + i);
            s.profile = u"Plus"_s;
            s.comment = u"tower 3 sector %1"_s.arg(i % 12);
            // The remainder keeps the day within 01 to 28: i = 30 gives 03.
            s.expirationDate = u"2026-12-%1 12:00:00"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            s.service = u"pppoe"_s;
            s.status = u"active"_s;
            s.isOnline = name == u"online"_s;
            v.users.append(s);
        }
        v.total = int(v.users.size());
        QByteArray k;
        views[jsonKey(name, k)] = v.toJson();
    }
    if (subscribers > 0)
        prefs->set(QString(storekeys::pppCache), cacheOf(routerId, views));
    return prefs->flush() ? 0 : 1;
}
