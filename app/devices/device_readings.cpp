/*
 * Turns raw client and switch-port readings into display texts, signal and port grades, filtered
 * port lists and port map geometry. The functions keep no state between calls and leave their
 * inputs untouched. Port state is compared as exact lower-case text, and the degraded test feeds
 * the port's look.
 */
#include "app/devices/device_readings.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

QString formatClientMac(const QString& mac)
{
    QString text = mac;
    text.replace(u'-', u':');
    text = text.toUpper();
    const QStringList parts = text.split(u':');
    // Fewer than six groups can't be shortened, so the text comes back whole, though already
    // upper-cased and with colons.
    if (parts.size() < 6)
        return text;
    return parts[0] + u':' + parts[1] + u":…:"_s + parts[4] + u':' + parts[5];
}

SignalStrength clientSignalStrength(const QString& signal)
{
    static const QRegularExpression other(u"[^0-9-]"_s);
    QString digits = signal;
    // Drops units and spaces: "-67 dBm" becomes "-67", which grades as good. An empty text or a
    // misplaced minus fails the conversion and gives unknown.
    digits.remove(other);
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    if (!ok)
        return SignalStrength::unknown;
    if (value >= -74)
        return SignalStrength::good;
    if (value >= -84)
        return SignalStrength::fair;
    return SignalStrength::weak;
}

QString formatLinkSpeed(qint64 mbps)
{
    if (mbps < 1000)
        return QString::number(mbps) + u" Mbps"_s;
    // Whole gigabits carry no decimal: 1000 gives "1 Gbps", 2500 gives "2.5 Gbps".
    const QString number
        = mbps % 1000 == 0 ? QString::number(mbps / 1000) : QString::number(double(mbps) / 1000.0, 'f', 1);
    return number + u" Gbps"_s;
}

QString formatPortBitRate(qint64 bitsPerSecond)
{
    if (bitsPerSecond < 1000)
        return QString::number(bitsPerSecond) + u" bps"_s;
    static const char* const units[] = {"Kbps", "Mbps", "Gbps", "Tbps"};
    double v = double(bitsPerSecond) / 1000.0;
    int unit = 0;
    // The cap at 3 keeps the index inside the table, so huge rates stay in Tbps.
    while (v >= 1000 && unit < 3) {
        v /= 1000;
        ++unit;
    }
    return QString::number(v, 'f', v < 100 ? 1 : 0) + u' ' + QLatin1StringView(units[unit]);
}

bool isPortDegraded(const SwitchPort& port)
{
    if (port.state != u"up")
        return false;
    // A speed of 0 doesn't count as slow.
    return port.duplex == u"half" || (port.speed >= 1 && port.speed <= 10) || port.errors >= 1;
}

PortLook portLook(const SwitchPort& port)
{
    if (port.state == u"off")
        return PortLook::shutDown;
    if (port.state == u"up")
        return isPortDegraded(port) ? PortLook::degraded : PortLook::up;
    return PortLook::down;
}

QList<SwitchPort> listedPorts(const QList<SwitchPort>& ports, PortFilter filter)
{
    if (filter == PortFilter::all)
        return ports;
    QList<SwitchPort> out;
    // Any filter other than all and up keeps every port that isn't up, including "off" ones.
    for (const SwitchPort& p : ports)
        if ((p.state == u"up") == (filter == PortFilter::up))
            out.append(p);
    return out;
}

QList<SwitchPort> physicalPorts(const QList<SwitchPort>& ports)
{
    QList<SwitchPort> out;
    for (const SwitchPort& p : ports)
        if (!p.lag)
            out.append(p);
    return out;
}

int upPorts(const QList<SwitchPort>& ports)
{
    return int(std::count_if(ports.cbegin(), ports.cend(), [](const SwitchPort& p) { return p.state == u"up"; }));
}

PortMapRows portMapRows(const QList<SwitchPort>& ports)
{
    PortMapRows rows;
    // Rows follow list position, not port number; an odd count leaves the extra port on top.
    for (qsizetype i = 0; i < ports.size(); ++i)
        (i % 2 == 0 ? rows.top : rows.bottom).append(ports[i]);
    return rows;
}

qreal portMapCellSize(qreal width, int topCount)
{
    const int n = std::max(topCount, 1);
    // n cells share the width left by n - 1 gaps; at the 8 minimum the row can outgrow the width.
    return std::clamp((width - (n - 1) * kPortCellGap) / n, 8.0, 22.0);
}

} // namespace orvex
