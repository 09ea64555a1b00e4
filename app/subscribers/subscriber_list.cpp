/*
 * Decides which subscribers a list shows and in what order, in two forms that follow the same
 * rules. Free functions work straight on the records: one matches the search text, one tests the
 * expiry window, one compares two subscribers, and buildDisplayList chains them.
 * SubscriberDisplayList reaches its list through state derived from one view: flags, lowered
 * texts, integer sort ranks, expiry times and finished orders, made when first needed and
 * addressed by row position. Its rows() answers from the last result, then from results kept for
 * earlier queries, and otherwise filters a narrowed list or a full order. Since all that state is
 * positional, setView must drop it together whenever the view changes.
 */
#include "app/subscribers/subscriber_list.h"

#include "app/subscribers/subscriber_format.h"
#include "app/subscribers/text_scan.h"

#include <QSet>

#include <limits>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

QString displayNameOf(const Subscriber& s)
{
    return s.subscriberName.isEmpty() ? s.username : s.subscriberName;
}

int compareTexts(const QString& a, const QString& b)
{
    // By character codes, as the rules order names; no locale collation.
    return QString::compare(a, b, Qt::CaseSensitive);
}

// Reduces a 64-bit difference to -1, 0 or 1 before it becomes an int. Returned directly, a gap of
// 4294967296 ms (about 50 days) would lose its high bits and read as a tie.
int sign(qint64 v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The expiry order of two optional moments: a missing one after a present one in both orders.
int compareExpiry(bool hasA, qint64 a, bool hasB, qint64 b, PppListViewOptions::ExpSort order)
{
    if (!hasA && !hasB)
        return 0;
    // Missing moments are settled before the direction is looked at, so they stay last when
    // descending too. It also keeps the placeholder values callers pass for a missing moment out
    // of the subtraction below.
    if (!hasA)
        return 1;
    if (!hasB)
        return -1;
    return order == PppListViewOptions::ExpSort::asc ? sign(a - b) : sign(b - a);
}

// The profile flag takes the low bit and the expiry order the bits above it, so each combination
// has its own number: an expSort value of 1 gives 2 without the profile sort and 3 with it.
// hideFree is left out because it filters rows and does not order them.
int sortKeyOf(const PppListViewOptions& o)
{
    return int(o.expSort) * 2 + (o.sortByProfile ? 1 : 0);
}

// The display name alone never causes a sort: with neither option set the list stays in the
// backend's order, and names only break ties within a requested sort.
bool sorts(const PppListViewOptions& o)
{
    return o.sortByProfile || o.expSort != PppListViewOptions::ExpSort::none;
}

} // namespace

QString searchFieldKey(SearchField field)
{
    switch (field) {
    case SearchField::name:
        return u"name"_s;
    case SearchField::username:
        return u"username"_s;
    case SearchField::phone:
        return u"phone"_s;
    case SearchField::note:
        return u"note"_s;
    case SearchField::all:
        break;
    }
    // Also reached by a value outside the enum, which therefore reads as "all".
    return u"all"_s;
}

// Inverts searchFieldKey by trying each field, so the names are spelled in one place only. The
// match is exact: "Name" gives none.
std::optional<SearchField> searchFieldFromKey(const QString& key)
{
    for (SearchField f : allSearchFields())
        if (searchFieldKey(f) == key)
            return f;
    return std::nullopt;
}

bool isWindowView(const QString& view)
{
    return view == u"expiring_soon" || view == u"recently_expired";
}

QList<int> windowChoicesOf(const QString& view)
{
    if (view == u"expiring_soon")
        return {1, 3, 7, 14, 30};
    if (view == u"recently_expired")
        return {3, 7, 14, 30};
    return {};
}

// The whole name must match, so "Default" is free but "default-2" is not.
bool isFreeProfileName(const QString& profile)
{
    return profile.compare(u"admin"_s, Qt::CaseInsensitive) == 0
        || profile.compare(u"default"_s, Qt::CaseInsensitive) == 0;
}

