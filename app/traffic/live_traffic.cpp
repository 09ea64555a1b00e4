/*
 * Turns the backend's traffic replies and the stored feeder lists into plain values, and holds the
 * rules for showing them. Objects read from JSON give live samples and history, and
 * LiveTrafficSeries folds these into one bounded window of points with its chart scale. Feeder
 * lists go to text through feedersToJson and come back through parseFeeders, which also settles
 * the metric of older entries. The remaining functions format rates, shorten labels and build
 * storage keys. Only LiveTrafficSeries and RateStamps keep state between calls.
 */
#include "app/traffic/live_traffic.h"

#include "app/base/json_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Unlike the rx and tx rates, a figure sent as text is not accepted here: it leaves the value
// empty, so a missing link speed stays distinct from 0.
std::optional<double> numberIfAny(const JsonValue* v)
{
    if (v && v->is_number())
        return realNumberOr(v);
    return std::nullopt;
}

// The empty case is handled apart because max_element would return the end iterator, which must
// not be dereferenced.
double largestOf(const QList<qreal>& series)
{
    return series.isEmpty() ? 0.0 : *std::max_element(series.cbegin(), series.cend());
}

// New points are appended at the end, so the surplus goes from the front: 30 points with a count
// of 28 lose their first two.
void keepNewest(QList<qreal>& series, qsizetype count)
{
    if (series.size() > count)
        series.remove(0, series.size() - count);
}

} // namespace

LiveTrafficSample LiveTrafficSample::fromJson(const JsonObject& json)
{
    LiveTrafficSample s;
    s.rxMbps = realFromNumberOrText(member(json, "rx_mbps"));
    s.txMbps = realFromNumberOrText(member(json, "tx_mbps"));
    s.rateMbps = numberIfAny(member(json, "rate_mbps"));
    s.interfaces = readObjectList<LiveTrafficInterface>(&arrayOrEmpty(json, "interfaces"), [](const JsonObject& o) {
        return LiveTrafficInterface{textOf(member(o, "interface")), realFromNumberOrText(member(o, "rx_mbps")),
            realFromNumberOrText(member(o, "tx_mbps"))};
    });
    return s;
}

TrafficHistory TrafficHistory::fromJson(const JsonObject& json)
{
    TrafficHistory h;
    h.series = readObjectList<TrafficPoint>(&arrayOrEmpty(json, "series"), [](const JsonObject& o) {
        return TrafficPoint{truncatedNumberOr(member(o, "rx_bps")), truncatedNumberOr(member(o, "tx_bps"))};
    });
    return h;
}

QString displayNameOf(const QString& name, const QString& label)
{
    const QString trimmed = label.trimmed();
    return trimmed.isEmpty() ? name : trimmed;
}

QString TrafficFeeder::displayName() const
{
    return displayNameOf(name, label);
}

JsonObject TrafficFeeder::toJson() const
{
    JsonObject o;
    setText(o, "name", name);
    setText(o, "label", label);
    setText(o, "metric", metric);
    o["v"] = 2;
    return o;
}

// With a version key, only "rx" reads as receive; a missing or unknown metric becomes "tx", so the
// metric of a parsed feeder is one of the two.
TrafficFeeder TrafficFeeder::fromJson(const JsonObject& json)
{
    TrafficFeeder f;
    f.name = textOf(member(json, "name"));
    f.label = textOf(member(json, "label"));
    // Lists written before the version key counted the transmit rate, whatever they said.
    if (!member(json, "v"))
        f.metric = u"tx"_s;
    else
        f.metric = textOf(member(json, "metric")) == u"rx" ? u"rx"_s : u"tx"_s;
    return f;
}

QString feedersToJson(const QList<TrafficFeeder>& feeders)
{
    JsonArray list;
    for (const TrafficFeeder& f : feeders)
        list.push_back(f.toJson());
    return writeJsonText(list);
}

// An entry that is not an object discards the whole list, including feeders already read, while an
// object without a name is only left out.
QList<TrafficFeeder> parseFeeders(const QString& text)
{
    QList<TrafficFeeder> out;
    if (text.isEmpty())
        return out;
    const std::optional<JsonValue> json = parseJson(text.toUtf8());
    if (!json || !json->is_array())
        return out;
    for (const JsonValue& e : json->get_array()) {
        if (!e.is_object())
            return {};
        TrafficFeeder f = TrafficFeeder::fromJson(e.get_object());
        if (!f.name.isEmpty())
            out.append(std::move(f));
    }
    return out;
}

// Works on a copy. Every entry with that name flips, and an unknown name gives the list back
// unchanged.
QList<TrafficFeeder> withMetricToggled(const QList<TrafficFeeder>& feeders, const QString& name)
{
    QList<TrafficFeeder> out = feeders;
    for (TrafficFeeder& f : out)
        if (f.name == name)
            f.metric = f.metric == u"tx" ? u"rx"_s : u"tx"_s;
    return out;
}

