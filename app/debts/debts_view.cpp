#include "app/debts/debts_view.h"

#include "app/base/data_workers.h"
#include "app/subscribers/text_scan.h"

#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// Between a debtor's fields and after his last one: marks no typed search holds, so that a match
// never spans two fields or two debtors.
constexpr QChar kDebtorFieldGap = QChar(0x1);
constexpr QChar kDebtorRowEnd = QChar(0x2);
// Characters below this (Latin, Arabic, digits and marks) have their rows marked, a bit a row.
constexpr char16_t kIndexedChars = 0x800;
} // namespace

// The lower-cased texts a search looks in, made once per debts list, every debtor's one after
// another: a keystroke costs one scan of a text (or a test of each row a shorter search found)
// instead of four conversions per debtor.
struct DebtorSearchTexts
{
    QList<Debtor> of;
    QString all; // user name, name, phone and note of each debtor
    QList<qsizetype> allStarts; // where each debtor's text begins, then the end
    QString notes;
    QList<qsizetype> noteStarts;
    TextCharCounts charCounts{};
    // For each character below kIndexedChars, the rows whose text in `all` holds it, a bit a row
    // (none: no row holds it): the first letter of a search, which most rows hold, is answered
    // without a scan of every row.
    std::vector<std::vector<quint64>> rowsHoldingChar;
    // The same for two characters side by side within a field, for the 255 first characters below
    // kIndexedChars to appear (numbered from 1 in `charNumber`): `pairSlot` names a pair's rows in
    // `pairRows` (0: no row holds it), `words` bits a slot.
    std::vector<quint8> charNumber;
    std::vector<quint32> pairSlot;
    std::vector<quint64> pairRows;
    size_t words = 0;
    // Where each marked pair stands in `all`, in order: slot s's places are
    // pairPlaces[pairStarts[s - 1], pairStarts[s]). A longer search matches its pairs' places
    // instead of scanning every row.
    std::vector<quint32> pairStarts;
    std::vector<quint32> pairPlaces;
    // Each debtor's total, side by side: the header sums thousands of them at every keystroke.
    std::vector<qint64> totals;
    // The totals of the rows each marked character holds (by character), and each marked pair (by
    // slot - 1): a one- or two-letter search's header is read, not summed over thousands of hits.
    std::vector<qint64> charTotals;
    std::vector<qint64> pairTotals;
};