int profileTierRank(const QString& profile)
{
    static const QStringList tiers{
        u"Business"_s, u"More"_s, u"Turbo"_s, u"Standard"_s, u"Plus"_s, u"Economy"_s, u"Light"_s, u"Basic"_s};
    const qsizetype at = tiers.indexOf(profile);
    // Not found ranks 8, one past the last tier, which puts other profiles after all the named
    // ones. The lookup respects case, so "business" ranks 8 as well.
    return at < 0 ? 8 : int(at);
}

bool matchesSearch(const Subscriber& s, const QString& q, SearchField field, bool hideFree)
{
    if (hideFree && isFreeProfileName(s.profile))
        return false;
    // An empty query matches everyone, except in note mode, where it still has to drop the
    // subscribers without a note.
    if (q.isEmpty() && field != SearchField::note)
        return true;
    // Only the field is lowered here. The query must arrive in lower case, since one with a
    // capital letter could not be found in lowered text.
    const auto has = [&q](const QString& text) { return text.toLower().contains(q); };
    switch (field) {
    case SearchField::name:
        return has(s.subscriberName);
    case SearchField::username:
        return has(s.username);
    case SearchField::phone:
        return !s.phone.isEmpty() && has(s.phone);
    case SearchField::note:
        return !s.userNote.isEmpty() && (q.isEmpty() || has(s.userNote));
    case SearchField::all:
        break;
    }
    if (has(s.username) || has(s.subscriberName) || (!s.phone.isEmpty() && has(s.phone)))
        return true;
    return !s.userNote.isEmpty() && has(s.userNote);
}

bool inWindow(const Subscriber& s, const QString& view, int days, const QDateTime& now)
{
    const ParsedExpiry parsed = parsedExpiryOf(s.expirationDate);
    if (!parsed.date)
        return false;
    const qint64 d = parsed.date->toMSecsSinceEpoch();
    const qint64 n = now.toMSecsSinceEpoch();
    const qint64 span = qint64(days) * kDayMs;
    // The two windows meet at `now` without overlap: an expiry exactly at `now` counts as expiring
    // soon, not as expired. The far ends are excluded: with 3 days the span is 259,200,000 ms, and
    // an expiry exactly that far ahead or back is out.
    if (view == u"recently_expired")
        return d < n && d > n - span;
    return d >= n && d < n + span;
}

// Each key decides only when the ones before it tie. Profiles sharing a tier rank, such as two
// unnamed ones at 8, are split by their lowered text, so those of one profile stay together before
// expiry is considered.
int compareSubscribers(const Subscriber& a, const Subscriber& b, const PppListViewOptions& options)
{
    if (options.sortByProfile) {
        if (const int r = profileTierRank(a.profile) - profileTierRank(b.profile))
            return r;
        if (const int c = compareTexts(a.profile.toLower(), b.profile.toLower()))
            return c;
    }
    if (options.expSort != PppListViewOptions::ExpSort::none) {
        const auto da = parsedExpiryOf(a.expirationDate).date;
        const auto db = parsedExpiryOf(b.expirationDate).date;
        if (const int c = compareExpiry(da.has_value(), da ? da->toMSecsSinceEpoch() : 0, db.has_value(),
                db ? db->toMSecsSinceEpoch() : 0, options.expSort))
            return c;
    }
    return compareTexts(displayNameOf(a).toLower(), displayNameOf(b).toLower());
}

