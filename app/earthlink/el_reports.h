#pragma once

// The figures of the EarthLink reports page: the counts made on the device from the session's
// subscribers (by status, by plan, renewals this month and last month), the panel's subscription
// report and its affiliate group.

#include "app/base/json.h"
#include "app/earthlink/el_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class EarthlinkClient;

struct ElCount
{
    QString name;
    qint64 count = 0;
    bool operator==(const ElCount&) const = default;
};

struct ElReportCounts
{
    // Each largest first (ties in the order first met).
    QList<ElCount> byStatus;
    QList<ElCount> byPlan;
    QList<ElCount> renewalsThisMonth;
    QList<ElCount> renewalsLastMonth;
    qint64 renewedThisMonth = 0;
    qint64 renewedLastMonth = 0;
};

// One pass over the rows; the previous month of January is December of the year before.
ElReportCounts countElReports(const QList<ElSubscriber>& rows, const QDateTime& now, const QString& lang);
// A counts card's row names: the first entries in order, then those of the second not yet listed.
QStringList countsCardNames(const QList<ElCount>& first, const QList<ElCount>& second = {});
qint64 countOf(const QList<ElCount>& entries, const QString& name);

// An affiliate hierarchy split at "\" and "/", its parts trimmed, the empty ones dropped, joined by " › ".
QString elHierarchyText(const QString& hierarchy);

// "reports/usersSubscriptions" (a read-only POST); an answer that is no object gives an empty one.
QCoro::Task<JsonObject> fetchSubscriptionReport(std::shared_ptr<EarthlinkClient> client);

} // namespace orvex
