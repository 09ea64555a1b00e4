/*
 * Makes the text keys that name a running debt operation and the list edits that take paid items
 * or a debtor away. A caller gets a matcher for the payment, passes it to removeDebtItems and
 * receives a new DebtsList; the list it passed in stays as it was. A real change brings a freshly
 * computed summary, while a call that matches nothing returns the list with the summary it came
 * with.
 */
#include "app/debts/debt_operations.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace debtkeys {
QString month(const QString& username, const QString& monthKey, const QString& rowUsername, const QString& itemId)
{
    // The row user name wins over the item id. The month stays in the key because activations of
    // one debtor can share the row user name. debtCardBusyFlags looks for the "month:" and
    // "special:" prefixes, so their spelling is fixed there too.
    return u"month:"_s + username + u':' + monthKey + u':' + (!rowUsername.isEmpty() ? rowUsername : itemId);
}
QString special(const QString& username, const QString& debtId)
{
    return u"special:"_s + username + u':' + debtId;
}
QString payAll(const QString& username)
{
    return u"payAll:"_s + username;
}
QString partial(const QString& username)
{
    return u"partial:"_s + username;
}
QString addSpecial(const QString& username)
{
    return u"addSpecial:"_s + username;
}
QString deleteSpecial(const QString& username, const QString& debtId)
{
    return u"deleteSpecial:"_s + username + u':' + debtId;
}
QString undoMonth(const QString& username, const QString& monthKey, const QString& rowUsername)
{
    // Unlike the month key above, a row user name replaces the month here, so undoing two months
    // of the same row shares one key.
    return u"undoMonth:"_s + username + u':' + (!rowUsername.isEmpty() ? rowUsername : monthKey);
}
QString undoSpecial(const QString& username, const QString& debtId)
{
    return u"undoSpecial:"_s + username + u':' + debtId;
}
QString editSpecial(const QString& username, const QString& debtId)
{
    return u"editSpecial:"_s + username + u':' + debtId;
}
QString toggle(const QString& username)
{
    return u"toggle:"_s + username;
}
} // namespace debtkeys

DebtsSummary summaryOf(const QList<Debtor>& debts)
{
    DebtsSummary summary;
    summary.debtorsCount = debts.size();
    for (const Debtor& d : debts) {
        // The two units are summed side by side rather than derived from each other, so rounding
        // in the thousands can't creep into the full total.
        summary.totalDebtsK += d.totalDebtK;
        summary.totalDebtsFull += d.totalDebtFull;
    }
    return summary;
}

DebtsList removeDebtItems(
    const DebtsList& list, const QString& username, const std::function<bool(const DebtItem&)>& removes)
{
    const auto first
        = std::find_if(list.debts.cbegin(), list.debts.cend(), [&](const Debtor& d) { return d.username == username; });
    if (first == list.debts.cend())
        return list;
    // Thousands of debtors are copied once into room made for them: the growing list moved every
    // debtor again at each step.
    DebtsList out;
    out.debts.reserve(list.debts.size());
    for (auto it = list.debts.cbegin(); it != first; ++it)
        out.debts.append(*it);
    bool changed = false;
    // The walk goes on past the first match, so a user name that stands in the list more than once
    // has each of its entries treated.
    for (auto it = first; it != list.debts.cend(); ++it) {
        const Debtor& d = *it;
        if (d.username != username) {
            out.debts.append(d);
            continue;
        }
        QList<DebtItem> kept;
        double removedK = 0;
        qint64 removedFull = 0;
        for (const DebtItem& item : d.unpaidItems) {
            if (removes(item)) {
                removedK += item.amountK;
                removedFull += item.amountFull;
            } else {
                kept.append(item);
            }
        }
        // An entry that loses no item is kept whole, with its totals and flags untouched.
        if (kept.size() == d.unpaidItems.size()) {
            out.debts.append(d);
            continue;
        }
        changed = true;
        if (kept.isEmpty())
            continue;
        Debtor next = d;
        next.unpaidItems = kept;
        // The items can add up to more than the total still owed, for instance after a partial
        // payment: with 7 owed and an item of 10 removed, the result is 0 and not -3.
        next.totalDebtK = std::max(0.0, d.totalDebtK - removedK);
        next.totalDebtFull = std::max<qint64>(0, d.totalDebtFull - removedFull);
        // Counted afresh from the kept items, so the counts can't drift from the list. An item of
        // some other type enters neither count.
        next.monthlyDebtCount
            = std::count_if(kept.cbegin(), kept.cend(), [](const DebtItem& i) { return i.type == u"monthly"; });
        next.specialDebtCount
            = std::count_if(kept.cbegin(), kept.cend(), [](const DebtItem& i) { return i.type == u"special"; });
        // These three start over for the changed debtor; fields not set here, such as partialPaidK
        // and partialLocked, carry over from the copy.
        next.deleted = false;
        next.deletedAck = false;
        next.partialOverDebtFull = 0;
        out.debts.append(std::move(next));
    }
    if (!changed)
        return list;
    out.summary = summaryOf(out.debts);
    return out;
}

DebtsList removeDebtor(const DebtsList& list, const QString& username)
{
    const auto matches = [&](const Debtor& d) { return d.username == username; };
    const auto first = std::find_if(list.debts.cbegin(), list.debts.cend(), matches);
    if (first == list.debts.cend())
        return list;
    DebtsList out;
    out.debts.reserve(list.debts.size() - 1);
    // Entries before the first match are already known not to match, so names are compared again
    // only after it. Further entries with the same user name go too.
    for (auto it = list.debts.cbegin(); it != list.debts.cend(); ++it)
        if (it < first || (it > first && !matches(*it)))
            out.debts.append(*it);
    out.summary = summaryOf(out.debts);
    return out;
}

std::function<bool(const DebtItem&)> monthItemMatcher(
    const QString& monthKey, const QString& rowUsername, const QString& itemId)
{
    // A debtor's activations share the row user name; the month tells them apart.
    if (!rowUsername.isEmpty())
        return [rowUsername, monthKey](const DebtItem& item) {
            // The matchers hold copies of their texts, so they may outlive the arguments. An empty
            // month key takes the row's items of all months, and an item without a row user name
            // doesn't match.
            return item.rowUsername == rowUsername && (monthKey.isEmpty() || item.monthKey == monthKey);
        };
    return [monthKey, itemId](const DebtItem& item) {
        // An id match counts whatever the item's type. The check for empty text keeps a missing id
        // or month from matching items whose own field is empty.
        if (!itemId.isEmpty() && item.id == itemId)
            return true;
        return !monthKey.isEmpty() && item.type == u"monthly" && item.monthKey == monthKey;
    };
}

std::function<bool(const DebtItem&)> specialItemMatcher(const QString& debtId)
{
    // The type is compared too, so a monthly item with the same id stays.
    return [debtId](const DebtItem& item) { return item.type == u"special" && item.id == debtId; };
}

} // namespace orvex
