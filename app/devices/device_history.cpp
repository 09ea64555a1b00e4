/*
 * Reads a device's history reply into totals, outages and time series, then derives from them the
 * axis, tile texts, ranges and banner age to show. Reading is strict about lists, where an entry
 * that is not an object throws, but lenient about measured values, where a missing one becomes an
 * empty optional so that a gap is not taken for 0. The deriving functions keep no state. Ages and
 * the axis are counted from the `now` of the reply rather than from the local clock, so a wrong
 * local clock does not shift them.
 */
#include "app/devices/device_history.h"

#include "app/base/json_read.h"
#include "app/devices/device_records.h"
#include "app/subscribers/subscriber_format.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The pointer leads into the passed object, so it is valid only as long as that object lives
// unchanged.
const JsonValue* historyMember(const JsonObject& json, std::string_view key)
{
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &it->value();
}

// A JSON number as it is, any other value as text read as a real; none when absent or no number.
std::optional<double> realOrNone(const JsonValue* v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number())
        return v->to_number<double>();
    bool ok = false;
    // Qt also reads "inf" and "nan" as numbers, hence the test for a finite value: "12.5" gives
    // 12.5, "inf" gives none.
    const double value = textOf(v).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The entries of a list member, each of which must be an object.
QList<const JsonObject*> historyEntries(const JsonObject& json, std::string_view key)
{
    QList<const JsonObject*> out;
    for (const JsonValue& e : arrayOrEmpty(json, key)) {
        // A bad entry rejects the whole reply, since the exception passes through fromJson.
        if (!e.is_object())
            throw JsonFormatError(u"\"%1\" holds an element that is not an object"_s.arg(
                QString::fromUtf8(key.data(), qsizetype(key.size()))));
        out.append(&e.get_object());
    }
    return out;
}

// An entry without a usable value still adds its point, so the time of a gap is kept and two
// series read from the same entries line up index by index.
DeviceHistorySeries seriesOf(const QList<const JsonObject*>& entries, std::string_view key)
{
    DeviceHistorySeries out;
    out.reserve(entries.size());
    for (const JsonObject* e : entries)
        out.append({parseLooseInt(historyMember(*e, "t")), realOrNone(historyMember(*e, key))});
    return out;
}

std::pair<double, double> valueRange(const DeviceHistorySeries& series)
{
    // The bounds start inverted. If no point has a value they stay so, and callers recognise an
    // empty range by low > high.
    double low = INFINITY;
    double high = -INFINITY;
    for (const DeviceHistoryPoint& p : series)
        if (p.value) {
            low = std::min(low, *p.value);
            high = std::max(high, *p.value);
        }
    return {low, high};
}

} // namespace

DeviceHistory DeviceHistory::fromJson(const JsonObject& json)
{
    DeviceHistory h;
    h.status = textOf(historyMember(json, "status"));
    h.since = parseLooseInt(historyMember(json, "since"));
    h.rtt = realOrNone(historyMember(json, "rtt"));
    h.loss = parseLooseInt(historyMember(json, "loss"));
    // Quality stays unset when absent or null, which keeps it apart from an empty text.
    if (const JsonValue* q = historyMember(json, "quality"); q && !q->is_null())
        h.quality = textOf(q);
    const JsonObject& uptime = objectOrEmpty(json, "uptime");
    h.uptime24h = realOrNone(historyMember(uptime, "d1"));
    h.uptime7d = realOrNone(historyMember(uptime, "d7"));
    h.uptime30d = realOrNone(historyMember(uptime, "d30"));
    for (const JsonObject* o : historyEntries(json, "outages"))
        h.outages.append({parseLooseInt(historyMember(*o, "start")), parseLooseInt(historyMember(*o, "end")),
            parseLooseInt(historyMember(*o, "duration"))});
    const QList<const JsonObject*> day = historyEntries(json, "day");
    h.rttSeries = seriesOf(day, "rtt");
    h.lossSeries = seriesOf(day, "loss");
    const QList<const JsonObject*> signal = historyEntries(json, "signal");
    h.signalSeries = seriesOf(signal, "signal");
    h.clientsSeries = seriesOf(signal, "clients");
    h.trackedSince = parseLooseInt(historyMember(json, "tracked_since"));
    h.now = parseLooseInt(historyMember(json, "now"));
    return h;
}

