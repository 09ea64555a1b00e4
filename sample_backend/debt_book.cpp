/*
 * Settles what a debtor owes by moving items from the owed list to the paid list. Each pay
 * function returns an empty text on success or the reason for refusing, and makes its checks
 * before its first change, so a refusal leaves the debtor as it was. While partial payments are
 * held, a single month or special debt cannot be paid; only payPart and payAll go on.
 */
#include "sample_backend/debt_book.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

const QString kPartialsHeld = u"Partial payments are held against this debt: pay the rest of it instead."_s;

} // namespace

// Returns the indexes in ascending order, which payMonth relies on. An empty row name matches
// every row.
QList<int> monthItemIndexes(const Debtor& debtor, const QString& monthKey, const QString& rowUsername)
{
    QList<int> found;
    for (int i = 0; i < debtor.items.size(); ++i) {
        const DebtItem& item = debtor.items[i];
        if (item.type != u"monthly" || item.monthKey != monthKey)
            continue;
        if (!rowUsername.isEmpty() && item.rowUsername != rowUsername)
            continue;
        found.append(i);
    }
    return found;
}

int specialItemIndex(const Debtor& debtor, const QString& debtId)
{
    for (int i = 0; i < debtor.items.size(); ++i) {
        if (debtor.items[i].type == u"special" && debtor.items[i].id == debtId)
            return i;
    }
    return -1;
}

QString payMonth(Debtor& debtor, const QString& monthKey, const QString& rowUsername)
{
    if (!debtor.partials.isEmpty())
        return kPartialsHeld;
    const QList<int> indexes = monthItemIndexes(debtor, monthKey, rowUsername);
    if (indexes.isEmpty())
        return u"This month is not owed."_s;
    // Goes from the last index to the first, since takeAt shifts what follows: with 1 and 3,
    // taking 1 first would move the other item to 2.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        debtor.paid.append(debtor.items.takeAt(*it));
    return {};
}

QString paySpecial(Debtor& debtor, const QString& debtId)
{
    if (!debtor.partials.isEmpty())
        return kPartialsHeld;
    const int index = specialItemIndex(debtor, debtId);
    if (index < 0)
        return u"This debt is not owed."_s;
    debtor.paid.append(debtor.items.takeAt(index));
    return {};
}

QString payAll(Debtor& debtor)
{
    if (debtor.items.isEmpty())
        return u"Nothing is owed."_s;
    debtor.paid.append(debtor.items);
    debtor.items.clear();
    // The held payments are used up with the debt; left behind, they would block later month
    // payments.
    debtor.partials.clear();
    return {};
}

QString payPart(World& world, Debtor& debtor, qint64 amount)
{
    if (amount <= 0)
        return u"The amount must be more than zero."_s;
    // An amount equal to the remainder is allowed and leads to payAll below.
    if (amount > debtor.remaining())
        return u"The amount is more than what is owed."_s;
    PartialPayment p;
    p.id = u"p"_s + QString::number(world.nextId("partial"));
    p.amountFull = amount;
    p.date = stamp(world.now());
    debtor.partials.append(p);
    // Paid in full: the held payments settle every item.
    if (debtor.remaining() == 0)
        payAll(debtor);
    return {};
}

} // namespace orvex::sample