QList<Subscriber> buildDisplayList(const QList<Subscriber>& users, const DisplayInputs& in, const QDateTime& now)
{
    const QString q = in.query.toLower();
    const bool window = isWindowView(in.view);
    // A window view searches all fields whatever field is chosen, so a leftover note mode cannot
    // hide subscribers without a note there. rows() applies the same rule and the two must agree.
    const SearchField field = window ? SearchField::all : in.field;
    QList<Subscriber> out;
    for (const Subscriber& s : users)
        if (matchesSearch(s, q, field, in.options.hideFree) && (!window || inWindow(s, in.view, in.windowDays, now)))
            out.append(s);
    if (sorts(in.options))
        std::stable_sort(out.begin(), out.end(),
            [&](const Subscriber& a, const Subscriber& b) { return compareSubscribers(a, b, in.options) < 0; });
    return out;
}

// Only the places come from the old view; the records are the fresh ones. With a, b, c shown and
// d, c, a arriving, the result is a, c, d: b is gone, a and c carry their new data, and d follows.
SubscriberView mergeKeepingOrder(const std::optional<SubscriberView>& old, const SubscriberView& fresh)
{
    if (!old || old->users.isEmpty())
        return fresh;
    QHash<QString, qsizetype> freshAt;
    freshAt.reserve(fresh.users.size());
    // If a user name occurs twice in the fresh view, the later position replaces the earlier one
    // in this map.
    for (qsizetype i = 0; i < fresh.users.size(); ++i)
        freshAt.insert(fresh.users[i].username, i);
    SubscriberView merged;
    merged.view = fresh.view;
    merged.total = fresh.total;
    merged.users.reserve(fresh.users.size());
    QSet<QString> kept;
    kept.reserve(old->users.size());
    for (const Subscriber& was : old->users) {
        const auto it = freshAt.constFind(was.username);
        // The second test stops a user name repeated in the old view from being listed twice.
        if (it == freshAt.cend() || kept.contains(was.username))
            continue;
        kept.insert(was.username);
        merged.users.append(fresh.users[*it]);
    }
    for (const Subscriber& s : fresh.users)
        if (!kept.contains(s.username))
            merged.users.append(s);
    return merged;
}

QString groupThousands(qint64 amount)
{
    const bool negative = amount < 0;
    QString digits = QString::number(negative ? -amount : amount);
    // Commas go in from the right, so the positions still to come are not shifted. 1234567 has 7
    // digits: the comma at 4 gives 1234,567, the one at 1 gives 1,234,567, and -2 ends the loop.
    // Three digits start at 0 and get none.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u"-"_s + digits : digits;
}

// SubscriberDisplayList ------------------------------------------------------------------------

