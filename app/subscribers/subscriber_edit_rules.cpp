/*
 * Holds the decisions behind changing a subscriber's plan, expiry and details. While the form is
 * open, the profile choice drives the expiry; on saving, editSaveStep checks the inputs against
 * the loaded record and returns a refusal, a call to activate or a filled update.
 * profileChangeUpdate builds an update straight from the list's record instead. The current time
 * is always passed in, so results depend on the arguments alone.
 */
#include "app/subscribers/subscriber_edit_rules.h"

#include "app/subscribers/subscriber_format.h"

using namespace Qt::StringLiterals;

namespace orvex {

QStringList editProfileOptions(const QStringList& routerProfiles, const QString& selectedProfile)
{
    QStringList names;
    for (const QString& p : routerProfiles)
        if (!p.trimmed().isEmpty())
            names << p.trimmed();
    QStringList out = orderProfileChoices(names);
    const QString current = selectedProfile.trimmed();
    // A profile the router no longer lists stays selectable, so opening the form does not lose it.
    // The comparison is case-sensitive.
    if (!current.isEmpty() && !out.contains(current))
        out << current;
    return out;
}

QDateTime defaultPaidExpiry(const QDateTime& now)
{
    const QDate today = now.date();
    // Counting from day 1 keeps the month step exact; the day is put back afterwards. 31 January
    // gives 1 February, then day 28, or 29 in a leap year.
    const QDate firstOfNext = QDate(today.year(), today.month(), 1).addMonths(1);
    const int day = qMin(today.day(), firstOfNext.daysInMonth());
    return QDateTime(QDate(firstOfNext.year(), firstOfNext.month(), day), now.time());
}

QDateTime initialExpiryDate(const std::optional<QDateTime>& expiry, const QDateTime& now)
{
    // The default can overshoot the window too: 31 January 2025 plus 30 days is 2 March, which is
    // pulled back to 28 February at midnight.
    const QDateTime c = expiry.value_or(now.addSecs(30 * 24 * 3600));
    const QDate first(now.date().year(), now.date().month(), 1);
    const QDate next = first.addMonths(1);
    const QDateTime low(first, QTime(0, 0));
    const QDateTime high(QDate(next.year(), next.month(), next.daysInMonth()), QTime(0, 0));
    if (c < low)
        return low;
    if (c > high)
        return high;
    return c;
}

std::optional<QDateTime> expiryAfterChoosing(
    const QString& profile, const std::optional<QDateTime>& expiry, const QDateTime& now)
{
    // The date is dropped here, so going from a paid profile to a free one and back starts a fresh
    // month.
    if (isFreeProfile(profile))
        return std::nullopt;
    if (!expiry)
        return defaultPaidExpiry(now);
    return expiry;
}

PppUserUpdate profileChangeUpdate(
    const QString& routerId, const Subscriber& subscriber, const QString& profile, const QDateTime& now)
{
    PppUserUpdate u;
    u.routerId = routerId;
    u.id = subscriber.id;
    u.username = subscriber.username;
    u.profile = profile;
    u.subscriberName = subscriber.subscriberName;
    u.phoneNumber = subscriber.phone;
    u.userNote = subscriber.userNote;
    const QString stored = subscriber.expirationDate.trimmed();
    if (isFreeProfile(profile))
        u.expirationDate = u"up-"_s;
    else if (stored.isEmpty() || stored.toLower().startsWith(u"up-"))
        // From an always-on plan to a paid one: a month starts, or he would never expire.
        u.expirationDate = defaultPaidExpiry(now).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    else
        u.expirationDate = subscriber.expirationDate;
    return u;
}

EditSaveStep editSaveStep(
    const QString& routerId, const PppUserRecord& loaded, const EditInputs& in, const QDateTime& now)
{
    EditSaveStep step;
    const QString username = in.username.trimmed();
    // Checked first, so a missing name or profile is reported before any question of expiry.
    if (username.isEmpty() || in.profile.trimmed().isEmpty()) {
        step.errorKey = u"username_and_profile_required"_s;
        return step;
    }
    // Either sign is enough: the loaded profile's name or a loaded date already past.
    const bool wasExpired = isExpiredProfileName(loaded.profile) || isExpiryPast(loaded.expirationDate, now);
    const bool paidChoice = !isFreeProfile(in.profile) && in.profile.toLower() != u"expired";
    const bool pastExpiry = in.expiry && *in.expiry < now;
    // Must come before the window check: an expiry from two months ago would otherwise be refused
    // as out of range instead of leading to activation. `update` stays unfilled on this path.
    if (wasExpired && paidChoice && pastExpiry) {
        step.kind = EditSaveStep::Kind::activate;
        return step;
    }
    QString expiryText;
    if (isFreeProfile(in.profile)) {
        expiryText = u"up-"_s;
    } else if (!in.expiry) {
        step.errorKey = u"expiration_date_required"_s;
        return step;
    } else if (!isInExpiryWindow(*in.expiry, now)) {
        // The window goes by calendar month, not by day, so the whole of next month is accepted.
        step.errorKey = u"expiration_out_of_range"_s;
        return step;
    } else {
        expiryText = in.expiry->toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    step.kind = EditSaveStep::Kind::update;
    PppUserUpdate& u = step.update;
    u.routerId = routerId;
    u.id = loaded.id;
    // The user name and password go as loaded unless the manager changed them: a secret with
    // blanks must not be rewritten by a save of some other field.
    u.username = in.username == loaded.username ? loaded.username : username;
    // An unchanged password is sent as an empty string; a changed one goes exactly as typed,
    // blanks included.
    u.password = in.password == loaded.password ? QString() : in.password;
    u.profile = in.profile;
    u.subscriberName = in.subscriberName.trimmed();
    u.phoneNumber = in.phone.trimmed();
    u.userNote = in.note;
    u.expirationDate = expiryText;
    return step;
}

} // namespace orvex
