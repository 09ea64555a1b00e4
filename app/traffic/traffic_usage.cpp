/*
 * Reads the backend's traffic counts from JSON and does the arithmetic behind the counters screen.
 * A period becomes a range of calendar days, whose ends are written for the wire; the totals that
 * come back feed the daily average, the feeders' shares and the check for a fresh start, while a
 * series gives the chart its buckets and their labels. Functions that depend on the current time
 * take it as a parameter.
 */
#include "app/traffic/traffic_usage.h"

#include "app/base/json_read.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

std::optional<QDateTime> usageEpoch(const JsonValue* value)
{
    const qint64 seconds = intFromNumberOrText(value);
    if (seconds <= 0)
        return std::nullopt;
    // The result is in local time, so the dates and hours taken from it later are those of the
    // local zone.
    return QDateTime::fromSecsSinceEpoch(seconds);
}

TrafficUsageInterface TrafficUsageInterface::fromJson(const JsonObject& json)
{
    TrafficUsageInterface i;
    i.name = textOf(member(json, "name"));
    i.label = textOf(member(json, "label"));
    i.role = textOr(member(json, "role"), u"feeder"_s);
    i.down = intFromNumberOrText(member(json, "down"));
    i.up = intFromNumberOrText(member(json, "up"));
    return i;
}

bool TrafficUsageTotals::hasMain() const
{
    return std::any_of(ifaces.cbegin(), ifaces.cend(), [](const TrafficUsageInterface& i) { return i.isMain(); });
}

TrafficUsageTotals TrafficUsageTotals::fromJson(const JsonObject& json)
{
    TrafficUsageTotals t;
    t.watching = isJsonTrue(member(json, "watching"));
    t.ifaces = readObjectList<TrafficUsageInterface>(arrayIfAny(json, "ifaces"), &TrafficUsageInterface::fromJson);
    // Without a total object both counts stay 0; they are not summed from the interfaces.
    if (const JsonObject* total = objectIfAny(json, "total")) {
        t.down = intFromNumberOrText(member(*total, "down"));
        t.up = intFromNumberOrText(member(*total, "up"));
    }
    t.since = usageEpoch(member(json, "since"));
    return t;
}

TrafficUsageSeries TrafficUsageSeries::fromJson(const JsonObject& json)
{
    TrafficUsageSeries s;
    s.bucket = textOr(member(json, "bucket"), u"day"_s);
    if (const JsonArray* points = arrayIfAny(json, "points")) {
        for (const JsonValue& e : *points) {
            if (!e.is_object())
                continue;
            const JsonObject& o = e.get_object();
            const std::optional<QDateTime> t = usageEpoch(member(o, "t"));
            // A bucket without a usable start has no place in time, so it is dropped and the rest
            // are kept.
            if (!t)
                continue;
            s.points.append(
                UsageBucket{*t, intFromNumberOrText(member(o, "down")), intFromNumberOrText(member(o, "up"))});
        }
    }
    return s;
}

DateRange usagePeriodRange(UsagePeriod period, const std::optional<DateRange>& custom, const QDateTime& now)
{
    const QDate today = now.date();
    switch (period) {
    case UsagePeriod::today:
        return {today, today};
    case UsagePeriod::yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case UsagePeriod::d7:
        // Both ends count, so seven days reach back six: on 10 May the range is 4 to 10 May.
        return {today.addDays(-6), today};
    case UsagePeriod::month:
        return {QDate(today.year(), today.month(), 1), today};
    case UsagePeriod::lastMonth: {
        // Stepping back from the first of this month also crosses the year: 15 January gives 1 to
        // 31 December.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case UsagePeriod::d30:
        return {today.addDays(-29), today};
    case UsagePeriod::custom:
        if (custom)
            return *custom;
        return {today, today};
    }
    return {today, today};
}

qint64 usagePeriodDays(const DateRange& range)
{
    // daysTo leaves one end out: 4 to 10 May are 6 days apart, but 7 days long.
    return range.from.daysTo(range.to) + 1;
}

QString usageWireDate(const QDate& date)
{
    return u"%1-%2-%3"_s.arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

QString usageDateText(const QDate& date)
{
    return u"%1/%2/%3"_s.arg(date.day()).arg(date.month()).arg(date.year());
}

QString chartTimeLabel(const QString& bucket, const QDateTime& t)
{
    if (bucket == u"hour")
        return u"%1:00"_s.arg(t.time().hour(), 2, 10, QChar(u'0'));
    if (bucket == u"month")
        return u"%1/%2"_s.arg(t.date().month()).arg(t.date().year());
    return u"%1/%2"_s.arg(t.date().day()).arg(t.date().month());
}

std::optional<DailyAverage> dailyAverage(const TrafficUsageTotals& totals, const DateRange& range)
{
    const qint64 days = usagePeriodDays(range);
    // The test on days also keeps an empty or reversed range from dividing by 0. 100 bytes over 7
    // days give 14.
    if (days <= 1 || (totals.down <= 0 && totals.up <= 0))
        return std::nullopt;
    return DailyAverage{totals.down / days, totals.up / days};
}

QList<FeederShare> feederShares(const TrafficUsageTotals& totals)
{
    QList<FeederShare> out;
    qint64 largest = 0;
    qint64 sum = 0;
    for (const TrafficUsageInterface& i : totals.ifaces) {
        if (i.isMain())
            continue;
        out.append(FeederShare{i, 0, 0});
        largest = std::max(largest, i.down);
        sum += i.down;
    }
    // Feeders with equal downloads keep the order of the reply.
    std::stable_sort(
        out.begin(), out.end(), [](const FeederShare& a, const FeederShare& b) { return a.iface.down > b.iface.down; });
    for (FeederShare& f : out) {
        // Downloads of 300 and 100 give shares of 1 and 0.33 and percents of 75 and 25. The guards
        // avoid a division by 0 when nothing was counted. Each percent is rounded alone, so three
        // equal feeders show 33 each, 99 together.
        f.share = largest < 1 ? 0 : double(f.iface.down) / double(largest);
        f.percent = sum < 1 ? 0 : int(std::lround(double(f.iface.down) * 100.0 / double(sum)));
    }
    return out;
}

bool isCountingJustStarted(const TrafficUsageTotals& totals, const QDateTime& now)
{
    // Whole minutes are compared: 1799 seconds make 29 and pass, 1800 make 30 and do not.
    return totals.since && totals.since->secsTo(now) / 60 < 30 && totals.down == 0 && totals.up == 0;
}

} // namespace orvex
