/*
 * Computes the figures of the EarthLink reports page. countElReports passes over the subscribers
 * once, tallies names with addTo and sorts every table with largestFirst at the end.
 * countsCardNames and countOf then let two such tables be shown side by side, one giving the row
 * names and the other a name's count in either table. The subscription report is fetched
 * separately and does not enter these counts.
 */
#include "app/earthlink/el_reports.h"

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_subscriber_texts.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// New names go to the end, so before sorting the table is in the order first met.
void addTo(QList<ElCount>& table, const QString& name)
{
    for (ElCount& entry : table) {
        if (entry.name == name) {
            ++entry.count;
            return;
        }
    }
    table.append({name, 1});
}

void largestFirst(QList<ElCount>& table)
{
    // The sort must be stable, or equal counts would lose the order that addTo gave them.
    std::stable_sort(table.begin(), table.end(), [](const ElCount& a, const ElCount& b) { return a.count > b.count; });
}

} // namespace

ElReportCounts countElReports(const QList<ElSubscriber>& rows, const QDateTime& now, const QString& lang)
{
    ElReportCounts out;
    const QDate today = now.date();
    // Starts from the first of the month, as only the year and month are compared below.
    const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
    for (const ElSubscriber& row : rows) {
        const QString plan = row.accountName.trimmed();
        if (!plan.isEmpty())
            addTo(out.byPlan, plan);
        // Every row is counted here, a blank status under a dash, so these counts add up to the
        // number of rows. Statuses with the same label in `lang` share one entry.
        addTo(out.byStatus, row.accountStatus.trimmed().isEmpty() ? u"—"_s : elStatusText(row.accountStatus, lang));
        if (!row.lastRefill)
            continue;
        const QDate refill = row.lastRefill->date();
        if (refill.year() == today.year() && refill.month() == today.month()) {
            // Counted even without a plan name, so this total can exceed the sum of the table by
            // plan.
            ++out.renewedThisMonth;
            if (!plan.isEmpty())
                addTo(out.renewalsThisMonth, plan);
        }
        if (refill.year() == previous.year() && refill.month() == previous.month()) {
            ++out.renewedLastMonth;
            if (!plan.isEmpty())
                addTo(out.renewalsLastMonth, plan);
        }
    }
    largestFirst(out.byStatus);
    largestFirst(out.byPlan);
    largestFirst(out.renewalsThisMonth);
    largestFirst(out.renewalsLastMonth);
    return out;
}

QStringList countsCardNames(const QList<ElCount>& first, const QList<ElCount>& second)
{
    QStringList names;
    for (const ElCount& entry : first)
        names.append(entry.name);
    for (const ElCount& entry : second)
        if (!names.contains(entry.name))
            names.append(entry.name);
    return names;
}

qint64 countOf(const QList<ElCount>& entries, const QString& name)
{
    for (const ElCount& entry : entries)
        if (entry.name == name)
            return entry.count;
    return 0;
}

QString elHierarchyText(const QString& hierarchy)
{
    QStringList parts;
    // Doubled or trailing separators leave empty parts, which are dropped: "north//shop1/" gives
    // "north › shop1".
    for (const QString& part : hierarchy.split(QRegularExpression(u"[\\\\/]"_s)))
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            parts.append(trimmed);
    return parts.join(u" › "_s);
}

QCoro::Task<JsonObject> fetchSubscriptionReport(std::shared_ptr<EarthlinkClient> client)
{
    auto reading = client->postForm(u"reports/usersSubscriptions"_s, JsonObject{});
    const JsonValue answer = co_await reading;
    co_return answer.is_object() ? answer.get_object() : JsonObject{};
}

} // namespace orvex
