#include "app/debts/debts_view.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
bool matches(const Debtor& d, const QString& q, SortMode mode)
{
    if (mode == SortMode::notesAsc)
        return d.note.toLower().contains(q);
    return d.username.toLower().contains(q) || d.displayName.toLower().contains(q)
        || d.phoneNumber.toLower().contains(q) || d.note.toLower().contains(q);
}

const QString& sortName(const Debtor& d)
{
    return d.displayName.isEmpty() ? d.username : d.displayName;
}
} // namespace

QList<Debtor> visibleDebtors(const QList<Debtor>& debts, const QString& search, SortMode mode)
{
    const QString q = search.trimmed().toLower();
    QList<Debtor> rows;
    for (const Debtor& d : debts)
        if (q.isEmpty() || matches(d, q, mode))
            rows.append(d);

    // Character codes, no locale: QString's operator< compares UTF-16 code units.
    switch (mode) {
    case SortMode::debtDesc:
        std::stable_sort(rows.begin(), rows.end(),
            [](const Debtor& a, const Debtor& b) { return a.totalDebtFull > b.totalDebtFull; });
        break;
    case SortMode::debtAsc:
        std::stable_sort(rows.begin(), rows.end(),
            [](const Debtor& a, const Debtor& b) { return a.totalDebtFull < b.totalDebtFull; });
        break;
    case SortMode::nameAsc:
        std::stable_sort(
            rows.begin(), rows.end(), [](const Debtor& a, const Debtor& b) { return sortName(a) < sortName(b); });
        break;
    case SortMode::notesAsc:
        std::stable_sort(rows.begin(), rows.end(), [](const Debtor& a, const Debtor& b) {
            const bool aHas = !a.note.trimmed().isEmpty();
            const bool bHas = !b.note.trimmed().isEmpty();
            if (aHas != bHas)
                return aHas;
            return a.note < b.note;
        });
        break;
    }
    std::stable_partition(rows.begin(), rows.end(), [](const Debtor& d) { return d.deleted && !d.deletedAck; });
    return rows;
}

DebtsHeaderNumbers debtsHeaderNumbers(const QList<Debtor>& visible, const DebtsSummary& summary, const QString& search)
{
    // A search that matches nobody says nothing of what is owed: the header keeps the real totals
    // instead of a 0 that reads as "all settled".
    if (search.trimmed().isEmpty() || visible.isEmpty())
        return {summary.totalDebtsFull, summary.debtorsCount, false};
    DebtsHeaderNumbers n;
    n.searching = true;
    n.count = visible.size();
    for (const Debtor& d : visible)
        n.total += d.totalDebtFull;
    return n;
}

RowChanges diffRows(const QStringList& displayed, const QList<Debtor>& visible)
{
    QSet<QString> visibleNames;
    for (const Debtor& d : visible)
        visibleNames.insert(d.username);
    RowChanges changes;
    for (qsizetype i = displayed.size() - 1; i >= 0; --i)
        if (!visibleNames.contains(displayed.at(i)))
            changes.removed.append(int(i));
    const QSet<QString> shown(displayed.cbegin(), displayed.cend());
    for (const Debtor& d : visible)
        if (!shown.contains(d.username) && !changes.appended.contains(d.username))
            changes.appended.append(d.username);
    return changes;
}

ScrollAnchorCapture captureScrollAnchor(const QList<LaidOutRow>& rows, qreal scrollOffset, int removedIndex)
{
    ScrollAnchorCapture capture;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const LaidOutRow& row = rows.at(i);
        if (!row.offset || *row.offset + row.height <= scrollOffset)
            continue;
        const LaidOutRow* anchor = &row;
        if (row.index == removedIndex) {
            if (scrollOffset < *row.offset + row.height / 2)
                return capture;
            // Mostly scrolled away: the next row keeps its place instead.
            const LaidOutRow* next = nullptr;
            for (qsizetype j = i + 1; j < rows.size() && !next; ++j)
                if (rows.at(j).offset)
                    next = &rows.at(j);
            if (!next)
                return capture;
            anchor = next;
        }
        capture.anchorIndex = anchor->index;
        capture.anchorOffset = *anchor->offset;
        capture.aboveAnchor = removedIndex < row.index;
        return capture;
    }
    return capture;
}

} // namespace orvex