// Order counts, so the same names rearranged give another key; a changed label or metric does not
// alter it.
QString feederKey(const QList<TrafficFeeder>& feeders)
{
    QStringList names;
    for (const TrafficFeeder& f : feeders)
        names.append(f.name);
    return names.join(u'|');
}

QString liveTrafficIfaceKey(const QString& routerId)
{
    return u"live_traffic_iface:"_s + routerId;
}

QString liveTrafficFeedersKey(const QString& routerId)
{
    return u"live_traffic_feeders:"_s + routerId;
}

QString trafficIfaceUiPref(const QString& routerId)
{
    return u"traffic_iface|"_s + routerId;
}

QString trafficFeedersUiPref(const QString& routerId)
{
    return u"traffic_feeders|"_s + routerId;
}

// The first matching threshold decides both unit and decimals: 1250 gives "1.25" Gbps, 50 gives
// "50" Mbps, 2.5 gives "2.5" Mbps, 0.25 gives "0.25" Mbps and 0.05 gives "50" Kbps. Zero,
// negative, infinite and NaN input reads "0" Mbps.
SpeedText formatMbps(double x)
{
    if (!std::isfinite(x) || x <= 0)
        return {u"0"_s, u"Mbps"_s};
    if (x >= 1000)
        return {QString::number(x / 1000, 'f', 2), u"Gbps"_s};
    if (x >= 10)
        return {QString::number(x, 'f', 0), u"Mbps"_s};
    if (x >= 1)
        return {QString::number(x, 'f', 1), u"Mbps"_s};
    if (x >= 0.1)
        return {QString::number(x, 'f', 2), u"Mbps"_s};
    return {QString::number(x * 1000, 'f', 0), u"Kbps"_s};
}

// For example, 12.34 gives "12.3", or "12" when micro, and 1.234 gives "1.23", or "1.2" when
// micro.
QString formatFeederRate(double value, bool micro)
{
    if (value >= 100)
        return QString::number(value, 'f', 0);
    if (value >= 10)
        return QString::number(value, 'f', micro ? 0 : 1);
    return QString::number(value, 'f', micro ? 1 : 2);
}

QString formatFeederRowRate(double value)
{
    return QString::number(value, 'f', value >= 10 ? 1 : 2);
}

QString abbreviateLabel(const QString& text)
{
    static const QRegularExpression kBlanks(u"\\s+"_s);
    static const QRegularExpression kDigits(u"^\\d+$"_s);
    const QStringList pieces = text.trimmed().split(kBlanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return text;
    // The number has to be at least the fourth word: "Tower North 12" has three pieces and becomes
    // "Tower".
    if (pieces.size() > 3 && kDigits.match(pieces.last()).hasMatch()) {
        const auto first = [](const QString& s) {
            // Taking whole code points keeps a character stored as a surrogate pair from being cut
            // in half. SkipEmptyParts leaves no empty piece, so there is a first one to take.
            const QList<uint> points = s.toUcs4();
            const char32_t c = points.first();
            return QString::fromUcs4(&c, 1);
        };
        return first(pieces[0]) + first(pieces[1]) + pieces.last();
    }
    return pieces.first();
}

bool isRtlText(const QString& text)
{
    for (const uint c : text.toUcs4()) {
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    }
    return false;
}

// Both series get a point on each call, and the scale is worked out after trimming, so a peak that
// has just left the window no longer holds it up. With a scale of 100 and a largest point of 20
// left, successive samples give 60, 36, 21.6 and then 20.
void LiveTrafficSeries::apply(double rxMbps, double txMbps)
{
    sampleFailed = false;
    rxNow = rxMbps;
    txNow = txMbps;
    rx.append(rxNow);
    tx.append(txNow);
    keepNewest(rx, kPoints);
    keepNewest(tx, kPoints);
    scaleMax = std::max({largestOf(rx), largestOf(tx), 0.6 * scaleMax, kScaleFloor});
}

// The old scale is not carried over as in apply: it comes from the seeded points alone, with the
// floor for an empty or all-zero history.
void LiveTrafficSeries::seed(const TrafficHistory& history)
{
    QList<qreal> r;
    QList<qreal> t;
    for (const TrafficPoint& p : history.series) {
        r.append(bpsToMbps(p.rxBps));
        t.append(bpsToMbps(p.txBps));
    }
    keepNewest(r, kPoints);
    keepNewest(t, kPoints);
    rx = std::move(r);
    tx = std::move(t);
    scaleMax = std::max({largestOf(rx), largestOf(tx), kScaleFloor});
    rxNow = rx.isEmpty() ? 0 : rx.last();
    txNow = tx.isEmpty() ? 0 : tx.last();
}

bool RateStamps::take(const QString& interface, qint64 nowMs)
{
    const qint64 last = m_stamps.value(interface, 0);
    // Exactly 60,000 ms after the stamp is still too early. A refusal leaves the stamp alone, so
    // frequent calls do not push the next request back.
    if (nowMs - last <= kEveryMs)
        return false;
    m_stamps.insert(interface, nowMs);
    return true;
}

} // namespace orvex
