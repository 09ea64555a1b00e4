/*
 * Turns the device alert settings into JSON and back, and words an offline threshold for display.
 * DeviceAlerts::save lays changed keys over the object from toJson and reads the result through
 * fromJson, so both must keep the same key names.
 */
#include "app/devices/device_alert_settings.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"

namespace orvex {

DeviceAlertSettings DeviceAlertSettings::fromJson(const JsonObject& j)
{
    DeviceAlertSettings s;
    s.enabled = isJsonTrue(member(j, "enabled"));
    s.offlineThresholdSec = truncatedNumberOr(member(j, "offline_threshold_sec"), 180);
    s.notifyViaWhatsapp = isJsonTrue(member(j, "notify_via_whatsapp"));
    s.notifyViaApp = isJsonTrue(member(j, "notify_via_app"));
    s.notifyOnRecovery = isJsonTrue(member(j, "notify_on_recovery"));
    s.whatsappPhone = textOf(member(j, "whatsapp_phone"));
    // Settings passed through toJson and back arrive here without a stamp and get 0, so
    // DeviceAlerts::save restores the earlier one itself.
    s.updatedAt = truncatedNumberOr(member(j, "updated_at"), 0);
    return s;
}

JsonObject DeviceAlertSettings::toJson() const
{
    JsonObject o;
    o["enabled"] = enabled;
    o["offline_threshold_sec"] = offlineThresholdSec;
    o["notify_via_whatsapp"] = notifyViaWhatsapp;
    o["notify_via_app"] = notifyViaApp;
    o["notify_on_recovery"] = notifyOnRecovery;
    setText(o, "whatsapp_phone", whatsappPhone);
    return o;
}

QString formatThresholdLabel(qint64 seconds, const QString& language)
{
    if (seconds < 60)
        return QString::number(seconds) + u' ' + appText(language, "seconds");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + u' ' + appText(language, "minutes");
    // The division drops leftover minutes: 5400 seconds make 90 minutes, shown as 1 with the hours
    // word.
    return QString::number(minutes / 60) + u' ' + appText(language, "hours");
}

} // namespace orvex