namespace {
// What the filters of one list share: its lower-cased texts (made by its first search), its order
// per sort mode (pinned rows first) and the hits of the last searches, so that a keystroke that
// lengthens a search tests only the rows the shorter one found, and one that shortens it again
// finds its answer kept.
struct SearchIndex
{
    struct Hits
    {
        QString query;
        SortMode mode = SortMode::debtDesc;
        DebtorHits hits;
    };
    static constexpr int kKeptSearches = 12;
    QList<Debtor> pinned; // held so that a list of the same address is this one
    std::shared_ptr<const DebtorSearchTexts> texts;
    std::array<std::optional<QList<qsizetype>>, 4> orders;
    QList<Hits> searches; // newest last
    std::vector<quint8> marks; // by debtor, reused from one keystroke to the next
    std::vector<qsizetype> scratch; // the same for the hits
    QList<QList<qsizetype>> spareHits; // room of hits no longer kept, for the next ones
    static constexpr int kSpareHits = 4;
};

constexpr qsizetype kReleasedInWorker = 1000;
constexpr qsizetype kFewUnreadHits = 2048;

bool sameList(const QList<Debtor>& a, const QList<Debtor>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

SearchIndex& currentSearchIndex()
{
    thread_local SearchIndex index;
    return index;
}

// Drops what the searches keep of the list they last searched.
void letGoOfList(SearchIndex& index)
{
    // Thousands of debtors and their texts are let go on a worker.
    if (index.pinned.size() > kReleasedInWorker)
        dataWorkers().start(
            [texts = std::exchange(index.texts, {}), pinned = std::exchange(index.pinned, {})]() mutable {
                texts.reset();
                pinned = {};
            });
    index.pinned = {};
    index.texts.reset();
    index.orders = {};
    index.searches.clear();
}

SearchIndex& searchIndexOf(const QList<Debtor>& debts)
{
    SearchIndex& index = currentSearchIndex();
    if (!sameList(index.pinned, debts)) {
        letGoOfList(index);
        index.pinned = debts;
    }
    return index;
}

// The candidates that pass `hit`, in their order: written first into `scratch`, kept from one
// keystroke to the next, one test a row without a branch (a common letter's hits are most of the
// rows), then copied into room the hits of a search no longer kept left (`spare`), or room of their
// size. Fresh pages for thousands of hits cost more in page faults than all the tests: the heap
// hands a freed block at its top back to the system at once.
template <typename Hit>
QList<qsizetype> hitsAmong(
    const QList<qsizetype>& candidates, std::vector<qsizetype>& scratch, QList<QList<qsizetype>>& spare, Hit hit)
{
    if (scratch.size() < size_t(candidates.size()))
        scratch.resize(size_t(candidates.size()));
    qsizetype* out = scratch.data();
    for (const qsizetype i : candidates) {
        *out = i;
        out += hit(i) ? 1 : 0;
    }
    const qsizetype count = out - scratch.data();
    // The smallest spare room that holds them.
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < spare.size(); ++i)
        if (spare.at(i).capacity() >= count && (chosen < 0 || spare.at(i).capacity() < spare.at(chosen).capacity()))
            chosen = i;
    if (chosen < 0 || count == 0)
        return QList<qsizetype>(scratch.data(), out);
    QList<qsizetype> hits = spare.takeAt(chosen);
    hits.resize(count);
    std::copy(scratch.data(), out, hits.data());
    return hits;
}

// A marked pair's places from `at` on, and how far into the search it stands.
struct PairPlaces
{
    const quint32* at;
    const quint32* end;
    qsizetype shift;
};

// The first place in [at, end) not before `want`: near ones by steps that double, then halving.
const quint32* firstPlaceFrom(const quint32* at, const quint32* end, quint32 want)
{
    if (at == end || *at >= want)
        return at;
    size_t step = 1;
    const quint32* below = at; // a place before `want`
    while (true) {
        const quint32* probe = size_t(end - below) > step ? below + step : end;
        if (probe == end || *probe >= want)
            return std::lower_bound(below + 1, probe, want);
        below = probe;
        step *= 2;
    }
}

const QString& sortName(const Debtor& d)
{
    return d.displayName.isEmpty() ? d.username : d.displayName;
}
} // namespace

struct DebtorHits::Unread
{
    QList<qsizetype> order; // every row of the list, in the mode's order
    std::vector<quint64> holding; // a bit a row: the rows the search finds
    const Debtor* of = nullptr; // the list searched
    qsizetype ofSize = 0;
    qsizetype next = 0; // where in `order` reading goes on
    QList<qsizetype> read;
};

struct DebtorHitsMaker
{
    static DebtorHits unread(const QList<qsizetype>& order, const quint64* holding, size_t words, qsizetype count,
        qint64 total, const QList<Debtor>& of)
    {
        DebtorHits hits;
        hits.m_unread = std::make_shared<DebtorHits::Unread>();
        hits.m_unread->order = order;
        hits.m_unread->holding.assign(holding, holding + words);
        hits.m_unread->of = of.constData();
        hits.m_unread->ofSize = of.size();
        hits.m_count = count;
        hits.m_total = total;
        return hits;
    }
    // The room of hits read whole that nothing else holds, for later hits; else none.
    static QList<qsizetype> release(DebtorHits& hits)
    {
        if (hits.m_unread)
            return {};
        return std::exchange(hits.m_rows, {});
    }
    static bool of(const DebtorHits& hits, const QList<Debtor>& debts)
    {
        return hits.m_unread && hits.m_unread->of == debts.constData() && hits.m_unread->ofSize == debts.size();
    }
};

DebtorHits::DebtorHits(QList<qsizetype> rows, std::optional<qint64> total)
    : m_rows(std::move(rows)), m_count(m_rows.size()), m_total(total)
{ }