namespace {

// Marks a row without an expiry. Zero could not serve, as it is a real moment, the epoch itself.
constexpr qint64 kNoExpiry = std::numeric_limits<qint64>::min();

// The keys an order compares ahead of the name: tier and profile when asked, then the expiry when
// sorted by it (`expiry` is filled only then); 0 when they tie.
template <typename Keys>
int compareLeadingKeys(const Keys& a, const Keys& b, const QList<qint64>& expiry, int ia, int ib,
    const PppListViewOptions& options, bool byExpiry)
{
    if (options.sortByProfile) {
        if (a.tierRank != b.tierRank)
            return a.tierRank < b.tierRank ? -1 : 1;
        if (a.profileRank != b.profileRank)
            return a.profileRank < b.profileRank ? -1 : 1;
    }
    // Must come before the reads below: without an expiry sort the list may be empty, and indexing
    // it would run past its end.
    if (!byExpiry)
        return 0;
    const qint64 ea = expiry[ia];
    const qint64 eb = expiry[ib];
    return compareExpiry(ea != kNoExpiry, ea, eb != kNoExpiry, eb, options.expSort);
}
constexpr QChar kRowEnd = QChar(0x1);
constexpr QChar kFieldGap = QChar(0x2);

// Reads n digits as a number, or gives -1 if one of them is not a digit. The caller must make sure
// that at + n lies within the text.
int digitsAt(const QString& t, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The expiry as the rules read it; the backend's usual "yyyy-MM-dd HH:mm:ss" without a regular
// expression, anything else through the full reader.
qint64 expiryMsOf(const QString& text)
{
    if (text.size() == 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':'
        && text[16] == u':') {
        const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
        const int h = digitsAt(text, 11, 2), mi = digitsAt(text, 14, 2), sec = digitsAt(text, 17, 2);
        const QDate date(y, mo, d);
        const QTime time(h, mi, sec);
        // A -1 from digitsAt makes a month, day or time part invalid by itself, but QDate accepts
        // negative years, so the year needs its own test. Whatever fails here goes on to the full
        // reader.
        if (y >= 0 && date.isValid() && time.isValid()) {
            // The local midnight of each day once: a local time conversion per row costs more
            // than the rest of the index together.
            static QHash<qint64, qint64> midnights;
            const qint64 day = date.toJulianDay();
            auto it = midnights.constFind(day);
            if (it == midnights.cend()) {
                // Keeps the cache from growing without end over odd dates. Clearing is harmless to
                // `it`, which is set again by the insert.
                if (midnights.size() > 4000)
                    midnights.clear();
                it = midnights.insert(day, QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch());
            }
            // For "2024-05-01 13:30:00" this is the midnight of that day plus 48,600,000 ms.
            return *it + time.msecsSinceStartOfDay();
        }
    }
    const auto parsed = parseExpirationDate(text);
    return parsed ? parsed->toMSecsSinceEpoch() : kNoExpiry;
}

} // namespace

void SubscriberDisplayList::setView(std::shared_ptr<const SubscriberView> view)
{
    // The same pointer means the same view, so everything derived from it stays usable. Another
    // pointer counts as a new view even if its contents are equal.
    if (view == m_view)
        return;
    m_view = std::move(view);
    m_indexed = false;
    m_free.clear();
    m_hasNote.clear();
    m_texts.reset();
    m_sortKeys.clear();
    m_profileKeys = false;
    m_nameRanks = false;
    m_expiry.clear();
    m_orders.clear();
    dropMemo();
}

// The kept results go too, because they hold only under the inputs of the memo. The row index,
// texts and sort orders depend on the view alone and stay.
void SubscriberDisplayList::dropMemo()
{
    m_memoValid = false;
    m_kept.clear();
}

void SubscriberDisplayList::index()
{
    if (m_indexed)
        return;
    m_indexed = true;
    if (!m_view)
        return;
    const qsizetype n = m_view->users.size();
    m_free.resize(n);
    m_hasNote.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const Subscriber& s = m_view->users[i];
        m_free[i] = isFreeProfileName(s.profile);
        m_hasNote[i] = !s.userNote.isEmpty();
    }
}

std::shared_ptr<const SubscriberDisplayList::SearchTexts> SubscriberDisplayList::buildSearchTexts(
    const SubscriberView& view)
{
    // Every field in one pass, each lowered once straight into its text and copied into "all".
    const qsizetype n = view.users.size();
    auto texts = std::make_shared<SearchTexts>();
    FieldText& all = texts->fields[int(SearchField::all)];
    const std::array<SearchField, 4> order{
        SearchField::username, SearchField::name, SearchField::phone, SearchField::note};
    const auto valueOf = [](const Subscriber& s, SearchField f) -> const QString& {
        switch (f) {
        case SearchField::username:
            return s.username;
        case SearchField::name:
            return s.subscriberName;
        case SearchField::phone:
            return s.phone;
        case SearchField::note:
        case SearchField::all:
            break;
        }
        return s.userNote;
    };
    qsizetype total = 0;
    for (SearchField f : order) {
        // Starts at n to leave room for the one mark that follows each row.
        qsizetype chars = n;
        for (const Subscriber& s : view.users)
            chars += valueOf(s, f).size();
        texts->fields[int(f)].text.reserve(chars + 16);
        texts->fields[int(f)].starts.resize(n + 1);
        total += chars;
    }
    all.text.reserve(total + 16);
    all.starts.resize(n + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const Subscriber& s = view.users[i];
        all.starts[i] = all.text.size();
        // The note comes last in this order, so its mark in the combined text is the row end,
        // while the other fields are followed by a field gap. Changing the order means changing
        // that choice as well.
        for (SearchField f : order) {
            FieldText& ft = texts->fields[int(f)];
            const qsizetype start = ft.text.size();
            ft.starts[i] = start;
            appendLowered(ft.text, valueOf(s, f));
            all.text += QStringView(ft.text).mid(start);
            all.text += f == SearchField::note ? kRowEnd : kFieldGap;
            ft.text += kRowEnd;
        }
    }
    for (const QChar c : std::as_const(all.text))
        ++texts->charCounts[c.unicode() % texts->charCounts.size()];
    // The extra entry closes the last row, so every row's text runs from starts[i] to starts[i +
    // 1] without a special case. That slice includes the row's mark.
    for (FieldText& ft : texts->fields)
        ft.starts[n] = ft.text.size();
    return texts;
}

