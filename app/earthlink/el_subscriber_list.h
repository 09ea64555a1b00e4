#pragma once

// What the EarthLink subscriber list shows, kept so that twenty thousand subscribers stay quick: the
// subscribers are classified once per list and minute, their searchable fields lowered once into one
// text, and a keystroke, a filter or a sort only walks those. The rows are the ones `visibleElRows`
// gives for the same inputs.

#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_enums.h"
#include "app/subscribers/text_scan.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace orvex {

// The plans of the subscribers with how many hold each, the most held first (then by name); the
// plan filter list offers them in this order.
struct ElPlanCount
{
    QString plan;
    qsizetype count = 0;
    bool operator==(const ElPlanCount&) const = default;
};
QList<ElPlanCount> elPlanCounts(const QList<ElSubscriber>& subscribers);

// What a list makes of its source before it shows a row: every subscriber classified at one minute
// with the lists' counts, and the sort keys. A large list's is made in a worker
// (`ElSubscriberList::prepare`) and taken by the list that shows the same source (`adopt`).
struct ElListPrepared
{
    QList<ElSubscriber> subscribers;
    QList<ElActiveSession> sessions;
    qint64 minute = -1;
    QList<ElClassified> facts;
    std::array<qint64, 8> counts{};
    QList<qint64> expiryKeys;
    QList<int> planRanks;
};

class ElSubscriberList
{
public:
    // The session's lists; the same lists (their shared data) keep what was made of them.
    void setSource(const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions);
    // Debts per username in whole dinars (`elDebtsByUser`); the same map keeps its texts.
    void setDebts(const QHash<QString, qint64>& debtsByUser);
    void setFilter(ElUsersFilter filter);
    void setQuery(const QString& query);
    void setPrefs(const ElListPrefs& prefs);
    // Only the subscribers of this plan; empty: every plan.
    void setPlan(const QString& plan);
    // How a row is classified; empty: EarthLink's own rule (another panel's list brings its own).
    using Classifier = std::function<ElClassified(const ElSessionLookup&, const ElSubscriber&, const QDateTime&)>;
    void setClassifier(Classifier classifier);
    // The same work as the list does for these lists at `now`, with its own lookup: safe in a worker.
    static ElListPrepared prepare(const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions,
        const Classifier& classifier, const QDateTime& now);
    // Takes what `prepare` made of the present source (the same lists' shared data), by the present
    // classifier; of other lists it takes nothing.
    void adopt(const ElListPrepared& prepared);

    ElUsersFilter filter() const { return m_filter; }
    const QString& query() const { return m_query; }
    const ElListPrefs& prefs() const { return m_prefs; }
    const QString& plan() const { return m_plan; }
    const QList<ElSubscriber>& subscribers() const { return m_subscribers; }
    const QList<ElActiveSession>& sessions() const { return m_sessions; }

    // The rows at `now`, remembered until an input changes or the minute turns.
    const QList<ElListRow>& rows(const QDateTime& now);
    // How many subscribers each ready-made list holds at `now` (by `ElUsersFilter`).
    std::array<qint64, 8> counts(const QDateTime& now);
    // "7,500" for a username owing above 0, else "".
    QString debtTextOf(const QString& userId) const { return m_debtTexts.value(userId); }
    // The address of the subscriber's active session (by lower-cased user id), else "".
    QString sessionIpOf(const QString& userId) const { return m_ipByUser.value(userId.toLower()); }
    // How many times the rows were made anew (not taken from the memo).
    int builds() const { return m_builds; }

private:
    void classify(const QDateTime& now);
    void indexTexts();
    void markHits(const QString& q);

    QList<ElSubscriber> m_subscribers;
    QList<ElActiveSession> m_sessions;
    bool m_hasSource = false;
    Classifier m_classifier;
    QHash<QString, qint64> m_debts;
    bool m_hasDebts = false;
    QHash<QString, QString> m_debtTexts;
    QHash<QString, QString> m_ipByUser;
    ElUsersFilter m_filter = ElUsersFilter::all;
    QString m_query;
    ElListPrefs m_prefs;
    QString m_plan;

    // Per subscriber, at the minute of m_classifiedMinute.
    QList<ElClassified> m_facts;
    qint64 m_classifiedMinute = -1;
    std::array<qint64, 8> m_counts{};
    // Sort keys: expiry (a missing one as 1 January 2100) and the plan's rank among the lowered plans.
    QList<qint64> m_expiryKeys;
    QList<int> m_planRanks;
    bool m_keysMade = false;
    // Every subscriber's lowered user id and display name and his mobile, one row after another.
    QString m_text;
    QList<qsizetype> m_starts;
    TextCharCounts m_charCounts{};
    bool m_indexed = false;
    std::vector<quint8> m_hits;

    QList<ElListRow> m_rows;
    bool m_rowsValid = false;
    int m_builds = 0;
};

} // namespace orvex
