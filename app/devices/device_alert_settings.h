#pragma once

#include "app/base/json.h"

#include <QString>

namespace orvex {

// How the backend warns the manager about devices going offline and coming back.
struct DeviceAlertSettings
{
    bool enabled = false;
    qint64 offlineThresholdSec = 180;
    bool notifyViaWhatsapp = true;
    bool notifyViaApp = true;
    bool notifyOnRecovery = true;
    QString whatsappPhone;
    qint64 updatedAt = 0;

    // A reply's flags count only when true, so an absent flag reads false (unlike the defaults
    // shown before anything is loaded, see defaultDeviceAlertSettings).
    static DeviceAlertSettings fromJson(const JsonObject& json);
    // The six settings without updated_at.
    JsonObject toJson() const;
    bool operator==(const DeviceAlertSettings&) const = default;
};

// Shown, and saved from, while no settings are loaded.
inline const DeviceAlertSettings defaultDeviceAlertSettings{};

// The offline thresholds the manager chooses from, in seconds.
inline constexpr qint64 kOfflineThresholdChoices[] = {60, 180, 300, 600, 1800};

// "45 seconds", "3 minutes", "1 hours": whole units, truncated.
QString formatThresholdLabel(qint64 seconds, const QString& language);

} // namespace orvex