void DebtorHits::readUpTo(qsizetype count) const
{
    Unread& u = *m_unread;
    if (u.read.size() >= count)
        return;
    // A little ahead of what is asked: rows asked for one by one cost one walk.
    const qsizetype want = std::min(m_count, std::max({count, 2 * u.read.size(), qsizetype(64)}));
    u.read.reserve(want);
    const qsizetype* order = u.order.constData();
    const quint64* holding = u.holding.data();
    while (u.read.size() < want && u.next < u.order.size()) {
        const qsizetype i = order[u.next++];
        if ((holding[size_t(i) / 64] >> (i % 64)) & 1)
            u.read.append(i);
    }
}

qsizetype DebtorHits::at(qsizetype i) const
{
    if (!m_unread)
        return m_rows.at(i);
    readUpTo(i + 1);
    return i < m_unread->read.size() ? m_unread->read.at(i) : -1;
}

bool DebtorHits::isRead() const
{
    return !m_unread || m_unread->read.size() == m_count;
}

const QList<qsizetype>& DebtorHits::rows() const
{
    if (!m_unread)
        return m_rows;
    readUpTo(m_count);
    return m_unread->read;
}

// Every row in the mode's order, the rows deleted at the panel that await an answer first.
QList<qsizetype> sortedOrder(const QList<Debtor>& debts, SortMode mode)
{
    QList<qsizetype> order(debts.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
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
    return order;
}

std::shared_ptr<const DebtorSearchTexts> makeDebtorSearchTexts(const QList<Debtor>& debts)
{
    auto made = std::make_shared<DebtorSearchTexts>();
    made->of = debts;
    qsizetype chars = 0;
    qsizetype noteChars = 0;
    for (const Debtor& d : debts) {
        chars += d.username.size() + d.displayName.size() + d.phoneNumber.size() + d.note.size() + 4;
        noteChars += d.note.size() + 1;
    }
    made->all.reserve(chars);
    made->notes.reserve(noteChars);
    made->allStarts.resize(debts.size() + 1);
    made->noteStarts.resize(debts.size() + 1);
    for (qsizetype i = 0; i < debts.size(); ++i) {
        const Debtor& d = debts.at(i);
        made->allStarts[i] = made->all.size();
        made->noteStarts[i] = made->notes.size();
        for (const QString* field : {&d.username, &d.displayName, &d.phoneNumber}) {
            appendLowered(made->all, *field);
            made->all += kDebtorFieldGap;
        }
        appendLowered(made->all, d.note);
        made->all += kDebtorRowEnd;
        appendLowered(made->notes, d.note);
        made->notes += kDebtorRowEnd;
    }
    made->allStarts[debts.size()] = made->all.size();
    made->noteStarts[debts.size()] = made->notes.size();
    countTextChars(made->charCounts, made->all);
    made->rowsHoldingChar.resize(kIndexedChars);
    const size_t words = size_t((debts.size() + 63) / 64);
    made->words = words;
    made->charNumber.assign(kIndexedChars, 0);
    made->pairSlot.assign(256 * 256, 0);
    int numbered = 0;
    quint32 pairCount = 0;
    std::vector<quint32> pairCounts; // by slot - 1
    const char16_t* all = reinterpret_cast<const char16_t*>(made->all.utf16());
    made->totals.resize(size_t(debts.size()));
    for (qsizetype i = 0; i < debts.size(); ++i) {
        made->totals[size_t(i)] = debts.at(i).totalDebtFull;
        const quint64 bit = quint64(1) << (i % 64);
        const size_t word = size_t(i) / 64;
        int before = 0; // the number of the character before, 0 after a mark or an unnumbered one
        for (qsizetype at = made->allStarts[i]; at < made->allStarts[i + 1]; ++at) {
            const char16_t c = all[at];
            if (c >= kIndexedChars || c == kDebtorFieldGap || c == kDebtorRowEnd) {
                before = 0;
                continue;
            }
            std::vector<quint64>& rows = made->rowsHoldingChar[c];
            if (rows.empty())
                rows.assign(words, 0);
            rows[word] |= bit;
            int number = made->charNumber[c];
            if (number == 0 && numbered < 255)
                made->charNumber[c] = quint8(number = ++numbered);
            if (before != 0 && number != 0) {
                quint32& slot = made->pairSlot[size_t(before) * 256 + size_t(number)];
                if (slot == 0) {
                    slot = ++pairCount;
                    made->pairRows.resize(size_t(pairCount) * words, 0);
                    pairCounts.push_back(0);
                }
                made->pairRows[size_t(slot - 1) * words + word] |= bit;
                ++pairCounts[slot - 1];
            }
            before = number;
        }
    }
    // The pairs' places, by slot: a second walk puts each where its slot's count left room.
    made->pairStarts.assign(size_t(pairCount) + 1, 0);
    for (quint32 slot = 0; slot < pairCount; ++slot)
        made->pairStarts[slot + 1] = made->pairStarts[slot] + pairCounts[slot];
    made->pairPlaces.resize(made->pairStarts.back());
    std::vector<quint32> next(made->pairStarts.cbegin(), made->pairStarts.cend() - 1);
    const qsizetype size = made->all.size();
    int before = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t c = all[at];
        const int number = c < kIndexedChars ? made->charNumber[c] : 0;
        if (before != 0 && number != 0) {
            const quint32 slot = made->pairSlot[size_t(before) * 256 + size_t(number)];
            made->pairPlaces[next[slot - 1]++] = quint32(at - 1);
        }
        before = number;
    }
    // What the rows of each mark owe together.
    const auto sumOf = [&made, words](const quint64* rows) {
        qint64 total = 0;
        for (size_t word = 0; word < words; ++word)
            for (quint64 bits = rows[word]; bits != 0; bits &= bits - 1)
                total += made->totals[word * 64 + size_t(std::countr_zero(bits))];
        return total;
    };
    made->charTotals.assign(kIndexedChars, 0);
    for (size_t c = 0; c < size_t(kIndexedChars); ++c)
        if (!made->rowsHoldingChar[c].empty())
            made->charTotals[c] = sumOf(made->rowsHoldingChar[c].data());
    made->pairTotals.resize(pairCount);
    for (quint32 slot = 0; slot < pairCount; ++slot)
        made->pairTotals[slot] = sumOf(made->pairRows.data() + size_t(slot) * words);
    return made;
}

