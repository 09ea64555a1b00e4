#pragma once

#include "app/subscribers/subscriber.h"
#include "app/subscribers/subscriber_format.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvex {

// The status light of a card: red disabled, green online, grey offline; an expired line is red,
// or a ringed near-black dot while it is still online.
enum class CardDot { green, grey, red, slateRinged };
// The colour of the expiry box: grey without a date, green while running, red once past.
enum class ExpiryTone { grey, green, red };

// What a subscriber's card shows, worked out from the record alone.
struct SubscriberCardModel
{
    QString displayName;
    QString username;
    QString note; // trimmed; empty unless notes are shown
    bool looksDisabled = false;
    CardDot dot = CardDot::grey;
    QString profileLabel; // "—" when empty
    ProfileTier profileTier = ProfileTier::grey;
    std::optional<QString> debtText;
    ExpiryTone expiryTone = ExpiryTone::grey;
    QString dateText; // "yyyy-MM-dd", empty without a date
    QString timeText; // "hh:mm AM" in the language's markers
    QString rawExpiry; // shown when there is no date; "-" for none
    std::optional<ExpiryCountdown> countdown;

    static SubscriberCardModel of(const Subscriber& s, bool showNote, const std::optional<QString>& debtText,
        const QString& language, const QDateTime& now);
};

// "Owes 25,000" / "دين 25,000" from an amount already formatted by the list.
QString debtBadgeText(const QString& debtText, const QString& language);

} // namespace orvex
