#pragma once

// The texts and marks the EarthLink subscriber card and page make of one subscriber.

#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_records.h"

#include <QDateTime>
#include <QString>

namespace orvex {

// The account status as the page names it: "—" for none, "Expiring soon", "Suspended (expired)",
// "Expired", "Disabled", "Blocked", "Active", else the status as it stands.
QString elStatusText(const QString& accountStatus, const QString& language);
// "Expires in 45 min", "Expires in 5 h", "Expired 3 h ago", then by days; "No date" without either.
QString elRemainingText(const ElSubscriber& subscriber, const QString& language, const QDateTime& now);

// The card's expiry: "yyyy/MM/dd" and "hh:mm AM" (the markers in the language); two empty texts
// without an expiry.
struct ElExpiryTexts
{
    QString date;
    QString time;
};
ElExpiryTexts elExpiryTexts(const ElSubscriber& subscriber, const QString& language);

// The card's status dot.
enum class ElDot { green, grey, red, nearBlack };
ElDot elCardDot(ElStanding standing, ElConn conn);

} // namespace orvex
