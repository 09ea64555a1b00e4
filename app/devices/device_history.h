#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// What the backend recorded about one device: its state now, uptimes over a day, a week and a
// month, a day of latency, loss, signal and clients, and its outages. Every duration and the
// charts' axis come from the reply's own "now", never the computer's clock.

struct DeviceHistoryPoint
{
    qint64 t = 0; // epoch seconds
    std::optional<double> value;
    bool operator==(const DeviceHistoryPoint&) const = default;
};
using DeviceHistorySeries = QList<DeviceHistoryPoint>;

struct DeviceOutage
{
    qint64 start = 0;
    qint64 end = 0; // 0 while it goes on
    qint64 duration = 0; // seconds
    bool ended() const { return end != 0; }
    bool operator==(const DeviceOutage&) const = default;
};

struct DeviceHistory
{
    QString status;
    qint64 since = 0;
    std::optional<double> rtt;
    qint64 loss = 0;
    QString quality = QStringLiteral("ok");
    std::optional<double> uptime24h;
    std::optional<double> uptime7d;
    std::optional<double> uptime30d;
    QList<DeviceOutage> outages;
    DeviceHistorySeries rttSeries;
    DeviceHistorySeries lossSeries;
    DeviceHistorySeries signalSeries;
    DeviceHistorySeries clientsSeries;
    qint64 trackedSince = 0;
    qint64 now = 0;

    // "uptime" must be an object, "outages", "day" and "signal" lists of objects: anything else
    // throws JsonFormatError (the read fails).
    static DeviceHistory fromJson(const JsonObject& json);
    bool online() const { return status == u"online"; }
    bool unstable() const { return online() && quality == u"unstable"; }
};

// The outages the sheet lists.
inline constexpr qsizetype kHistoryOutageRows = 30;

// The charts' time axis: it ends at "now" and starts at the earliest first point of the latency,
// loss and signal series, kept between the last day and the last hour.
struct HistoryAxis
{
    qint64 start = 0;
    qint64 end = 0;
};
HistoryAxis historyAxis(const DeviceHistory& history);

// An uptime tile: "—" without a value, "100%" from 99.95, two decimals from 99, else one.
QString uptimeTileText(std::optional<double> percent);
enum class UptimeTone { none, good, fair, poor };
UptimeTone uptimeTileTone(std::optional<double> percent);

// "12 – 48 ms" over the values present, "7 ms" when they are all alike, empty without values.
QString seriesRangeText(const DeviceHistorySeries& series, const QString& unit);
// The largest value as "<n>%" put into `maxTemplate` at "%s"; empty without values.
QString seriesMaxPercentText(const DeviceHistorySeries& series, const QString& maxTemplate);
bool seriesHasValue(const DeviceHistorySeries& series);
bool seriesHasValueAbove(const DeviceHistorySeries& series, double floor);

// Whether the banner tells how long the state has lasted, and for how many whole minutes.
std::optional<qint64> bannerMinutes(const DeviceHistory& history);

// A moment in the computer's local time as the expiry labels write it.
QString formatHistoryTime(qint64 epochSeconds, const QString& language);

} // namespace orvex
