#include "app/debts/debts_view.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// The lower-cased texts a search looks in, made once per debts list: a keystroke then costs a
// substring test per debtor instead of four conversions.
struct SearchTexts
{
    QString all; // user name, name, phone and note, lower-cased, one after another
    QString note;
};

struct SearchIndex
{
    QList<Debtor> pinned; // held so that a list of the same address is this one
    QList<SearchTexts> texts;
};

const QList<SearchTexts>& searchTextsOf(const QList<Debtor>& debts)
{
    thread_local SearchIndex index;
    if (index.pinned.constData() != debts.constData() || index.pinned.size() != debts.size()) {
        index.pinned = debts;
        index.texts.clear();
        index.texts.reserve(debts.size());
        for (const Debtor& d : debts) {
            SearchTexts t;
            t.note = d.note.toLower();
            // A separator no search text holds, so that a match never spans two fields.
            t.all = d.username.toLower() + u'\x01' + d.displayName.toLower() + u'\x01' + d.phoneNumber.toLower()
                + u'\x01' + t.note;
            index.texts.append(std::move(t));
        }
    }
    return index.texts;
}

const QString& sortName(const Debtor& d)
{
    return d.displayName.isEmpty() ? d.username : d.displayName;
}
} // namespace

QList<Debtor> visibleDebtors(const QList<Debtor>& debts, const QString& search, SortMode mode)
{
    const QString q = search.trimmed().toLower();
    // Positions are filtered and sorted; the records are copied once, in their final order.
    QList<qsizetype> order;
    order.reserve(debts.size());
    if (q.isEmpty()) {
        for (qsizetype i = 0; i < debts.size(); ++i)
            order.append(i);
    } else {
        const QList<SearchTexts>& texts = searchTextsOf(debts);
        // A search holding the separator is tested field by field.
        const bool byField = q.contains(u'\x01');
        for (qsizetype i = 0; i < debts.size(); ++i) {
            const SearchTexts& t = texts.at(i);
            const Debtor& d = debts.at(i);
            bool hit = false;
            if (mode == SortMode::notesAsc)
                hit = t.note.contains(q);
            else if (!byField)
                hit = t.all.contains(q);
            else
                hit = d.username.toLower().contains(q) || d.displayName.toLower().contains(q)
                    || d.phoneNumber.toLower().contains(q) || t.note.contains(q);
            if (hit)
                order.append(i);
        }
    }

    // Character codes, no locale: QString's operator< compares UTF-16 code units.
    const auto at = [&debts](qsizetype i) -> const Debtor& { return debts.at(i); };
    switch (mode) {
    case SortMode::debtDesc:
        std::stable_sort(order.begin(), order.end(),
            [&](qsizetype a, qsizetype b) { return at(a).totalDebtFull > at(b).totalDebtFull; });
        break;
    case SortMode::debtAsc:
        std::stable_sort(order.begin(), order.end(),
            [&](qsizetype a, qsizetype b) { return at(a).totalDebtFull < at(b).totalDebtFull; });
        break;
    case SortMode::nameAsc:
        std::stable_sort(
            order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return sortName(at(a)) < sortName(at(b)); });
        break;
    case SortMode::notesAsc:
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const bool aHas = !at(a).note.trimmed().isEmpty();
            const bool bHas = !at(b).note.trimmed().isEmpty();
            if (aHas != bHas)
                return aHas;
            return at(a).note < at(b).note;
        });
        break;
    }
    std::stable_partition(order.begin(), order.end(), [&](qsizetype i) { return at(i).deleted && !at(i).deletedAck; });
    QList<Debtor> rows;
    rows.reserve(order.size());
    for (const qsizetype i : std::as_const(order))
        rows.append(debts.at(i));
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
