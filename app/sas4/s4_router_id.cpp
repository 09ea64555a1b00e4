/*
 * Forms the SAS4 router id from the owner and the page's account key, and writes date-times as
 * panel text.
 */
#include "app/sas4/s4_router_id.h"

#include "app/earthlink/el_router_id.h"
#include "app/net/session_user.h"
#include "app/sas4/s4_records.h"

using namespace Qt::StringLiterals;

namespace orvex {

QString makeSas4RouterId(const QString& ownerId, const QString& accountKey)
{
    return makePanelRouterId(u"s4-"_s, ownerId, accountKey);
}

QString sas4RouterIdOf(const SessionUser* user, const QString& username, const QString& panel)
{
    if (!user || username.trimmed().isEmpty() || panel.isEmpty())
        return {};
    const QString owner = user->isCollector() ? user->ownerId : user->id;
    return makeSas4RouterId(owner, sas4AccountKey(username, panel));
}

QString formatPanelDateTime(const QDateTime& at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    // The month, day and time parts are padded to two digits, so 7 March 2025, 9:05 gives
    // "2025-03-07 09:05:00"; arg() writes plain digits whatever the locale.
    return u"%1-%2-%3 %4:%5:%6"_s.arg(d.year())
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(t.hour(), 2, 10, QChar(u'0'))
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'));
}

} // namespace orvex
