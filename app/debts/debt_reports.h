#pragma once

#include "app/debts/debts_snapshot.h"
#include "app/debts/inventory.h"
#include "app/debts/report_document.h"

#include <QList>
#include <QString>

#include <optional>

class QThreadPool;

namespace orvex {

// The debts reports: what remains of each item after partial payments, the months that still
// owe, and the two debts documents (all accumulated debts, and what remains of one month).

// The month an item belongs to: a monthly item's month key, another item's date added (first
// seven characters of each; a shorter special date gives nothing, a shorter month key stays).
QString itemMonthOf(const DebtItem& item);

struct ItemRemainder
{
    DebtItem item;
    qint64 remaining = 0;
};

// The items oldest month first (within a month subscriptions before special debts), each with
// what the debtor's partial payment leaves of it. A debtor who owes nothing has every item covered.
QList<ItemRemainder> remainingPerItem(const Debtor& debtor);

// The months ("YYYY-MM" only) in which something remains, newest first.
QStringList monthsWithRemainingDebts(const QList<Debtor>& debtors);

// A partial payment in whole dinars.
qint64 partialPaidFull(const Debtor& debtor);

// One debtor's line of a debts report.
struct DebtsReportEntry
{
    Debtor debtor;
    QList<ItemRemainder> items; // what is listed; in all mode the amount is the item's full amount
    qint64 total = 0;
    qint64 partial = 0;
};

// The entries of a report, largest total first: a month's remainders with a month key, every
// item with an empty one.
QList<DebtsReportEntry> debtsReportEntries(const QList<Debtor>& debtors, const QString& monthKey);

// The lines of what one entry owes.
ReportElement debtDetailsCell(const QList<ItemRemainder>& listed, qint64 partial, bool monthMode, bool arabic);

// The page set of a debts report and its PDF.
ReportPageSet accumulatedDebtsPageSet(
    const ReportHeaderInfo& header, const QList<Debtor>& debtors, const QString& monthKey = {});
ReportPdf buildAccumulatedDebtsPdf(
    const ReportHeaderInfo& header, const QList<Debtor>& debtors, const QString& monthKey = {});

// The thread that writes the reports: one kept for the run, so that what its first report readies
// (font engines, shapers, glyph caches, which Qt keeps thread by thread) serves every later one.
QThreadPool& reportWriter();

// Once a run, on the report writer: the report fonts are read and registered and a one-row report
// is laid out and written, so that the first report a user asks for finds the fonts and the writer
// warm.
void warmReportsInBackground();

// The monthly inventory of one month: every subscription, paid or not, by activation.
ReportPageSet inventoryPageSet(
    const ReportHeaderInfo& header, const QString& monthKey, const QList<ArchiveUser>& users);
ReportPdf buildInventoryPdf(const ReportHeaderInfo& header, const QString& monthKey, const QList<ArchiveUser>& users);

// The date cell of the inventory: the activation's day with the month key's month and year,
// "dd/MM/yyyy"; empty when the date or the key cannot be read.
QString inventoryDateText(const QString& activation, const QString& monthKey);

} // namespace orvex
