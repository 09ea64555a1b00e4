/*
 * Keeps the subscriber list in layers, so that a change redoes only what depends on it. Setters
 * store an input and mark the layers it touches as stale; `rows` and `counts` then classify for
 * the current minute, and `rows` filters and sorts on top of that. The search text and the sort
 * keys are made at first need and last until the subscribers change. For a large list, `prepare`
 * does the classifying and the keys ahead without touching a list object, and `adopt` takes the
 * result if the source is still the same.
 */
#include "app/earthlink/el_subscriber_list.h"

#include "app/base/local_instants.h"
#include "app/earthlink/el_enums.h"

#include <QLocale>
#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Marks that no query of the search field holds: between a row's fields and after a row.
constexpr QChar kElFieldGap = QChar(0x1);
constexpr QChar kElRowEnd = QChar(0x2);

// Times within one minute give the same number, and so share one classification: 59,999 ms gives 0
// and 60,000 ms gives 1.
qint64 minuteOf(const QDateTime& now)
{
    return now.toMSecsSinceEpoch() / 60'000;
}

QString thousandsText(qint64 amount)
{
    static const QLocale english(QLocale::English);
    return english.toString(amount);
}

// Compares the shared buffers, not the elements, so it costs the same at any length. Equal lists
// in separate buffers count as different, which only costs a rebuild. The member list holds on to
// its buffer, so that address cannot be reused by another list meanwhile.
template <typename T> bool sameListData(const QList<T>& a, const QList<T>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

void classifyRows(const QList<ElSubscriber>& subscribers, const ElSessionLookup& lookup,
    const ElSubscriberList::Classifier& classifier, const QDateTime& now, QList<ElClassified>& facts,
    std::array<qint64, 8>& counts)
{
    facts.resize(subscribers.size());
    counts = {};
    ElClassifyPass pass(now);
    for (qsizetype i = 0; i < subscribers.size(); ++i) {
        facts[i] = classifier ? classifier(lookup, subscribers.at(i), now) : pass.classify(lookup, subscribers.at(i));
        // There is no break: one subscriber can count in several lists, so the counts need not add
        // up to the number of subscribers.
        for (ElUsersFilter f : kElUsersFilters)
            if (facts[i].inList(f))
                ++counts[size_t(f)];
    }
}

// Expiry (a missing one as 1 January 2100) and the plan's rank among the lowered plans.
void makeSortKeys(const QList<ElSubscriber>& subscribers, QList<qint64>& expiryKeys, QList<int>& planRanks)
{
    static const qint64 farFuture = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qsizetype n = subscribers.size();
    expiryKeys.resize(n);
    planRanks.resize(n);
    // Plans are few: each lowered and ranked once, in plain text order.
    QMap<QString, int> plans;
    QHash<QString, QString> lowered;
    LocalInstants local;
    for (const ElSubscriber& s : subscribers) {
        // Thousands of rows share a few plans, so each spelling is lowered once.
        if (!lowered.contains(s.accountName))
            lowered.insert(s.accountName, s.accountName.toLower());
    }
    for (const QString& l : std::as_const(lowered))
        plans.insert(l, 0);
    int rank = 0;
    // Ranks are given only once every plan is in, because the map walks its keys in order. Plans
    // "Gold", "gold" and "Basic" give basic 0 and gold 1, so both spellings of gold sort together.
    for (auto it = plans.begin(); it != plans.end(); ++it)
        it.value() = rank++;
    for (qsizetype i = 0; i < n; ++i) {
        const ElSubscriber& s = subscribers.at(i);
        expiryKeys[i] = s.expiresAt ? local.msOf(*s.expiresAt) : farFuture;
        planRanks[i] = plans.value(lowered.value(s.accountName));
    }
}

} // namespace

void ElSubscriberList::setSource(const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions)
{
    // Two empty lists can share the same null buffer, so the flag makes sure that the first source
    // is taken in even when it is empty.
    const bool sameSubscribers = m_hasSource && sameListData(subscribers, m_subscribers);
    const bool sameSessions = m_hasSource && sameListData(sessions, m_sessions);
    if (sameSubscribers && sameSessions)
        return;
    m_hasSource = true;
    if (!sameSubscribers) {
        m_subscribers = subscribers;
        m_keysMade = false;
        m_indexed = false;
    }
    if (!sameSessions) {
        m_sessions = sessions;
        m_ipByUser.clear();
        m_ipByUser.reserve(sessions.size());
        // A session without an address is skipped, so it cannot hide the address of the user's
        // other session. Of several with one, the last wins.
        for (const ElActiveSession& s : sessions)
            if (!s.ip.isEmpty())
                m_ipByUser.insert(s.userId.toLower(), s.ip);
    }
    // Classification reads both lists, so a change in either one makes it stale.
    m_classifiedMinute = -1;
    m_rowsValid = false;
}

