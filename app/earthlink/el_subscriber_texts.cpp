/*
 * Turns one EarthLink subscriber into the short Arabic or English texts and the dot colour that
 * show its state. The functions don't call one another and share no data. The status text,
 * remaining time and dot are found by testing cases in a fixed order, so moving a test can change
 * the answer. The language and, for the remaining time, the current moment come in as parameters.
 */
#include "app/earthlink/el_subscriber_texts.h"

#include "app/base/texts.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_enums.h"
#include "app/subscribers/subscriber_format.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace orvex {

QString elStatusText(const QString& accountStatus, const QString& language)
{
    // Case and whitespace are dropped for matching only, so "Expiring Soon" and "expiringsoon"
    // read alike; an unknown status is returned as it came.
    QString s = accountStatus.toLower();
    s.removeIf([](QChar c) { return c.isSpace(); });
    if (s.isEmpty())
        return u"—"_s;
    if (s.contains("expiring"_L1))
        return pickByLanguage(language, u"ينتهي قريباً"_s, u"Expiring soon"_s);
    // Ahead of "expired", so that a status holding both words reads as suspended.
    if (s.contains("suspend"_L1))
        return pickByLanguage(language, u"موقوف (منتهي)"_s, u"Suspended (expired)"_s);
    if (s.contains("expired"_L1))
        return pickByLanguage(language, u"منتهي"_s, u"Expired"_s);
    // Must stay ahead of the "active" test: "inactive" contains "active" and would otherwise read
    // as Active.
    if (s.contains("disabled"_L1) || s.contains("inactive"_L1))
        return pickByLanguage(language, u"معطّل"_s, u"Disabled"_s);
    if (s.contains("blocked"_L1))
        return pickByLanguage(language, u"محظور"_s, u"Blocked"_s);
    if (s.contains("active"_L1))
        return pickByLanguage(language, u"فعّال"_s, u"Active"_s);
    return accountStatus;
}

QString elRemainingText(const ElSubscriber& subscriber, const QString& language, const QDateTime& now)
{
    if (subscriber.expiresAt) {
        // Whole minutes, cut toward zero. Less than a day either side is told from them: 300 gives
        // "Expires in 5 h" and -200 gives "Expired 3 h ago". From 1440 on, in either direction,
        // the day count below takes over.
        const qint64 m = (subscriber.expiresAt->toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / 60'000;
        if (m >= 0 && m < 1440) {
            if (m < 60)
                return pickByLanguage(language, u"ينتهي خلال %1 دقيقة"_s, u"Expires in %1 min"_s).arg(m);
            return pickByLanguage(language, u"ينتهي خلال %1 ساعة"_s, u"Expires in %1 h"_s).arg(m / 60);
        }
        if (m < 0 && m > -1440)
            return pickByLanguage(language, u"انتهى قبل %1 ساعة"_s, u"Expired %1 h ago"_s).arg(-m / 60);
    }
    const std::optional<qint64> days = subscriberDaysLeft(subscriber, now);
    if (!days)
        return pickByLanguage(language, u"بلا تاريخ"_s, u"No date"_s);
    if (*days < 1)
        return pickByLanguage(language, u"انتهى قبل %1 يوم"_s, u"Expired %1 days ago"_s).arg(-*days);
    return pickByLanguage(language, u"ينتهي خلال %1 يوم"_s, u"Expires in %1 days"_s).arg(*days);
}

ElExpiryTexts elExpiryTexts(const ElSubscriber& subscriber, const QString& language)
{
    if (!subscriber.expiresAt)
        return {};
    // The fixed English locale yields the AM or PM marker that localizeAmPm then puts into the
    // wanted language.
    static const QLocale english(QLocale::English);
    return {english.toString(*subscriber.expiresAt, u"yyyy/MM/dd"_s),
        localizeAmPm(english.toString(*subscriber.expiresAt, u"hh:mm AP"_s), language)};
}

ElDot elCardDot(ElStanding standing, ElConn conn)
{
    if (standing == ElStanding::disabled)
        return ElDot::red;
    if (standing == ElStanding::expired)
        return conn == ElConn::offline ? ElDot::red : ElDot::nearBlack;
    switch (conn) {
    case ElConn::online:
        return ElDot::green;
    case ElConn::offline:
        return ElDot::grey;
    case ElConn::noNet:
        return ElDot::nearBlack;
    }
    return ElDot::grey;
}

} // namespace orvex
