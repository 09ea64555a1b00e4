#pragma once

#include "app/debts/debt_sort_mode.h"
#include "app/debts/debts_snapshot.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvex {

// The debtors the debts screen shows for a search text and a sort mode: filtered by a plain
// substring test after lower-casing, sorted by the mode, and debtors deleted at the panel that
// await an answer pinned on top.
QList<Debtor> visibleDebtors(const QList<Debtor>& debts, const QString& search, SortMode mode);
// Every row of `debts` in the mode's order, the rows deleted at the panel that await an answer first.
QList<qsizetype> sortedOrder(const QList<Debtor>& debts, SortMode mode);
// The same rows as places in `debts`. The order of each mode and the hits of recent searches of
// the list are kept, so a keystroke costs a test of the rows the previous search found.
QList<qsizetype> visibleDebtorIndexes(const QList<Debtor>& debts, const QString& search, SortMode mode);

// The rows a search found, as places in its list, in order. A one- or two-letter search over
// thousands of debtors finds most of them: its hits are read from the letter marks only as far as
// they are asked for (the rows a list builds), their number and total at once. Copies share what
// was read; read on the thread that searched (a copy read to the end may be read anywhere).
class DebtorHits
{
public:
    DebtorHits() = default;
    explicit DebtorHits(QList<qsizetype> rows, std::optional<qint64> total = std::nullopt);
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    qsizetype at(qsizetype i) const;
    // Every hit, read to the end.
    const QList<qsizetype>& rows() const;
    // Whether every hit is at hand without reading on.
    bool isRead() const;
    // What the hits owe together, when the search read it.
    std::optional<qint64> total() const { return m_total; }

private:
    friend struct DebtorHitsMaker;
    struct Unread; // the marks and the order the rest is read from
    void readUpTo(qsizetype count) const;
    std::shared_ptr<Unread> m_unread;
    mutable QList<qsizetype> m_rows; // read so far (all without `m_unread`)
    qsizetype m_count = 0;
    std::optional<qint64> m_total;
};
DebtorHits visibleDebtorHits(const QList<Debtor>& debts, const QString& search, SortMode mode);
// The lower-cased texts the searches of one list look in. A list's first search makes them; made
// beforehand in a worker and handed to the thread that searches, the first keystroke finds them.
struct DebtorSearchTexts;
std::shared_ptr<const DebtorSearchTexts> makeDebtorSearchTexts(const QList<Debtor>& debts);
// Used by this thread's searches of their list while it is the list they last searched.
void adoptDebtorSearchTexts(std::shared_ptr<const DebtorSearchTexts> texts);
// This thread's searches let go of the list they last searched, its texts and their room: at the
// session's end, so that a signed-out manager's debtors stay in no cache.
void forgetDebtorSearches();
// A list's order in one mode, made beforehand in a worker (`sortedOrder`): handed to the thread that
// shows the list, its first showing in that mode sorts nothing there.
struct DebtorOrder
{
    QList<Debtor> of;
    SortMode mode = SortMode::debtDesc;
    QList<qsizetype> rows;
};
DebtorOrder makeDebtorOrder(const QList<Debtor>& debts, SortMode mode);
// This thread's searches of `order.of` start from it; a list searched before gives way to that one.
void adoptDebtorOrder(DebtorOrder order);

// What each letter typed after a search would show: its rows in order (the first `firstRows` of
// them), how many and what they owe together. Read from the rows the search found, some at a time,
// on the thread that searched, once its texts of the list are made; a letter is one character
// other than a space (a search is trimmed) or a field mark. The list must outlive the scan.
struct NextLetter
{
    QChar letter;
    qsizetype count = 0;
    qint64 total = 0;
    QList<qsizetype> first;
};
class NextLetterScan
{
public:
    NextLetterScan(const QList<Debtor>& debts, const QString& search, SortMode mode, qsizetype firstRows);
    // Reads up to `rows` more of the search's rows; whether all are read. False while the texts of
    // the list are not made yet.
    bool scan(qsizetype rows);
    bool done() const { return m_done; }
    bool waitingForTexts() const { return !m_done && !m_texts; }
    // The letters found, those with the most rows first (the same count: the earlier letter).
    QList<NextLetter> letters() const;

private:
    QList<Debtor> m_debts;
    QString m_query;
    SortMode m_mode;
    qsizetype m_firstRows;
    std::shared_ptr<const DebtorSearchTexts> m_texts;
    QList<qsizetype> m_rows;
    qsizetype m_next = 0;
    bool m_done = false;
    QList<NextLetter> m_letters;
    QHash<char16_t, qsizetype> m_byLetter;
};

// The total and the count of the header: of the visible rows while a search finds some, of the
// summary otherwise.
struct DebtsHeaderNumbers
{
    qint64 total = 0;
    qint64 count = 0;
    bool searching = false;
    bool operator==(const DebtsHeaderNumbers&) const = default;
};
DebtsHeaderNumbers debtsHeaderNumbers(const QList<Debtor>& visible, const DebtsSummary& summary, const QString& search);
DebtsHeaderNumbers debtsHeaderNumbers(
    const QList<Debtor>& debts, const QList<qsizetype>& visible, const DebtsSummary& summary, const QString& search);
// The same for a search's hits in `debts`, the list it searched.
DebtsHeaderNumbers debtsHeaderNumbers(
    const QList<Debtor>& debts, const DebtorHits& visible, const DebtsSummary& summary, const QString& search);

// How the rows on screen follow a new visible list without re-sorting: the displayed indexes that
// leave (last first, so each index is still valid when its turn comes), and the user names that
// join at the bottom in visible order. Rows that stay keep their place.
struct RowChanges
{
    QList<int> removed;
    QStringList appended;
    bool isEmpty() const { return removed.isEmpty() && appended.isEmpty(); }
};
RowChanges diffRows(const QStringList& displayed, const QList<Debtor>& visible);

// A reload's list as it should replace `shown`: `shown` itself when it holds the same debtors in
// the same order, else `fresh` with each debtor that did not change taken from `shown`. Its values
// are `fresh`'s either way; what it saves is the comparing: every listener of the list then tells
// an unchanged list, or an unchanged debtor's texts, at a glance. With `keepNameTexts` a changed
// debtor keeps the text of his user name from `shown`, so that whatever was built from the shown
// list finds him by its address. `newDebtor` says whether `fresh` holds a user name `shown` did not.
// Thousands of debtors: meant for a worker.
struct ReloadedDebtors
{
    QList<Debtor> debts;
    bool newDebtor = false;
};
ReloadedDebtors reuseUnchangedDebtors(const QList<Debtor>& shown, QList<Debtor> fresh, bool keepNameTexts = false);

// One laid-out row of the list: its index and, once laid out, its offset and height.
struct LaidOutRow
{
    int index = 0;
    std::optional<qreal> offset;
    qreal height = 0;
};

// Where the list stays put while a row leaves: the first row at least partly visible (or the next
// one when the leaving row is it and is mostly scrolled away) becomes the anchor. `aboveAnchor`:
// the leaving row lies above that first visible row, so it goes at once without moving the view.
struct ScrollAnchorCapture
{
    bool aboveAnchor = false;
    std::optional<int> anchorIndex;
    qreal anchorOffset = 0;
};
ScrollAnchorCapture captureScrollAnchor(const QList<LaidOutRow>& rows, qreal scrollOffset, int removedIndex);

} // namespace orvex
