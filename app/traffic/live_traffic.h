#pragma once

#include "app/base/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// One interface of a live sample: its name and rates in Mbps.
struct LiveTrafficInterface
{
    QString interface;
    double rxMbps = 0;
    double txMbps = 0;
};

// One live reading of the router's main interface, with the extra interfaces that were asked for.
struct LiveTrafficSample
{
    double rxMbps = 0;
    double txMbps = 0;
    QList<LiveTrafficInterface> interfaces;
    // The main interface's link speed, only when the reply carries it as a number.
    std::optional<double> rateMbps;

    static LiveTrafficSample fromJson(const JsonObject& json);
};

// One point of the recent history, in bytes per second.
struct TrafficPoint
{
    qint64 rxBps = 0;
    qint64 txBps = 0;
};

// The recent history of an interface, oldest first.
struct TrafficHistory
{
    QList<TrafficPoint> series;

    static TrafficHistory fromJson(const JsonObject& json);
};

// Bytes per second as megabits per second.
inline double bpsToMbps(qint64 bps)
{
    return double(bps) * 8.0 / 1'000'000.0;
}

// A further interface the manager watches beside the main one, with the rate ("tx" or "rx") that
// counts as its traffic.
struct TrafficFeeder
{
    QString name;
    QString label;
    QString metric = QStringLiteral("tx");

    // The label without blanks around it, or the name when that leaves nothing.
    QString displayName() const;
    JsonObject toJson() const;
    static TrafficFeeder fromJson(const JsonObject& json);
    bool operator==(const TrafficFeeder&) const = default;
};

// A feeder with its current rates in Mbps (0 while no sample has carried it).
struct TrafficFeederRate
{
    TrafficFeeder feeder;
    double rx = 0;
    double tx = 0;

    double shownRate() const { return feeder.metric == u"tx" ? tx : rx; }
    bool operator==(const TrafficFeederRate&) const = default;
};

// The stored text of a feeder list (each entry carries "v": 2) and its reading, which never fails:
// a damaged text reads as no feeders; lists written before the version key count "tx".
QString feedersToJson(const QList<TrafficFeeder>& feeders);
QList<TrafficFeeder> parseFeeders(const QString& text);
// The feeder's name the other way round: "tx" becomes "rx", anything else "tx".
QList<TrafficFeeder> withMetricToggled(const QList<TrafficFeeder>& feeders, const QString& name);
// The names joined by "|" (what tells that the watched interfaces changed).
QString feederKey(const QList<TrafficFeeder>& feeders);

// The local keys of the card's choices per router, and their mirrors among the UI preferences.
QString liveTrafficIfaceKey(const QString& routerId);
QString liveTrafficFeedersKey(const QString& routerId);
QString trafficIfaceUiPref(const QString& routerId);
QString trafficFeedersUiPref(const QString& routerId);

// The name shown for a feeder or a counted interface: the label without blanks around it, else the
// name as it is.
QString displayNameOf(const QString& name, const QString& label);

// A rate in Mbps as a figure and its unit ("1.25" "Gbps", "50" "Kbps", "0" "Mbps").
struct SpeedText
{
    QString text;
    QString unit;
    bool operator==(const SpeedText&) const = default;
};
SpeedText formatMbps(double mbps);
// A feeder tile's figure: no decimals from 100, one from 10, two below (one fewer in a micro tile).
QString formatFeederRate(double value, bool micro);
// A feeder row's figure in the graph settings: one decimal from 10, two below.
QString formatFeederRowRate(double value);

// A label made short: more than three words ending in a number give the first letters of the first
// two and the number ("Tower North Sector 12" gives "TN12"), otherwise the first word.
QString abbreviateLabel(const QString& text);
// Whether the text holds a Hebrew, Arabic or Arabic presentation character.
bool isRtlText(const QString& text);

// The chart's points and scale: at most 28 points a series; the scale follows a new peak at once
// and falls by at most 40 % a sample once the peak has left the window, never below what is shown
// nor below 0.001.
struct LiveTrafficSeries
{
    static constexpr int kPoints = 28;
    static constexpr double kScaleFloor = 0.001;

    QList<qreal> rx;
    QList<qreal> tx;
    double scaleMax = kScaleFloor;
    double rxNow = 0;
    double txNow = 0;
    bool sampleFailed = false;

    void apply(double rxMbps, double txMbps);
    // Replaced by the history's newest 28 points; the last one gives the current rates.
    void seed(const TrafficHistory& history);
    void reset() { *this = LiveTrafficSeries(); }
};

// When each interface last asked for its link speed: a sample asks once a minute (strictly more
// than 60 s after the stamp, and always the first time), and the stamp is taken when it asks.
class RateStamps
{
public:
    static constexpr qint64 kEveryMs = 60'000;
    // Whether a sample of `interface` at `nowMs` asks for the rate; stamps it when it does.
    bool take(const QString& interface, qint64 nowMs);

private:
    QHash<QString, qint64> m_stamps;
};

} // namespace orvex
