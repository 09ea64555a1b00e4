/*
 * Reads and writes the device settings as JSON, filling in defaults for what is absent, and offers
 * a small text helper.
 */
#include "app/session/app_settings.h"

#include "app/base/json_read.h"

namespace orvex {

AppSettings AppSettings::fromJson(const JsonObject& j)
{
    AppSettings s;
    s.notifySubscriberExpiry = isJsonTrue(member(j, "notify_subscriber_expiry"));
    // Unlike the flag above, this one is on unless the stored value is false, matching the
    // struct's defaults.
    s.openOnLastTab = isNotJsonFalse(member(j, "open_on_last_tab"));
    s.heroStyle = textOr(member(j, "hero_style"), QStringLiteral("classic"));
    const JsonValue* chart = member(j, "chart_style");
    if (chart && !chart->is_null()) {
        s.chartStyle = textOf(chart);
    } else {
        // Settings from before the chart had its own style keep the chart of their hero style.
        const QString hero = textOf(member(j, "hero_style"));
        // For example, a stored "pulse" without a chart style gives "ecg", while "classic" or no
        // hero style gives "bars".
        if (hero == QLatin1String("cockpit"))
            s.chartStyle = QStringLiteral("wave");
        else if (hero == QLatin1String("pulse"))
            s.chartStyle = QStringLiteral("ecg");
        else if (hero == QLatin1String("orbital"))
            s.chartStyle = QStringLiteral("capped");
        else
            s.chartStyle = QStringLiteral("bars");
    }
    return s;
}

JsonObject AppSettings::toJson() const
{
    JsonObject o;
    o["notify_subscriber_expiry"] = notifySubscriberExpiry;
    o["open_on_last_tab"] = openOnLastTab;
    setText(o, "hero_style", heroStyle);
    // Once stored, the chart style is read back directly and no longer follows the hero style.
    setText(o, "chart_style", chartStyle);
    return o;
}

QString lowerFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toLower() + text.mid(1);
}

} // namespace orvex
