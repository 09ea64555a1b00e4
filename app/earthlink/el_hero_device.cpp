/*
 * Reads numbers and short labels out of the device monitor's loosely written texts. The parsers
 * search for a pattern anywhere in the text, so words around it do no harm, and each has its own
 * fallback when nothing matches. The last two functions build the storage keys for a scope.
 */
#include "app/earthlink/el_hero_device.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

double rateToMbit(const QString& text)
{
    static const QRegularExpression rate(u"([\\d.]+)\\s*([kmgt]?)b"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = rate.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    double v = m.captured(1).toDouble(&ok);
    if (!ok)
        v = 0;
    const QString unit = m.captured(2).toLower();
    const int power = unit == u"k" ? 1 : unit == u"m" ? 2 : unit == u"g" ? 3 : unit == u"t" ? 4 : 0;
    // The prefix counts in steps of 1024 while the result is in decimal millions: "2 Gb" is 2 *
    // 1024^3 / 1,000,000 = 2147.483648.
    return v * std::pow(1024.0, power) / 1'000'000.0;
}

std::optional<double> linkSpeedMbps(const QString& text)
{
    const QString t = text.toLower();
    // These words are tested before the number, or "100M down" would read as a working 100.
    if (t.isEmpty() || t.contains(u"unplug") || t.contains(u"down"))
        return std::nullopt;
    static const QRegularExpression speed(u"(\\d+(?:\\.\\d+)?)\\s*([kmg])?"_s);
    const QRegularExpressionMatch m = speed.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    double v = m.captured(1).toDouble(&ok);
    if (!ok || v <= 0)
        return std::nullopt;
    // Steps are of 1000 here, unlike in rateToMbit: "2.5G" gives 2500 and "512k" gives 0.512. A
    // number without a unit is already in megabits.
    const QString unit = m.captured(2);
    if (unit == u"g")
        v *= 1000;
    else if (unit == u"k")
        v /= 1000;
    return v;
}

PortSpeedChip portSpeedChip(const QString& text)
{
    const QString t = text.toLower();
    static const QRegularExpression speed(u"(\\d+)\\s*([mg])?"_s);
    const QRegularExpressionMatch m = speed.match(t);
    if (t.contains(u"unplug") || t.contains(u"down") || !m.hasMatch())
        return {u"✕"_s, false};
    qint64 n = m.captured(1).toLongLong();
    if (m.captured(2) == u"g")
        n *= 1000;
    const QString label = n < 1000 ? QString::number(n) + u'M' : QString::number(n / 1000) + u'G';
    return {label, n >= 100};
}

QString shortUptime(const QString& text)
{
    static const QRegularExpression part(u"(\\d+)\\s*([wdhms])"_s, QRegularExpression::CaseInsensitiveOption);
    QString out;
    int taken = 0;
    // Anything between the parts is dropped and the units are lowered, so "3W, 2d 4h" becomes
    // "3w2d".
    for (auto it = part.globalMatch(text); it.hasNext() && taken < 2; ++taken) {
        const QRegularExpressionMatch m = it.next();
        out += m.captured(1) + m.captured(2).toLower();
    }
    if (taken > 0)
        return out;
    return text.left(8);
}

QString heroDeviceIdKey(const QString& scope)
{
    return u"el_hero_device_id_v1:"_s + scope;
}

QString heroDeviceNameKey(const QString& scope)
{
    return u"el_hero_device_name_v1:"_s + scope;
}

} // namespace orvex
