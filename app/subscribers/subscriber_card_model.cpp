/*
 * Builds the display values of one subscriber card from a record, the debt text and a given
 * moment. The parsed expiry comes from the shared cache in subscriber_format, while the countdown
 * is worked out anew from `now` on each call, so a model goes stale as time passes.
 */
#include "app/subscribers/subscriber_card_model.h"

using namespace Qt::StringLiterals;

namespace orvex {

SubscriberCardModel SubscriberCardModel::of(const Subscriber& s, bool showNote, const std::optional<QString>& debtText,
    const QString& language, const QDateTime& now)
{
    SubscriberCardModel m;
    m.displayName = s.subscriberName.isEmpty() ? s.username : s.subscriberName;
    m.username = s.username;
    if (showNote)
        m.note = s.userNote.trimmed();
    m.looksDisabled = s.disabled || s.isManuallyDisabled;
    if (s.disabled)
        m.dot = CardDot::red;
    else if (!s.isExpired)
        m.dot = s.isOnline ? CardDot::green : CardDot::grey;
    else
        m.dot = s.isOnline ? CardDot::slateRinged : CardDot::red;

    // A truly expired line shows the plan it had before, if known, while its tier below is red
    // whatever the plan.
    const bool useBase = s.isTrulyExpired && !s.baseProfileName.isEmpty();
    m.profileLabel = useBase ? s.baseProfileName : s.profile;
    if (m.profileLabel.isEmpty())
        m.profileLabel = u"—"_s;
    m.profileTier = s.isTrulyExpired ? ProfileTier::red : orvex::profileTier(s.profile);
    m.debtText = debtText;

    const ParsedExpiry expiry = parsedExpiryOf(s.expirationDate);
    // Compared with `now` as well, so the box turns red once the date passes even if the record's
    // isExpired is still false.
    const bool past = expiry.date && *expiry.date < now;
    if (!expiry.date)
        m.expiryTone = ExpiryTone::grey;
    else
        m.expiryTone = !s.isExpired && !past ? ExpiryTone::green : ExpiryTone::red;
    m.dateText = expiry.dateText;
    // The cached time text carries "AM"/"PM" for every language; the markers are swapped only
    // here.
    m.timeText = localizeAmPm(expiry.timeText, language);
    m.rawExpiry = s.expirationDate.isEmpty() ? u"-"_s : s.expirationDate;
    if (expiry.date)
        m.countdown = expiryCountdownFor(language, *expiry.date, now);
    return m;
}

QString debtBadgeText(const QString& debtText, const QString& language)
{
    return (language == u"ar" ? u"دين "_s : u"Owes "_s) + debtText;
}

} // namespace orvex
