#pragma once

// The readings of the dashboards' device card: the device monitor's rate, port speed and uptime
// texts turned into numbers and short labels. Pure.

#include <QString>

#include <optional>

namespace orvex {

// "1.5 Mb" -> 1.572864, "800kb" -> 0.8192; 0 when no rate is found.
double rateToMbit(const QString& text);
// "1Gbps" -> 1000, "100Mbps" -> 100; none for an empty, unplugged or down port.
std::optional<double> linkSpeedMbps(const QString& text);

struct PortSpeedChip
{
    QString text; // "100M", "1G", or "✕" for an unplugged or unread port
    bool good = false; // green at 100 Mbit/s and above, else red
};
PortSpeedChip portSpeedChip(const QString& text);
// The first two units of an uptime ("3w2d4h" -> "3w2d"), else the text's first 8 characters.
QString shortUptime(const QString& text);

// Where the dashboards keep the chosen device: the user id, and "|sas4" after it for SAS4.
QString heroDeviceIdKey(const QString& scope);
QString heroDeviceNameKey(const QString& scope);

} // namespace orvex