void SubscriberDisplayList::setSearchTexts(
    const std::shared_ptr<const SubscriberView>& view, std::shared_ptr<const SearchTexts> texts)
{
    // Compares the view by pointer, because a worker may finish after the view was replaced, and
    // its row positions would then point at other subscribers.
    if (view == m_view && m_view && texts)
        m_texts = std::move(texts);
}

const SubscriberDisplayList::FieldText& SubscriberDisplayList::fieldText(SearchField field)
{
    // Not built ahead (a small view, or a keystroke before the worker finished): built here.
    if (!m_texts)
        m_texts = m_view ? buildSearchTexts(*m_view) : buildSearchTexts(SubscriberView{});
    return m_texts->fields[int(field)];
}

void SubscriberDisplayList::ensureProfileKeys()
{
    if (m_profileKeys || !m_view)
        return;
    m_profileKeys = true;
    const QList<Subscriber>& users = m_view->users;
    const qsizetype n = users.size();
    m_sortKeys.resize(n);
    // Profiles are few: each one lowered and ranked once.
    QHash<QString, int> profileAt;
    QStringList profilesLower;
    QList<int> tierOf;
    QList<int> profileOf(n);
    for (qsizetype i = 0; i < n; ++i) {
        auto it = profileAt.constFind(users[i].profile);
        if (it == profileAt.cend()) {
            it = profileAt.insert(users[i].profile, int(profilesLower.size()));
            profilesLower.append(users[i].profile.toLower());
            // The tier is taken from the name as written, since tiers match exact case, while the
            // alphabetical rank uses the lowered form.
            tierOf.append(profileTierRank(users[i].profile));
        }
        profileOf[i] = *it;
        m_sortKeys[i].tierRank = tierOf[*it];
    }
    QList<int> profileOrder(profilesLower.size());
    for (int i = 0; i < profileOrder.size(); ++i)
        profileOrder[i] = i;
    std::sort(profileOrder.begin(), profileOrder.end(),
        [&](int a, int b) { return compareTexts(profilesLower[a], profilesLower[b]) < 0; });
    QList<int> profileRank(profilesLower.size());
    // Profiles differing only in case share a rank, so they tie as they do in compareSubscribers.
    // With "Plus", "plus" and "Basic", basic gets 0 and both forms of plus get 1; their tiers
    // still differ, 4 and 8.
    for (int r = 0; r < profileOrder.size(); ++r)
        profileRank[profileOrder[r]] = r > 0 && profilesLower[profileOrder[r]] == profilesLower[profileOrder[r - 1]]
            ? profileRank[profileOrder[r - 1]]
            : r;
    for (qsizetype i = 0; i < n; ++i)
        m_sortKeys[i].profileRank = profileRank[profileOf[i]];
}

