#pragma once

#include "app/nano/nano_records.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvex {

// Display texts of a radio's raw values, and MAC comparisons. All pure.

// The first number in a text ("-?\d+(?:\.\d+)?"), none when there is none.
std::optional<double> firstNumberIn(const QString& text);
// "65" -> "65 Mbps", "72.2" -> "72.2 Mbps"; a text that names the unit stays as it is.
QString formatNanoRate(const QString& text);
// "87" -> "87%"; a text with "%" stays as it is.
QString formatNanoPercent(const QString& text);
// "-96" -> "-96 dBm"; a text without a number stays as it is; empty gives "-".
QString formatNanoDbm(const QString& text);
// Lower case, hexadecimal digits only.
QString normalizeMac(const QString& text);
// The distinct MACs in a text, in order of discovery, as 12 lower-case digits.
QStringList macsIn(const QString& text);
// The caller's MAC and the Nano's, written with colons, when the caller id names MACs and none
// of them is the Nano's; none otherwise (also when either side gives no usable MAC).
std::optional<std::pair<QString, QString>> nanoMacMismatch(const QString& callerId, const QString& nanoMac);
// Right to left when the text holds an Arabic letter.
Qt::LayoutDirection directionOfText(const QString& text);
// A number rounded half away from zero.
qint64 roundHalfAway(double value);

// Why a check gave this reading, in the language in effect; empty for a working radio.
QString nanoCheckMessage(QStringView language, const NanoReading& reading);
// "TP-Link", "MikroTik", "Ubiquiti airOS", else the brand as it is.
QString nanoMakeName(const QString& brand);

// The device line: the model and "v" + the firmware's version, joined with " · ".
QString nanoDeviceText(const QString& model, const QString& firmware);
// Lit blocks of the six-block meter for a signal text (0 ... 6).
int nanoMeterBlocks(const QString& signal);
// The Eth row: the speed with "Full" or "Half" when a duplex is known and something is plugged in.
QString nanoEtherText(const NanoReading& reading);
// "12s ago", "5m ago", "2h ago" (Arabic "قبل 12 ث" ...).
QString nanoAgeText(QStringView language, qint64 seconds);

} // namespace orvex
