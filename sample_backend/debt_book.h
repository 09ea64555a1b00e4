#pragma once

#include "sample_backend/world.h"

namespace orvex::sample {

// The changes of a debtor's debts that more than one area makes (a manager's payment, and the
// confirmation of a collector's collection). Each answers the reason it cannot be done, or an
// empty text when it was done.

// The unpaid monthly items of a month (and of one row user when one is named).
QList<int> monthItemIndexes(const Debtor& debtor, const QString& monthKey, const QString& rowUsername);
int specialItemIndex(const Debtor& debtor, const QString& debtId);

QString payMonth(Debtor& debtor, const QString& monthKey, const QString& rowUsername);
QString paySpecial(Debtor& debtor, const QString& debtId);
QString payAll(Debtor& debtor);
QString payPart(World& world, Debtor& debtor, qint64 amount);

} // namespace orvex::sample