void adoptDebtorSearchTexts(std::shared_ptr<const DebtorSearchTexts> texts)
{
    SearchIndex& index = currentSearchIndex();
    if (!texts || !sameList(index.pinned, texts->of) || index.texts)
        return;
    index.texts = std::move(texts);
    // The room a first keystroke's hits take is touched now, in an idle turn of the events, not
    // as fresh pages while the user types.
    const auto rows = size_t(index.texts->of.size());
    index.marks.assign(rows, 0);
    index.scratch.assign(rows, 0);
    if (index.spareHits.isEmpty()) {
        QList<qsizetype> room(qsizetype(rows), 0);
        room.clear();
        index.spareHits.append(std::move(room));
    }
}

void forgetDebtorSearches()
{
    SearchIndex& index = currentSearchIndex();
    letGoOfList(index);
    index.marks = {};
    index.scratch = {};
    index.spareHits.clear();
}

DebtorOrder makeDebtorOrder(const QList<Debtor>& debts, SortMode mode)
{
    return DebtorOrder{debts, mode, sortedOrder(debts, mode)};
}

void adoptDebtorOrder(DebtorOrder order)
{
    if (order.of.isEmpty() || order.rows.size() != order.of.size())
        return;
    SearchIndex& index = searchIndexOf(order.of);
    std::optional<QList<qsizetype>>& sorted = index.orders[std::clamp(int(order.mode), 0, 3)];
    if (!sorted)
        sorted = std::move(order.rows);
}

QList<qsizetype> visibleDebtorIndexes(const QList<Debtor>& debts, const QString& search, SortMode mode)
{
    return visibleDebtorHits(debts, search, mode).rows();
}