void ElSubscriberList::setDebts(const QHash<QString, qint64>& debtsByUser)
{
    if (m_hasDebts && debtsByUser.isSharedWith(m_debts))
        return;
    m_hasDebts = true;
    m_debts = debtsByUser;
    m_debtTexts.clear();
    // Only debts above 0 get a text, so this map also serves `rows` as the set of debtors.
    for (auto it = debtsByUser.cbegin(); it != debtsByUser.cend(); ++it)
        if (it.value() > 0)
            m_debtTexts.insert(it.key(), thousandsText(it.value()));
    // Debts decide which rows are shown only under this preference; otherwise the rows stand and
    // the texts are looked up on demand.
    if (m_prefs.debtorsOnly)
        m_rowsValid = false;
}

void ElSubscriberList::setFilter(ElUsersFilter filter)
{
    if (filter != m_filter) {
        m_filter = filter;
        m_rowsValid = false;
    }
}

void ElSubscriberList::setQuery(const QString& query)
{
    if (query != m_query) {
        m_query = query;
        m_rowsValid = false;
    }
}

void ElSubscriberList::setPlan(const QString& plan)
{
    if (plan != m_plan) {
        m_plan = plan;
        m_rowsValid = false;
    }
}

QList<ElPlanCount> elPlanCounts(const QList<ElSubscriber>& subscribers)
{
    QHash<QString, qsizetype> counts;
    for (const ElSubscriber& s : subscribers)
        if (!s.accountName.trimmed().isEmpty())
            ++counts[s.accountName];
    QList<ElPlanCount> out;
    out.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    // The name settles equal counts; without it the hash's arbitrary order would show through.
    std::sort(out.begin(), out.end(), [](const ElPlanCount& a, const ElPlanCount& b) {
        return a.count != b.count ? a.count > b.count : a.plan < b.plan;
    });
    return out;
}

void ElSubscriberList::setPrefs(const ElListPrefs& prefs)
{
    if (!(prefs == m_prefs)) {
        m_prefs = prefs;
        m_rowsValid = false;
    }
}

void ElSubscriberList::setClassifier(Classifier classifier)
{
    // Two `std::function` objects cannot be compared, so every call makes the classification
    // stale. The sort keys do not depend on the classifier and stay.
    m_classifier = std::move(classifier);
    m_classifiedMinute = -1;
    m_rowsValid = false;
}

void ElSubscriberList::classify(const QDateTime& now)
{
    const qint64 minute = minuteOf(now);
    if (minute == m_classifiedMinute)
        return;
    m_classifiedMinute = minute;
    m_rowsValid = false;
    classifyRows(m_subscribers, sessionLookupOf(m_sessions), m_classifier, now, m_facts, m_counts);
}

ElListPrepared ElSubscriberList::prepare(const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions,
    const Classifier& classifier, const QDateTime& now)
{
    ElListPrepared p;
    // Holding the lists shares their buffers, and it is by those buffers that `adopt` recognises
    // the source.
    p.subscribers = subscribers;
    p.sessions = sessions;
    p.minute = minuteOf(now);
    classifyRows(subscribers, buildSessionLookup(sessions), classifier, now, p.facts, p.counts);
    makeSortKeys(subscribers, p.expiryKeys, p.planRanks);
    return p;
}

void ElSubscriberList::adopt(const ElListPrepared& prepared)
{
    // The classifier is not compared here: the caller must have given `prepare` the one now set.
    if (!m_hasSource || !sameListData(prepared.subscribers, m_subscribers)
        || !sameListData(prepared.sessions, m_sessions))
        return;
    // Facts already made for that minute are kept. If the minute has turned since `prepare`, the
    // next `rows` classifies anew, while the adopted sort keys remain good.
    if (prepared.minute != m_classifiedMinute && prepared.facts.size() == m_subscribers.size()) {
        m_facts = prepared.facts;
        m_counts = prepared.counts;
        m_classifiedMinute = prepared.minute;
        m_rowsValid = false;
    }
    if (!m_keysMade && prepared.expiryKeys.size() == m_subscribers.size()) {
        m_expiryKeys = prepared.expiryKeys;
        m_planRanks = prepared.planRanks;
        m_keysMade = true;
    }
}

