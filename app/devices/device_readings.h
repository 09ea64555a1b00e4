#pragma once

#include "app/devices/device_records.h"

#include <QList>
#include <QString>

namespace orvex {

// What the clients dialog and the switch ports sheet make of a device's detailed reading.

// A MAC shortened for a row: upper case, ":" between groups, the first two and the last two of
// six or more groups around ":…:"; fewer groups come back only upper-cased.
QString formatClientMac(const QString& mac);

// How strong a client's signal is: good from -74 dBm, fair down to -84, weak below; unknown when
// the text holds no number.
enum class SignalStrength { unknown, good, fair, weak };
SignalStrength clientSignalStrength(const QString& signal);

// A link speed in Mbps: "100 Mbps", "1 Gbps", "2.5 Gbps".
QString formatLinkSpeed(qint64 mbps);
// A rate in bits per second in decimal thousands: "999 bps", "1.5 Kbps", "123 Kbps", "12.3 Mbps".
QString formatPortBitRate(qint64 bitsPerSecond);

// An up port that runs badly: half duplex, 1 to 10 Mbps, or errors.
bool isPortDegraded(const SwitchPort& port);
enum class PortLook { shutDown, up, degraded, down };
PortLook portLook(const SwitchPort& port);

enum class PortFilter { all, up, down };
// The ports a filter lists, LAG entries included, in their order.
QList<SwitchPort> listedPorts(const QList<SwitchPort>& ports, PortFilter filter);
// The physical ports (no LAG entries).
QList<SwitchPort> physicalPorts(const QList<SwitchPort>& ports);
int upPorts(const QList<SwitchPort>& ports);

// The front-panel map: the first, third, fifth port on top, the others below.
struct PortMapRows
{
    QList<SwitchPort> top;
    QList<SwitchPort> bottom;
};
PortMapRows portMapRows(const QList<SwitchPort>& ports);
inline constexpr qreal kPortCellGap = 3;
// The side of a cell: the top row fills `width` with 3 between cells, within 8 to 22.
qreal portMapCellSize(qreal width, int topCount);

} // namespace orvex
