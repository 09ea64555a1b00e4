#pragma once

// How every EarthLink answer is read: the three records the EarthLink session keeps, the list and
// count unwrappers and EarthLink's two date forms. The runner has already taken the envelope's
// "value" out; everything here reads that value.

#include "app/base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// One row of "user/all".
struct ElSubscriber
{
    qint64 userIndex = 0;
    QString userId;
    QString displayName;
    QString mobile;
    QString accountStatus;
    std::optional<QDateTime> expiresAt;
    std::optional<qint64> activeDaysLeft;
    QString accountName;
    bool online = false;
    bool noInternet = false;
    bool active = true;
    bool blocked = false;
    std::optional<QDateTime> lastRefill;
};

// One row of "usersession/active".
struct ElActiveSession
{
    qint64 userIndex = 0;
    QString userId;
    QString ip;
    QString mac;
    bool noInternet = false;
};

// One account type (a plan) of "accounts/all".
struct ElAccountType
{
    qint64 accountIndex = 0;
    QString accountName;
    double price = 0;
    bool canTest = false;
};

struct ElSubscribersPage
{
    // The answer's "totalCount", else the page's row count (then `totalKnown` is false).
    qint64 total = 0;
    QList<ElSubscriber> rows;
    bool totalKnown = false;
};

ElSubscriber readElSubscriber(const JsonObject& row);
ElActiveSession readElActiveSession(const JsonObject& row);
ElAccountType readElAccountType(const JsonObject& row);

// The objects of "itemsList" (else "ItemsList") of an object, or of a bare list; other elements
// are skipped; empty for anything else.
QList<JsonObject> unwrapItemsList(const JsonValue& value);
// As unwrapItemsList, also under "items", else the object's first list member, else the object
// itself as the only row.
QList<JsonObject> unwrapEarthlinkList(const JsonValue& value);
// "totalCount" (else "TotalCount") of an object when it is a number, truncated; else `fallback`.
qint64 totalCountOf(const JsonValue& value, qint64 fallback);

// Day/month/year with an optional 12- or 24-hour time, out-of-range values rolling over as the
// calendar does; else an ISO 8601 date or date-time (a zoned one turned into local time).
std::optional<QDateTime> parseEarthlinkDate(const QString& text);

} // namespace orvex
