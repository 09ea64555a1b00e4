#pragma once

#include "app/base/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// The pseudo-interface of the whole (the main interface, all subscribers) in a series read.
inline constexpr QLatin1StringView kUsageTotalInterface("__total");

// One watched interface of a totals reply, its counts in bytes.
struct TrafficUsageInterface
{
    QString name;
    QString label;
    QString role = QStringLiteral("feeder"); // "main" marks the graph's main interface
    qint64 down = 0;
    qint64 up = 0;

    bool isMain() const { return role == u"main"; }
    static TrafficUsageInterface fromJson(const JsonObject& json);
};

// The counted traffic of a router over a range of days.
struct TrafficUsageTotals
{
    bool watching = false;
    QList<TrafficUsageInterface> ifaces;
    qint64 down = 0;
    qint64 up = 0;
    std::optional<QDateTime> since;

    bool hasMain() const;
    static TrafficUsageTotals fromJson(const JsonObject& json);
};

// One bucket of a series: its start and the bytes down and up.
struct UsageBucket
{
    QDateTime t;
    qint64 down = 0;
    qint64 up = 0;
};

// The counted traffic of one interface by hour, day or month (the backend chooses the bucket).
struct TrafficUsageSeries
{
    QString bucket = QStringLiteral("day");
    QList<UsageBucket> points;

    static TrafficUsageSeries fromJson(const JsonObject& json);
};

// A moment from epoch seconds given as a number or a text; none unless it is above 0.
std::optional<QDateTime> usageEpoch(const JsonValue* value);

// The periods the counters offer, in their order.
enum class UsagePeriod { today, yesterday, d7, month, lastMonth, d30, custom };
inline constexpr UsagePeriod kUsagePeriods[] = {UsagePeriod::today, UsagePeriod::yesterday, UsagePeriod::d7,
    UsagePeriod::month, UsagePeriod::lastMonth, UsagePeriod::d30, UsagePeriod::custom};

struct DateRange
{
    QDate from;
    QDate to;
    bool operator==(const DateRange&) const = default;
};

// The inclusive days of a period on the local calendar of `now`. Days are counted on the calendar,
// so a range across a change of clocks starts on the right day.
DateRange usagePeriodRange(UsagePeriod period, const std::optional<DateRange>& custom, const QDateTime& now);
// The days of a range, both ends counted.
qint64 usagePeriodDays(const DateRange& range);
// A date as the backend takes it: year-month-day, the year at least four digits.
QString usageWireDate(const QDate& date);
// A date as the screen writes it: day/month/year without leading zeros.
QString usageDateText(const QDate& date);
// The label of a time bucket: "hour" gives "HH:00", "month" "M/YYYY", anything else "D/M".
QString chartTimeLabel(const QString& bucket, const QDateTime& t);

// The bytes a day of a range carried on average, each end whole (the remainder dropped); none for a
// single day or a range that counted nothing.
struct DailyAverage
{
    qint64 down = 0;
    qint64 up = 0;
};
std::optional<DailyAverage> dailyAverage(const TrafficUsageTotals& totals, const DateRange& range);

// A feeder of the totals with its share of the largest feeder (the bar) and of their sum (percent).
struct FeederShare
{
    TrafficUsageInterface iface;
    double share = 0;
    int percent = 0;
};
// The feeders (every interface but the main ones), largest download first.
QList<FeederShare> feederShares(const TrafficUsageTotals& totals);

// Counting began under 30 minutes ago and has counted nothing yet.
bool isCountingJustStarted(const TrafficUsageTotals& totals, const QDateTime& now);

} // namespace orvex
