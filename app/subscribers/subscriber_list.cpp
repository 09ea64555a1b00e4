#include "app/subscribers/subscriber_list.h"

#include "app/subscribers/subscriber_format.h"

#include <QSet>
#include <QStringMatcher>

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

int sign(qint64 v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The expiry order of two optional moments: a missing one after a present one in both orders.
int compareExpiry(bool hasA, qint64 a, bool hasB, qint64 b, PppListViewOptions::ExpSort order)
{
    if (!hasA && !hasB)
        return 0;
    if (!hasA)
        return 1;
    if (!hasB)
        return -1;
    return order == PppListViewOptions::ExpSort::asc ? sign(a - b) : sign(b - a);
}

int sortKeyOf(const PppListViewOptions& o)
{
    return int(o.expSort) * 2 + (o.sortByProfile ? 1 : 0);
}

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
    return u"all"_s;
}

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
    return at < 0 ? 8 : int(at);
}

bool matchesSearch(const Subscriber& s, const QString& q, SearchField field, bool hideFree)
{
    if (hideFree && isFreeProfileName(s.profile))
        return false;
    if (q.isEmpty() && field != SearchField::note)
        return true;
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
    if (view == u"recently_expired")
        return d < n && d > n - span;
    return d >= n && d < n + span;
}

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

SubscriberView mergeKeepingOrder(const std::optional<SubscriberView>& old, const SubscriberView& fresh)
{
    if (!old || old->users.isEmpty())
        return fresh;
    QHash<QString, qsizetype> freshAt;
    freshAt.reserve(fresh.users.size());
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
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u"-"_s + digits : digits;
}

// SubscriberDisplayList ------------------------------------------------------------------------

namespace {

constexpr qint64 kNoExpiry = std::numeric_limits<qint64>::min();
constexpr QChar kRowEnd = QChar(0x1);
constexpr QChar kFieldGap = QChar(0x2);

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
        if (y >= 0 && date.isValid() && time.isValid()) {
            // The local midnight of each day once: a local time conversion per row costs more
            // than the rest of the index together.
            static QHash<qint64, qint64> midnights;
            const qint64 day = date.toJulianDay();
            auto it = midnights.constFind(day);
            if (it == midnights.cend()) {
                if (midnights.size() > 4000)
                    midnights.clear();
                it = midnights.insert(day, QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch());
            }
            return *it + time.msecsSinceStartOfDay();
        }
    }
    const auto parsed = parseExpirationDate(text);
    return parsed ? parsed->toMSecsSinceEpoch() : kNoExpiry;
}

} // namespace

void SubscriberDisplayList::setView(std::shared_ptr<const SubscriberView> view)
{
    if (view == m_view)
        return;
    m_view = std::move(view);
    m_indexed = false;
    m_free.clear();
    m_hasNote.clear();
    m_texts.reset();
    m_sortKeys.clear();
    m_expiry.clear();
    m_orders.clear();
    m_memoValid = false;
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
    // Every field in one pass, each lower-cased once.
    const qsizetype n = view.users.size();
    FieldText all, name, username, phone, note;
    for (FieldText* ft : {&all, &name, &username, &phone, &note})
        ft->starts.resize(n + 1);
    all.text.reserve(n * 48);
    for (qsizetype i = 0; i < n; ++i) {
        const Subscriber& s = view.users[i];
        const QString u = s.username.toLower();
        const QString nm = s.subscriberName.toLower();
        const QString ph = s.phone.toLower();
        const QString nt = s.userNote.toLower();
        const auto add = [i](FieldText& ft, const QString& text) {
            ft.starts[i] = ft.text.size();
            ft.text += text;
            ft.text += kRowEnd;
        };
        add(username, u);
        add(name, nm);
        add(phone, ph);
        add(note, nt);
        add(all, u + kFieldGap + nm + kFieldGap + ph + kFieldGap + nt);
    }
    for (FieldText* ft : {&all, &name, &username, &phone, &note})
        ft->starts[n] = ft->text.size();
    auto texts = std::make_shared<SearchTexts>();
    texts->fields.insert(int(SearchField::all), std::move(all));
    texts->fields.insert(int(SearchField::name), std::move(name));
    texts->fields.insert(int(SearchField::username), std::move(username));
    texts->fields.insert(int(SearchField::phone), std::move(phone));
    texts->fields.insert(int(SearchField::note), std::move(note));
    return texts;
}