DebtorHits visibleDebtorHits(const QList<Debtor>& debts, const QString& search, SortMode mode)
{
    SearchIndex& index = searchIndexOf(debts);
    std::optional<QList<qsizetype>>& sorted = index.orders[std::clamp(int(mode), 0, 3)];
    if (!sorted)
        sorted = sortedOrder(debts, mode);
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return DebtorHits(*sorted);
    for (qsizetype i = index.searches.size() - 1; i >= 0; --i) {
        const SearchIndex::Hits& kept = index.searches.at(i);
        if (kept.mode == mode && kept.query == q)
            return kept.hits;
    }
    if (!index.texts)
        index.texts = makeDebtorSearchTexts(debts);
    const DebtorSearchTexts& texts = *index.texts;
    const bool notes = mode == SortMode::notesAsc;
    const QString& text = notes ? texts.notes : texts.all;
    const QList<qsizetype>& starts = notes ? texts.noteStarts : texts.allStarts;
    // A search holding one of the marks is tested field by field.
    const bool byField = q.contains(kDebtorFieldGap) || q.contains(kDebtorRowEnd);
    // One or two characters the texts marked: the rows holding them are read, not searched, and so
    // is what they owe together (every row holding them is among the candidates).
    const quint64* holding = nullptr;
    bool marked = false;
    qint64 markedTotal = 0;
    if (!notes && !byField && q.size() == 1 && q.front().unicode() < kIndexedChars) {
        marked = true;
        const std::vector<quint64>& rows = texts.rowsHoldingChar[q.front().unicode()];
        holding = rows.empty() ? nullptr : rows.data();
        markedTotal = texts.charTotals[q.front().unicode()];
    } else if (!notes && !byField && q.size() == 2 && q[0].unicode() < kIndexedChars && q[1].unicode() < kIndexedChars
        && texts.charNumber[q[0].unicode()] != 0 && texts.charNumber[q[1].unicode()] != 0) {
        marked = true;
        const quint32 slot
            = texts.pairSlot[size_t(texts.charNumber[q[0].unicode()]) * 256 + size_t(texts.charNumber[q[1].unicode()])];
        holding = slot == 0 ? nullptr : texts.pairRows.data() + size_t(slot - 1) * texts.words;
        markedTotal = slot == 0 ? 0 : texts.pairTotals[slot - 1];
    }
    const auto kept = [&index, &q, mode](DebtorHits hits) {
        if (index.searches.size() >= SearchIndex::kKeptSearches) {
            DebtorHits goneHits = index.searches.takeFirst().hits;
            QList<qsizetype> gone = DebtorHitsMaker::release(goneHits);
            // Its room serves later hits when nothing else holds it.
            if (gone.isDetached() && gone.capacity() > 0) {
                gone.clear();
                if (index.spareHits.size() >= SearchIndex::kSpareHits)
                    index.spareHits.removeFirst();
                index.spareHits.append(std::move(gone));
            }
        }
        index.searches.append(SearchIndex::Hits{q, mode, hits});
        return hits;
    };
    if (marked) {
        if (!holding)
            return kept(DebtorHits({}, 0));
        qsizetype count = 0;
        for (size_t word = 0; word < texts.words; ++word)
            count += std::popcount(holding[word]);
        return kept(DebtorHitsMaker::unread(*sorted, holding, texts.words, count, markedTotal, debts));
    }
    // Filtering the sorted rows keeps their order: a stable sort of the hits gives the same.
    const QList<qsizetype>* candidates = &*sorted;
    for (qsizetype i = index.searches.size() - 1; i >= 0; --i) {
        const SearchIndex::Hits& kept = index.searches.at(i);
        // What holds the longer text holds the shorter one: only the shorter one's hits can match.
        // Hits not read yet are read for it only when few: thousands would fill fresh room.
        if (kept.mode == mode && q.contains(kept.query) && kept.hits.size() < candidates->size()
            && (kept.hits.isRead() || kept.hits.size() <= kFewUnreadHits))
            candidates = &kept.hits.rows();
    }
    // Three characters or more, each marked: a hit starts where the search's first pair stands, its
    // second pair one place on, and so on; their places, in order, are matched from the rarest
    // pair's, without reading any row's text (unless few rows are left to test).
    if (!notes && !byField && q.size() >= 3) {
        QVarLengthArray<PairPlaces, 16> pairs;
        for (qsizetype k = 0; k + 1 < q.size(); ++k) {
            const char16_t a = q[k].unicode();
            const char16_t b = q[k + 1].unicode();
            if (a >= kIndexedChars || b >= kIndexedChars || texts.charNumber[a] == 0 || texts.charNumber[b] == 0) {
                pairs.clear();
                break;
            }
            const quint32 slot = texts.pairSlot[size_t(texts.charNumber[a]) * 256 + size_t(texts.charNumber[b])];
            const quint32* places = texts.pairPlaces.data();
            pairs.append(slot == 0
                    ? PairPlaces{places, places, k}
                    : PairPlaces{places + texts.pairStarts[slot - 1], places + texts.pairStarts[slot], k});
        }
        std::sort(pairs.begin(), pairs.end(),
            [](const PairPlaces& x, const PairPlaces& y) { return x.end - x.at < y.end - y.at; });
        if (!pairs.isEmpty() && pairs.front().end - pairs.front().at < 16 * candidates->size()) {
            index.marks.assign(size_t(debts.size()), 0);
            qsizetype row = 0;
            bool more = true;
            for (const quint32* at = pairs.front().at; more && at != pairs.front().end; ++at) {
                const qsizetype start = qsizetype(*at) - pairs.front().shift;
                bool hit = start >= 0;
                for (qsizetype i = 1; hit && i < pairs.size(); ++i) {
                    PairPlaces& other = pairs[i];
                    const auto want = quint32(start + other.shift);
                    other.at = firstPlaceFrom(other.at, other.end, want);
                    more = other.at != other.end;
                    hit = more && *other.at == want;
                }
                if (!hit)
                    continue;
                // The places come in order: the row cursor only moves forward.
                while (starts[row + 1] <= start)
                    ++row;
                index.marks[size_t(row)] = 1;
            }
            return kept(DebtorHits(hitsAmong(*candidates, index.scratch, index.spareHits,
                [&index](qsizetype i) { return index.marks[size_t(i)] != 0; })));
        }
    }
    const TextQueryFinder finder(q, texts.charCounts);
    // Many rows to test: one scan of the whole text; few: row by row.
    const bool scanAll = !byField && candidates->size() > 256 && candidates->size() * 4 > debts.size();
    if (scanAll) {
        markRowsHolding(text, starts, finder, index.marks);
        return kept(DebtorHits(hitsAmong(*candidates, index.scratch, index.spareHits,
            [&index](qsizetype i) { return index.marks[size_t(i)] != 0; })));
    }
    QList<qsizetype> hits;
    for (const qsizetype i : *candidates) {
        bool hit = false;
        if (!byField) {
            hit = finder.find(QStringView(text).mid(starts[i], starts[i + 1] - starts[i]), 0) >= 0;
        } else {
            const Debtor& d = debts.at(i);
            hit = d.note.toLower().contains(q)
                || (!notes
                    && (d.username.toLower().contains(q) || d.displayName.toLower().contains(q)
                        || d.phoneNumber.toLower().contains(q)));
        }
        if (hit)
            hits.append(i);
    }
    return byField ? DebtorHits(std::move(hits)) : kept(DebtorHits(std::move(hits)));
}

