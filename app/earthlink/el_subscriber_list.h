#pragma once

// What the EarthLink subscriber list shows, kept so that twenty thousand subscribers stay quick: the
// subscribers are classified once per list and minute, their searchable fields lowered once into one
// text, and a keystroke, a filter or a sort only walks those. The rows are the ones `visibleElRows`
// gives for the same inputs.

#include "app/earthlink/el_classify.h"
#include "app/subscribers/text_scan.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace orvex {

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
    // How a row is classified; empty: EarthLink's own rule (another panel's list brings its own).
    using Classifier = std::function<ElClassified(const ElSessionLookup&, const ElSubscriber&, const QDateTime&)>;
    void setClassifier(Classifier classifier);

    ElUsersFilter filter() const { return m_filter; }
    const QString& query() const { return m_query; }
    const ElListPrefs& prefs() const { return m_prefs; }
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