HistoryAxis historyAxis(const DeviceHistory& history)
{
    const qint64 now = history.now;
    std::optional<qint64> first;
    // Taking the first point as the oldest relies on each series being in time order. The clients
    // series shares its entries with the signal series, so it would add nothing.
    for (const DeviceHistorySeries* s : {&history.rttSeries, &history.lossSeries, &history.signalSeries})
        if (!s->isEmpty())
            first = first ? std::min(*first, s->first().t) : s->first().t;
    // The axis spans at least an hour and at most a day. With `now` at 100000, no points give a
    // start of 96400, and a first point at 0 gives 13600.
    return {std::clamp(first.value_or(now), now - 86400, now - 3600), now};
}

QString uptimeTileText(std::optional<double> percent)
{
    if (!percent)
        return u"—"_s;
    if (*percent >= 99.95)
        return u"100%"_s;
    // Two decimals from 99 upward keep short outages visible: 99.5 gives "99.50%", 97.5 gives
    // "97.5%". From 99.95 the text is already "100%".
    return QString::number(*percent, 'f', *percent >= 99 ? 2 : 1) + u'%';
}

UptimeTone uptimeTileTone(std::optional<double> percent)
{
    // The tone is judged on the unrounded value, so 98.96 is fair although its tile reads "99.0%".
    if (!percent)
        return UptimeTone::none;
    if (*percent >= 99)
        return UptimeTone::good;
    if (*percent >= 95)
        return UptimeTone::fair;
    return UptimeTone::poor;
}

QString seriesRangeText(const DeviceHistorySeries& series, const QString& unit)
{
    const auto [low, high] = valueRange(series);
    if (low > high)
        return {};
    // Halves away from zero.
    const qint64 lo = qint64(std::round(low));
    const qint64 hi = qint64(std::round(high));
    const QString tail = unit.isEmpty() ? QString() : u' ' + unit;
    // Equality is tested after rounding, so 1.2 and 1.4 give a single "1" instead of "1 – 1".
    if (lo == hi)
        return QString::number(lo) + tail;
    return QString::number(lo) + u" – "_s + QString::number(hi) + tail;
}

QString seriesMaxPercentText(const DeviceHistorySeries& series, const QString& maxTemplate)
{
    // The low bound serves just to detect a series without values.
    const auto [low, high] = valueRange(series);
    if (low > high)
        return {};
    QString text = maxTemplate;
    return text.replace(u"%s"_s, QString::number(qint64(std::round(high))) + u'%');
}

bool seriesHasValue(const DeviceHistorySeries& series)
{
    // A series can have points and still no value, so checking for an empty list would not be
    // enough.
    return std::any_of(series.cbegin(), series.cend(), [](const DeviceHistoryPoint& p) { return p.value.has_value(); });
}

bool seriesHasValueAbove(const DeviceHistorySeries& series, double floor)
{
    // The comparison is strict: with a floor of 0, a series of zeros does not count.
    return std::any_of(
        series.cbegin(), series.cend(), [floor](const DeviceHistoryPoint& p) { return p.value && *p.value > floor; });
}

std::optional<qint64> bannerMinutes(const DeviceHistory& history)
{
    const bool offline = history.status == u"offline";
    // The first outage in the list decides about a recovery, and the check for an empty list must
    // come before it is read.
    const bool recovered = history.online() && !history.outages.isEmpty() && history.outages.first().ended();
    // A start that is missing or not before `now` gives no banner, which also rules out negative
    // ages.
    if (!(offline || recovered) || history.since <= 0 || history.since >= history.now)
        return std::nullopt;
    // Whole minutes, rounded down: 119 seconds give 1 and 59 give 0.
    return (history.now - history.since) / 60;
}

QString formatHistoryTime(qint64 epochSeconds, const QString& language)
{
    if (epochSeconds < 1)
        return {};
    const QDateTime local = QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime();
    // The seconds are a literal 00 in the pattern, so the label is built from a time cut to the
    // minute.
    return formatExpiryLabel(local.toString(u"yyyy-MM-dd HH:mm:00"_s), language);
}

} // namespace orvex
