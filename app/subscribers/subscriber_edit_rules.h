#pragma once

#include "app/subscribers/ppp_user.h"
#include "app/subscribers/subscriber.h"
#include "app/subscribers/subscribers_api.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace orvex {

// The rules of the subscriber edit form, apart from its widgets.

// The plans offered: the known ones in order, "ADMIN", "default", then the current profile.
QStringList editProfileOptions(const QStringList& routerProfiles, const QString& selectedProfile);

// One calendar month from `now`, the day clamped to that month's length.
QDateTime defaultPaidExpiry(const QDateTime& now);

// Where the pickers open: the expiry (or now + 30 days) kept between the first of this month and
// the last day of the next, at midnight.
QDateTime initialExpiryDate(const std::optional<QDateTime>& expiry, const QDateTime& now);

// The expiry after a profile is chosen: none for an always-on profile, a month ahead for the first
// paid one, unchanged between paid ones.
std::optional<QDateTime> expiryAfterChoosing(
    const QString& profile, const std::optional<QDateTime>& expiry, const QDateTime& now);

// The update a profile change from the subscriber page sends: the record unchanged but for the
// profile, no new password, and the expiry by the form's rule ("up-" for an always-on profile, a
// month ahead when a paid one replaces no expiry, else the stored text).
PppUserUpdate profileChangeUpdate(
    const QString& routerId, const Subscriber& subscriber, const QString& profile, const QDateTime& now);

// The inputs of the form at save time, as typed.
struct EditInputs
{
    QString username;
    QString password;
    QString subscriberName;
    QString phone;
    QString note;
    QString profile;
    std::optional<QDateTime> expiry;
};

// What a save does: stop with a text key, ask to activate, or send an update.
struct EditSaveStep
{
    enum class Kind { refuse, activate, update };
    Kind kind = Kind::refuse;
    QString errorKey; // refuse
    PppUserUpdate update; // update
};

EditSaveStep editSaveStep(
    const QString& routerId, const PppUserRecord& loaded, const EditInputs& inputs, const QDateTime& now);

} // namespace orvex
