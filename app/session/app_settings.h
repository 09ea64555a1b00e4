#pragma once

#include "app/base/json.h"

#include <QString>

namespace orvex {

// The application's own settings on this device ("app_settings_v1").
struct AppSettings
{
    bool notifySubscriberExpiry = false;
    bool openOnLastTab = true;
    QString heroStyle = QStringLiteral("classic");
    QString chartStyle = QStringLiteral("bars");

    static AppSettings fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const AppSettings&) const = default;
};

// The text with its first character lower-cased ("DebtDesc" -> "debtDesc").
QString lowerFirst(const QString& text);

} // namespace orvex
