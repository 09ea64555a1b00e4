#pragma once

#include "app/devices/device_records.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// The sheet a press and hold on a device opens: its history, muting its alerts (for 1 h, 4 h, 24 h
// or 7 days) or unmuting them with the mute's end, and diagnostics. It closes with "history",
// "unmute", "diag" or "mute:" and the minutes.
class DeviceMenuSheet final : public QWidget
{
    Q_OBJECT
public:
    DeviceMenuSheet(const MonitoredDevice& device, const QString& language, qint64 nowSecs, QWidget* parent = nullptr);
};

// The mute's end as the sheet writes it; empty for no end.
QString muteEndText(qint64 mutedUntil, const QString& language);

// Shows the sheet over the page that holds `context`; none when it was dismissed.
QCoro::Task<std::optional<QString>> showDeviceMenuSheet(
    QWidget* context, MonitoredDevice device, QString language, qint64 nowSecs);

} // namespace orvex