void SubscriberDisplayList::setSearchTexts(
    const std::shared_ptr<const SubscriberView>& view, std::shared_ptr<const SearchTexts> texts)
{
    if (view == m_view && m_view && texts)
        m_texts = std::move(texts);
}

const SubscriberDisplayList::FieldText& SubscriberDisplayList::fieldText(SearchField field)
{
    // Not built ahead (a small view, or a keystroke before the worker finished): built here.
    if (!m_texts)
        m_texts = m_view ? buildSearchTexts(*m_view) : std::make_shared<SearchTexts>();
    static const FieldText empty{QString(), {0}};
    const auto it = m_texts->fields.constFind(int(field));
    return it == m_texts->fields.cend() ? empty : *it;
}

void SubscriberDisplayList::ensureSortKeys()
{
    if (!m_sortKeys.isEmpty() || !m_view)
        return;
    m_sortKeys.reserve(m_view->users.size());
    for (const Subscriber& s : m_view->users)
        m_sortKeys.append({s.profile.toLower(), displayNameOf(s).toLower(), profileTierRank(s.profile)});
}

void SubscriberDisplayList::ensureExpiry()
{
    if (!m_expiry.isEmpty() || !m_view)
        return;
    m_expiry.reserve(m_view->users.size());
    for (const Subscriber& s : m_view->users)
        m_expiry.append(expiryMsOf(s.expirationDate));
}

const QList<int>& SubscriberDisplayList::orderFor(const PppListViewOptions& options)
{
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
        if (options.expSort != PppListViewOptions::ExpSort::none)
            ensureExpiry();
        std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
            const SortKeys& a = m_sortKeys[ia];
            const SortKeys& b = m_sortKeys[ib];
            if (options.sortByProfile) {
                if (a.tierRank != b.tierRank)
                    return a.tierRank < b.tierRank;
                if (const int c = compareTexts(a.profileLower, b.profileLower))
                    return c < 0;
            }
            if (options.expSort != PppListViewOptions::ExpSort::none) {
                const qint64 ea = m_expiry[ia];
                const qint64 eb = m_expiry[ib];
                if (const int c = compareExpiry(ea != kNoExpiry, ea, eb != kNoExpiry, eb, options.expSort))
                    return c < 0;
            }
            return compareTexts(a.displayLower, b.displayLower) < 0;
        });
    }
    return *m_orders.insert(key, std::move(order));
}

QList<bool> SubscriberDisplayList::rowsHolding(const QString& q, SearchField field)
{
    const FieldText& ft = fieldText(field);
    QList<bool> hit(ft.starts.size() - 1, false);
    const QStringMatcher matcher(q);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = matcher.indexIn(ft.text, from);
        if (at < 0)
            break;
        const auto row = std::upper_bound(ft.starts.cbegin(), ft.starts.cend(), at) - ft.starts.cbegin() - 1;
        hit[row] = true;
        from = ft.starts[row + 1];
    }
    return hit;
}

bool SubscriberDisplayList::rowHolds(int row, const QString& q, SearchField field)
{
    const FieldText& ft = fieldText(field);
    return QStringView(ft.text).mid(ft.starts[row], ft.starts[row + 1] - ft.starts[row]).contains(q);
}

const QList<int>& SubscriberDisplayList::rows(const DisplayInputs& in, const QDateTime& now)
{
    if (m_memoValid && m_memoInputs.sameListAs(in))
        return m_memo;
    index();
    ++m_builds;
    const QString q = in.query.toLower();
    const bool window = isWindowView(in.view);
    const SearchField field = window ? SearchField::all : in.field;
    const bool noteMode = field == SearchField::note;

    // A longer query that holds the last one can only drop subscribers from the last list.
    DisplayInputs widened = in;
    widened.query = m_memoInputs.query;
    const bool narrows = m_memoValid && widened.sameListAs(m_memoInputs) && q.contains(m_memoInputs.query.toLower());
    const QList<int> source = narrows ? m_memo : orderFor(in.options);
    // A long list is scanned once as a whole; a short one row by row.
    QList<bool> hits;
    const bool scanAll = !q.isEmpty() && source.size() > 256;
    if (scanAll)
        hits = rowsHolding(q, field);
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
        if (!q.isEmpty() && !(scanAll ? hits[i] : rowHolds(i, q, field)))
            continue;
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
    m_memoInputs = in;
    m_memoValid = true;
    return m_memo;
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