QList<Debtor> visibleDebtors(const QList<Debtor>& debts, const QString& search, SortMode mode)
{
    const QList<qsizetype> order = visibleDebtorIndexes(debts, search, mode);
    QList<Debtor> rows;
    rows.reserve(order.size());
    for (const qsizetype i : order)
        rows.append(debts.at(i));
    return rows;
}

NextLetterScan::NextLetterScan(const QList<Debtor>& debts, const QString& search, SortMode mode, qsizetype firstRows)
    : m_debts(debts), m_query(search.trimmed().toLower()), m_mode(mode), m_firstRows(firstRows)
{
    // A search by fields names its marks: what comes next is not one letter.
    m_done = m_query.contains(kDebtorFieldGap) || m_query.contains(kDebtorRowEnd);
}

bool NextLetterScan::scan(qsizetype rows)
{
    if (m_done)
        return true;
    if (!m_texts) {
        SearchIndex& index = currentSearchIndex();
        if (!sameList(index.pinned, m_debts) || !index.texts)
            return false;
        m_texts = index.texts;
        m_rows = visibleDebtorHits(m_debts, m_query, m_mode).rows();
    }
    const bool notes = m_mode == SortMode::notesAsc;
    const QString& all = notes ? m_texts->notes : m_texts->all;
    const QList<qsizetype>& starts = notes ? m_texts->noteStarts : m_texts->allStarts;
    const qsizetype q = m_query.size();
    const qsizetype end = std::min(m_rows.size(), m_next + std::max<qsizetype>(1, rows));
    QVarLengthArray<char16_t, 32> seen; // this row's letters
    for (; m_next < end; ++m_next) {
        const qsizetype row = m_rows.at(m_next);
        if (row < 0 || row + 1 >= starts.size())
            continue;
        const QStringView text = QStringView(all).mid(starts.at(row), starts.at(row + 1) - starts.at(row));
        seen.clear();
        for (qsizetype at = q == 0 ? 0 : text.indexOf(m_query); at >= 0 && at + q < text.size();
             at = q == 0 ? at + 1 : text.indexOf(m_query, at + 1)) {
            const QChar c = text.at(at + q);
            if (c == kDebtorFieldGap || c == kDebtorRowEnd || c.isSpace() || c.isSurrogate()
                || std::find(seen.cbegin(), seen.cend(), c.unicode()) != seen.cend())
                continue;
            seen.append(c.unicode());
            auto it = m_byLetter.constFind(c.unicode());
            if (it == m_byLetter.cend()) {
                it = m_byLetter.insert(c.unicode(), m_letters.size());
                m_letters.append(NextLetter{c, 0, 0, {}});
            }
            NextLetter& letter = m_letters[*it];
            ++letter.count;
            letter.total
                += m_texts->totals.size() > size_t(row) ? m_texts->totals[size_t(row)] : m_debts.at(row).totalDebtFull;
            if (letter.first.size() < m_firstRows)
                letter.first.append(row);
        }
    }
    m_done = m_next >= m_rows.size();
    return m_done;
}

