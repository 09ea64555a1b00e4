#pragma once

#include "app/debts/debts_snapshot.h"

#include <QString>

#include <functional>

namespace orvex {

// Busy keys of the debt operations: one running operation per key, so a second tap on the same
// thing does nothing while the first runs.
namespace debtkeys {
QString month(const QString& username, const QString& monthKey, const QString& rowUsername, const QString& itemId);
QString special(const QString& username, const QString& debtId);
QString payAll(const QString& username);
QString partial(const QString& username);
QString addSpecial(const QString& username);
QString deleteSpecial(const QString& username, const QString& debtId);
QString undoMonth(const QString& username, const QString& monthKey, const QString& rowUsername);
QString undoSpecial(const QString& username, const QString& debtId);
QString editSpecial(const QString& username, const QString& debtId);
QString toggle(const QString& username);
} // namespace debtkeys

// A debtor list with its summary, as the optimistic changes see it.
struct DebtsList
{
    QList<Debtor> debts;
    DebtsSummary summary;
};

// The summary recomputed over a whole list.
DebtsSummary summaryOf(const QList<Debtor>& debts);

// Takes the matching unpaid items off one debtor: totals drop by what went (never below 0), the
// counts follow the kept items, and a debtor left without items leaves the list.
DebtsList removeDebtItems(
    const DebtsList& list, const QString& username, const std::function<bool(const DebtItem&)>& removes);
DebtsList removeDebtor(const DebtsList& list, const QString& username);

// Which items paying one month removes: the row's items of that month when a row user name is
// given; else the item with that id and every monthly item of that month.
std::function<bool(const DebtItem&)> monthItemMatcher(
    const QString& monthKey, const QString& rowUsername, const QString& itemId);
std::function<bool(const DebtItem&)> specialItemMatcher(const QString& debtId);

} // namespace orvex
