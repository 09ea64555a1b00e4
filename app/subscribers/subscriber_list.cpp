#include "app/subscribers/subscriber_list.h"

#include "app/subscribers/subscriber_format.h"

#include <QSet>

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

void SubscriberDisplayList::setView(std::shared_ptr<const SubscriberView> view)
{
    if (view == m_view)
        return;
    m_view = std::move(view);
    m_rows.clear();
    m_orders.clear();
    m_indexed = false;
    m_memoValid = false;
}

void SubscriberDisplayList::index()
{
    if (m_indexed)
        return;
    m_indexed = true;
    if (!m_view)
        return;
    m_rows.reserve(m_view->users.size());
    for (const Subscriber& s : m_view->users) {
        Row r;
        r.username = s.username.toLower();
        r.name = s.subscriberName.toLower();
        r.phone = s.phone.toLower();
        r.note = s.userNote.toLower();
        r.profileLower = s.profile.toLower();
        r.freeProfile = isFreeProfileName(s.profile);
        r.tierRank = profileTierRank(s.profile);
        const ParsedExpiry parsed = parsedExpiryOf(s.expirationDate);
        r.hasExpiry = parsed.date.has_value();
        r.expiryMs = r.hasExpiry ? parsed.date->toMSecsSinceEpoch() : 0;
        r.displayLower = displayNameOf(s).toLower();
        m_rows.append(std::move(r));
    }
}

const QList<int>& SubscriberDisplayList::orderFor(const PppListViewOptions& options)
{
    const int key = sorts(options) ? sortKeyOf(options) : -1;
    auto it = m_orders.find(key);
    if (it != m_orders.end())
        return *it;
    QList<int> order(m_rows.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    if (key >= 0)
        std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
            const Row& a = m_rows[ia];
            const Row& b = m_rows[ib];
            if (options.sortByProfile) {
                if (a.tierRank != b.tierRank)
                    return a.tierRank < b.tierRank;
                if (const int c = compareTexts(a.profileLower, b.profileLower))
                    return c < 0;
            }
            if (options.expSort != PppListViewOptions::ExpSort::none)
                if (const int c = compareExpiry(a.hasExpiry, a.expiryMs, b.hasExpiry, b.expiryMs, options.expSort))
                    return c < 0;
            return compareTexts(a.displayLower, b.displayLower) < 0;
        });
    return *m_orders.insert(key, std::move(order));
}

bool SubscriberDisplayList::matches(const Row& r, const QString& q, SearchField field, bool hideFree) const
{
    if (hideFree && r.freeProfile)
        return false;
    if (q.isEmpty() && field != SearchField::note)
        return true;
    switch (field) {
    case SearchField::name:
        return r.name.contains(q);
    case SearchField::username:
        return r.username.contains(q);
    case SearchField::phone:
        return !r.phone.isEmpty() && r.phone.contains(q);
    case SearchField::note:
        return !r.note.isEmpty() && (q.isEmpty() || r.note.contains(q));
    case SearchField::all:
        break;
    }
    return r.username.contains(q) || r.name.contains(q) || (!r.phone.isEmpty() && r.phone.contains(q))
        || (!r.note.isEmpty() && r.note.contains(q));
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

    // A longer query that holds the last one can only drop subscribers from the last list.
    DisplayInputs widened = in;
    widened.query = m_memoInputs.query;
    const bool narrows = m_memoValid && widened.sameListAs(m_memoInputs) && q.contains(m_memoInputs.query.toLower());
    const QList<int> source = narrows ? m_memo : orderFor(in.options);

    const qint64 n = now.toMSecsSinceEpoch();
    const qint64 span = qint64(in.windowDays) * kDayMs;
    const bool recent = in.view == u"recently_expired";
    QList<int> out;
    out.reserve(source.size());
    for (int i : source) {
        const Row& r = m_rows[i];
        if (!matches(r, q, field, in.options.hideFree))
            continue;
        if (window) {
            if (!r.hasExpiry)
                continue;
            const bool in
                = recent ? (r.expiryMs < n && r.expiryMs > n - span) : (r.expiryMs >= n && r.expiryMs < n + span);
            if (!in)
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