QList<NextLetter> NextLetterScan::letters() const
{
    QList<NextLetter> out = m_letters;
    std::stable_sort(
        out.begin(), out.end(), [](const NextLetter& a, const NextLetter& b) { return a.count > b.count; });
    return out;
}

DebtsHeaderNumbers debtsHeaderNumbers(
    const QList<Debtor>& debts, const QList<qsizetype>& visible, const DebtsSummary& summary, const QString& search)
{
    // A search that matches nobody says nothing of what is owed: the header keeps the real totals
    // instead of a 0 that reads as "all settled".
    if (search.trimmed().isEmpty() || visible.isEmpty())
        return {summary.totalDebtsFull, summary.debtorsCount, false};
    DebtsHeaderNumbers n;
    n.searching = true;
    n.count = visible.size();
    const SearchIndex& index = currentSearchIndex();
    if (index.texts && sameList(index.pinned, debts) && index.texts->totals.size() == size_t(debts.size())) {
        for (const qsizetype i : visible)
            n.total += index.texts->totals[size_t(i)];
        return n;
    }
    for (const qsizetype i : visible)
        n.total += debts.at(i).totalDebtFull;
    return n;
}

DebtsHeaderNumbers debtsHeaderNumbers(
    const QList<Debtor>& debts, const DebtorHits& visible, const DebtsSummary& summary, const QString& search)
{
    if (search.trimmed().isEmpty() || visible.isEmpty() || !visible.total() || !DebtorHitsMaker::of(visible, debts))
        return debtsHeaderNumbers(debts, visible.rows(), summary, search);
    return {*visible.total(), visible.size(), true};
}

DebtsHeaderNumbers debtsHeaderNumbers(const QList<Debtor>& visible, const DebtsSummary& summary, const QString& search)
{
    QList<qsizetype> all(visible.size());
    std::iota(all.begin(), all.end(), qsizetype(0));
    return debtsHeaderNumbers(visible, all, summary, search);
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

ReloadedDebtors reuseUnchangedDebtors(const QList<Debtor>& shown, QList<Debtor> fresh, bool keepNameTexts)
{
    if (fresh == shown)
        return {shown, false};
    QHash<QString, qsizetype> shownAt;
    shownAt.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        shownAt.insert(shown.at(i).username, i);
    bool newDebtor = false;
    for (Debtor& d : fresh) {
        const auto it = shownAt.constFind(d.username);
        if (it == shownAt.cend())
            newDebtor = true;
        else if (shown.at(*it) == d)
            d = shown.at(*it);
        else if (keepNameTexts)
            d.username = shown.at(*it).username;
    }
    return {std::move(fresh), newDebtor};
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