void ElSubscriberList::indexTexts()
{
    if (m_indexed)
        return;
    m_indexed = true;
    const qsizetype n = m_subscribers.size();
    qsizetype chars = 0;
    // The 3 are the two field gaps and the row end. Lowering can change a text's length, so the
    // sum is only a reservation.
    for (const ElSubscriber& s : std::as_const(m_subscribers))
        chars += s.userId.size() + s.displayName.size() + s.mobile.size() + 3;
    m_text.clear();
    m_text.reserve(chars + 16);
    m_starts.resize(n + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const ElSubscriber& s = m_subscribers.at(i);
        // Row i runs from its start to the next row's start. "Ali", "Ali K" and "077" take
        // 3+1+5+1+3+1 = 14 characters, so the second row starts at 14. The extra last entry closes
        // the final row.
        m_starts[i] = m_text.size();
        appendLowered(m_text, s.userId);
        m_text += kElFieldGap;
        appendLowered(m_text, s.displayName);
        m_text += kElFieldGap;
        // The mobile is matched as it stands.
        m_text += s.mobile;
        m_text += kElRowEnd;
    }
    m_starts[n] = m_text.size();
    m_charCounts = {};
    countTextChars(m_charCounts, m_text);
}

void ElSubscriberList::markHits(const QString& q)
{
    // The query must arrive trimmed and lowered, as `rows` passes it. The text is built here, so a
    // list that is not searched does not pay for it.
    indexTexts();
    markRowsHolding(m_text, m_starts, TextQueryFinder(q, m_charCounts), m_hits);
}

std::array<qint64, 8> ElSubscriberList::counts(const QDateTime& now)
{
    classify(now);
    return m_counts;
}

const QList<ElListRow>& ElSubscriberList::rows(const QDateTime& now)
{
    // This has to come before the memo check, because a new minute clears `m_rowsValid`. The
    // returned reference is to the memo itself, which the next rebuild overwrites.
    classify(now);
    if (m_rowsValid)
        return m_rows;
    m_rowsValid = true;
    ++m_builds;
    const QString q = m_query.trimmed().toLower();
    // A query holding a mark of the joined text is matched field by field.
    const bool plain = q.contains(kElFieldGap) || q.contains(kElRowEnd);
    if (!q.isEmpty() && !plain)
        markHits(q);
    m_rows.clear();
    for (qsizetype i = 0; i < m_subscribers.size(); ++i) {
        const ElClassified& c = m_facts[i];
        if (!c.inList(m_filter))
            continue;
        if (m_prefs.debtorsOnly && !m_debtTexts.contains(m_subscribers.at(i).userId))
            continue;
        // The plan filter compares the exact spelling, unlike the plan sort, which ignores case.
        if (!m_plan.isEmpty() && m_subscribers.at(i).accountName != m_plan)
            continue;
        // The hits are read only when `markHits` has just run for this query.
        if (!q.isEmpty() && !(plain ? elMatchesQuery(m_subscribers.at(i), q) : m_hits[size_t(i)] != 0))
            continue;
        m_rows.append({i, c.standing, c.conn});
    }
    // These three lists are put in expiry order even when no sort is chosen; the others then keep
    // the source's order.
    const bool window
        = m_filter == ElUsersFilter::soon || m_filter == ElUsersFilter::recent || m_filter == ElUsersFilter::expired;
    if (!m_prefs.byPlan && m_prefs.sort == ElListPrefs::ExpirySort::none && !window)
        return m_rows;
    if (!m_keysMade) {
        m_keysMade = true;
        makeSortKeys(m_subscribers, m_expiryKeys, m_planRanks);
    }
    // A chosen sort wins over that default: `soon` with none gives ascending, `soon` with desc
    // stays descending.
    const ElListPrefs::ExpirySort order
        = m_prefs.sort == ElListPrefs::ExpirySort::none && window ? ElListPrefs::ExpirySort::asc : m_prefs.sort;
    const bool byPlan = m_prefs.byPlan;
    // The plan comes first when asked for, and expiry orders the rows within a plan. The sort is
    // stable, so rows that tie keep the source's order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ElListRow& a, const ElListRow& b) {
        if (byPlan && m_planRanks[a.index] != m_planRanks[b.index])
            return m_planRanks[a.index] < m_planRanks[b.index];
        if (order == ElListPrefs::ExpirySort::asc)
            return m_expiryKeys[a.index] < m_expiryKeys[b.index];
        if (order == ElListPrefs::ExpirySort::desc)
            return m_expiryKeys[a.index] > m_expiryKeys[b.index];
        return false;
    });
    return m_rows;
}

} // namespace orvex
