#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

namespace orvex {

// One service's routing switch on the router.
struct RoutingSwitchGroup
{
    QString key;
    qint64 count = 0; // routing rules of the service
    QString state = QStringLiteral("off"); // "on", "mixed" or "off"

    static RoutingSwitchGroup fromJson(const JsonObject& json);
    bool operator==(const RoutingSwitchGroup&) const = default;
};

// A service the application knows, with its logo's backing colour.
struct RoutingSwitchService
{
    QString key;
    quint32 logoBackgroundArgb = 0;
    bool fullSizeLogo = false;
};

// The known services, in their fixed order.
const QList<RoutingSwitchService>& routingSwitchServices();
bool isKnownRoutingService(const QString& key);

// The groups of a list reply's "groups", known services only, in the reply's order. Not a list:
// none. An element that is not an object throws JsonFormatError.
QList<RoutingSwitchGroup> parseRoutingSwitchGroups(const JsonValue* value);

} // namespace orvex