void SubscriberDisplayList::ensureSortKeys()
{
    ensureProfileKeys();
    if (m_nameRanks || !m_view)
        return;
    m_nameRanks = true;
    const QList<Subscriber>& users = m_view->users;
    const qsizetype n = users.size();
    // The names lowered into one text, then ranked by one sort of views into it.
    QString names;
    qsizetype chars = 0;
    for (const Subscriber& s : users)
        chars += displayNameOf(s).size();
    names.reserve(chars + 16);
    QList<qsizetype> nameAt(n + 1);
    for (qsizetype i = 0; i < n; ++i) {
        nameAt[i] = names.size();
        appendLowered(names, displayNameOf(users[i]));
    }
    nameAt[n] = names.size();
    const auto nameOf = [&](int i) { return QStringView(names).mid(nameAt[i], nameAt[i + 1] - nameAt[i]); };
    // Each name once; the first four code units packed into an integer settle most comparisons
    // (a name that ends sooner packs zeros, so it still comes first), equal packs compare texts.
    struct ByName
    {
        quint64 head;
        int row; // the first row with the name
    };
    // The keys are views into `names`, so that text must not change from here on.
    QHash<QStringView, int> distinct; // name -> its place in byName
    distinct.reserve(n);
    QList<ByName> byName;
    QList<int> nameOfRow(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView name = nameOf(int(i));
        auto it = distinct.constFind(name);
        if (it == distinct.cend()) {
            quint64 head = 0;
            // "ab" packs as 0061 0062 0000 0000 and "abc" as 0061 0062 0063 0000, so "ab" is
            // smaller. "alice" and "alicia" pack alike in their first four units and go on to the
            // text comparison.
            for (int c = 0; c < 4; ++c)
                head = head << 16 | (c < name.size() ? name[c].unicode() : 0);
            it = distinct.insert(name, int(byName.size()));
            byName.append({head, int(i)});
        }
        nameOfRow[i] = *it;
    }
    QList<int> nameOrder(byName.size());
    for (int i = 0; i < nameOrder.size(); ++i)
        nameOrder[i] = i;
    std::sort(nameOrder.begin(), nameOrder.end(), [&](int a, int b) {
        if (byName[a].head != byName[b].head)
            return byName[a].head < byName[b].head;
        return nameOf(byName[a].row).compare(nameOf(byName[b].row)) < 0;
    });
    QList<int> nameRank(byName.size());
    for (int r = 0; r < nameOrder.size(); ++r)
        nameRank[nameOrder[r]] = r;
    for (qsizetype i = 0; i < n; ++i)
        m_sortKeys[i].nameRank = nameRank[nameOfRow[i]];
}

void SubscriberDisplayList::ensureExpiry()
{
    // The list is its own flag: once filled it is not read again until setView clears it.
    if (!m_expiry.isEmpty() || !m_view)
        return;
    m_expiry.reserve(m_view->users.size());
    for (const Subscriber& s : m_view->users)
        m_expiry.append(expiryMsOf(s.expirationDate));
}

const QList<int>& SubscriberDisplayList::orderFor(const PppListViewOptions& options)
{
    // All options that do not sort share the key -1, whose order is simply 0 to n - 1.
    const int key = sorts(options) ? sortKeyOf(options) : -1;
    auto it = m_orders.find(key);
    if (it != m_orders.end())
        return *it;
    const qsizetype n = m_view ? m_view->users.size() : 0;
    QList<int> order(n);
    for (qsizetype i = 0; i < n; ++i)
        order[i] = int(i);
    if (key >= 0) {
        ensureSortKeys();
        const bool byExpiry = options.expSort != PppListViewOptions::ExpSort::none;
        if (byExpiry)
            ensureExpiry();
        // Ties keep the backend's order: the position is the last key, so a plain sort is stable.
        std::sort(order.begin(), order.end(), [&](int ia, int ib) {
            const SortKeys& a = m_sortKeys[ia];
            const SortKeys& b = m_sortKeys[ib];
            if (const int c = compareLeadingKeys(a, b, m_expiry, ia, ib, options, byExpiry))
                return c < 0;
            if (a.nameRank != b.nameRank)
                return a.nameRank < b.nameRank;
            return ia < ib;
        });
    }
    return *m_orders.insert(key, std::move(order));
}

void SubscriberDisplayList::markRowsHolding(const QString& q, SearchField field)
{
    // fieldText must run first: it builds m_texts when there is none, and the next line reads its
    // character counts.
    const FieldText& ft = fieldText(field);
    orvex::markRowsHolding(ft.text, ft.starts, TextQueryFinder(q, m_texts->charCounts), m_hits);
}

bool SubscriberDisplayList::rowHolds(int row, const QString& q, SearchField field)
{
    const FieldText& ft = fieldText(field);
    const QStringView text = QStringView(ft.text).mid(ft.starts[row], ft.starts[row + 1] - ft.starts[row]);
    return TextQueryFinder(q, m_texts->charCounts).find(text, 0) >= 0;
}

bool SubscriberDisplayList::sameBesidesQuery(const DisplayInputs& in, const QDate& day) const
{
    DisplayInputs other = in;
    // With the query made equal, sameListAs compares everything else.
    other.query = m_memoInputs.query;
    return m_memoValid && other.sameListAs(m_memoInputs) && day == m_memoDay;
}

const QList<int>& SubscriberDisplayList::rows(const DisplayInputs& in, const QDateTime& now)
{
    const bool window = isWindowView(in.view);
    // A window moves with the clock: a list kept from another day is made again.
    const QDate day = window ? now.date() : QDate();
    if (m_memoValid && m_memoInputs.sameListAs(in) && day == m_memoDay)
        return m_memo;
    index();
    const QString q = in.query.toLower();
    // Kept results survive only a change of query. Under another sort, filter, view or day they
    // would list the wrong rows or the wrong order.
    if (!sameBesidesQuery(in, day))
        m_kept.clear();
    m_memoInputs = in;
    m_memoDay = day;
    m_memoValid = true;
    // A query typed before with the same inputs: its result is kept.
    for (qsizetype k = m_kept.size() - 1; k >= 0; --k)
        if (m_kept[k].lowerQuery == q) {
            m_memo = m_kept[k].rows;
            // Moving a reused result to the end makes the first one the least recently used, which
            // is the one dropped when the store is full.
            m_kept.move(k, m_kept.size() - 1);
            return m_memo;
        }
    ++m_builds;
    const SearchField field = window ? SearchField::all : in.field;
    const bool noteMode = field == SearchField::note;

    // A query that holds a kept one can only drop subscribers from its list: the narrowest does.
    const QList<int>* narrowed = nullptr;
    for (const Kept& k : std::as_const(m_kept))
        if (q.contains(k.lowerQuery) && (!narrowed || k.rows.size() < narrowed->size()))
            narrowed = &k.rows;
    // Both sources are already in listed order and the loop below only drops rows, so the result
    // needs no sort. After "al", typing "ali" tests just the rows kept for "al".
    const QList<int> source = narrowed ? *narrowed : orderFor(in.options);
    // The texts join fields and rows with marks no query of those can match; a query holding
    // one is matched the plain way.
    const bool plain = q.contains(kRowEnd) || q.contains(kFieldGap);
    const qsizetype rowCount = m_view ? m_view->users.size() : 0;
    // Many rows left: one scan of the whole text; few: row by row.
    const bool scanAll = !q.isEmpty() && !plain && source.size() > 256 && source.size() * 4 > rowCount;
    if (scanAll)
        markRowsHolding(q, field);
    if (window)
        ensureExpiry();

    const qint64 n = now.toMSecsSinceEpoch();
    const qint64 span = qint64(in.windowDays) * kDayMs;
    const bool recent = in.view == u"recently_expired";
    QList<int> out;
    out.reserve(source.size());
    for (int i : source) {
        if (in.options.hideFree && m_free[i])
            continue;
        if (noteMode && !m_hasNote[i])
            continue;
        if (!q.isEmpty()) {
            // hideFree is passed as false because free profiles were already skipped above.
            const bool holds = plain ? matchesSearch(m_view->users[i], q, field, false)
                : scanAll            ? m_hits[size_t(i)] != 0
                                     : rowHolds(i, q, field);
            if (!holds)
                continue;
        }
        if (window) {
            const qint64 e = m_expiry[i];
            if (e == kNoExpiry)
                continue;
            if (recent ? !(e < n && e > n - span) : !(e >= n && e < n + span))
                continue;
        }
        out.append(i);
    }
    m_memo = std::move(out);
    // A handful of recent results: enough to take back what was typed without a scan.
    constexpr qsizetype kKeptResults = 24;
    if (m_kept.size() >= kKeptResults)
        m_kept.removeFirst();
    m_kept.append({q, m_memo});
    return m_memo;
}

bool SubscriberDisplayList::waitsForSort(const DisplayInputs& in, const QDateTime& now) const
{
    const QDate day = isWindowView(in.view) ? now.date() : QDate();
    if (m_memoValid && m_memoInputs.sameListAs(in) && day == m_memoDay)
        return false;
    // An unsorted list never waits, as its order is only the row numbers.
    return sorts(in.options) && !m_orders.contains(sortKeyOf(in.options));
}

QList<int> SubscriberDisplayList::firstRowsInOrder(const DisplayInputs& in, const QDateTime& now, int head)
{
    // With a query, without a sort or without a view there is no full sort to put off in this way,
    // so rows() answers and does remember its result.
    if (!in.query.isEmpty() || !sorts(in.options) || !m_view)
        return rows(in, now);
    index();
    // Only the profile ranks are made; ensureSortKeys would also rank every name, which is the
    // cost avoided here.
    ensureProfileKeys();
    const bool byExpiry = in.options.expSort != PppListViewOptions::ExpSort::none;
    const bool window = isWindowView(in.view);
    if (byExpiry || window)
        ensureExpiry();
    const bool noteMode = !window && in.field == SearchField::note;
    const qint64 n = now.toMSecsSinceEpoch();
    const qint64 span = qint64(in.windowDays) * kDayMs;
    const bool recent = in.view == u"recently_expired";
    QList<int> out;
    out.reserve(m_view->users.size());
    for (int i = 0; i < m_view->users.size(); ++i) {
        if ((in.options.hideFree && m_free[i]) || (noteMode && !m_hasNote[i]))
            continue;
        if (window) {
            const qint64 e = m_expiry[i];
            if (e == kNoExpiry || (recent ? !(e < n && e > n - span) : !(e >= n && e < n + span)))
                continue;
        }
        out.append(i);
    }
    // The same order as the full sort, names lowered only for the few ties the head meets.
    const auto before = [&](int ia, int ib) {
        if (const int c = compareLeadingKeys(m_sortKeys[ia], m_sortKeys[ib], m_expiry, ia, ib, in.options, byExpiry))
            return c < 0;
        const Subscriber& sa = m_view->users[ia];
        const Subscriber& sb = m_view->users[ib];
        if (const int c = compareTexts(displayNameOf(sa).toLower(), displayNameOf(sb).toLower()))
            return c < 0;
        return ia < ib;
    };
    // Clamps the head to the list: a negative one sorts nothing, and one longer than the list
    // sorts all of it.
    const auto middle = out.begin() + qMin<qsizetype>(qMax(0, head), out.size());
    std::partial_sort(out.begin(), middle, out.end(), before);
    return out;
}

QList<Subscriber> SubscriberDisplayList::subscribers(const DisplayInputs& in, const QDateTime& now)
{
    QList<Subscriber> out;
    if (!m_view)
        return out;
    for (int i : rows(in, now))
        out.append(m_view->users[i]);
    return out;
}

} // namespace orvex
