/*
 * Turns the backend's JSON into subscriber records and session figures, and expiry texts into
 * dates. The readers work field by field and do not report a missing object: they read an empty
 * one in its place. Expiry stays plain text in the record and is parsed only when a form asks for
 * it.
 */
#include "app/routers/ppp_user.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

PppUserRecord PppUserRecord::fromJson(const JsonObject& j)
{
    PppUserRecord r;
    r.id = textOf(member(j, "id"));
    r.username = textOf(member(j, "username"));
    r.password = textOf(member(j, "password"));
    r.profile = textOf(member(j, "profile"));
    r.disabled = isTrueLike(member(j, "disabled"));
    r.subscriberName = textOf(member(j, "subscriber_name"));
    r.phoneNumber = textOf(member(j, "phone_number"));
    r.userNote = textOf(member(j, "user_note"));
    r.expirationDate = textOf(member(j, "expiration_date"));
    r.isOnline = isTrueLike(member(j, "is_online"));
    return r;
}

PppUserDetails PppUserDetails::fromJson(const JsonObject& j)
{
    PppUserDetails d;
    const JsonObject* user = objectIfAny(j, "user");
    d.user = PppUserRecord::fromJson(user ? *user : JsonObject{});
    // Entries are appended one for one, without dropping duplicates or empty names.
    if (const JsonArray* profiles = arrayIfAny(j, "profiles"))
        for (const JsonValue& p : *profiles)
            d.profiles.append(textOf(&p));
    return d;
}

PppSessionStatus PppSessionStatus::fromJson(const JsonObject& j)
{
    PppSessionStatus s;
    // The comparison is exact, so "Online" or a missing status counts as offline.
    s.online = textOf(member(j, "status")) == QLatin1String("online");
    const JsonObject* nested = objectIfAny(j, "data");
    // Must outlive `d`, which refers to this object when "data" is absent.
    const JsonObject empty;
    const JsonObject& d = nested ? *nested : empty;
    s.address = textOf(member(d, "address"));
    s.callerId = textOf(member(d, "caller_id"));
    s.uptime = textOf(member(d, "uptime"));
    s.rxRateBps = intFromWholeOrText(member(d, "rx_rate_bps"));
    s.txRateBps = intFromWholeOrText(member(d, "tx_rate_bps"));
    s.sessionRxBytes = realFromNumberOrText(member(d, "session_rx_bytes"));
    s.sessionTxBytes = realFromNumberOrText(member(d, "session_tx_bytes"));
    s.lastLoggedOut = textOf(member(d, "last_logged_out"));
    s.lastDisconnectReason = textOf(member(d, "last_disconnect_reason"));
    return s;
}

std::optional<QDateTime> parsePppExpiry(const QString& text)
{
    // The pattern must fit the whole text, so "2030-01-05 14:30" fails the first one and passes
    // the second, with seconds at 0.
    for (const QString& pattern : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s}) {
        const QDateTime parsed = QDateTime::fromString(text, pattern);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

std::optional<QDateTime> formExpiryOf(const QString& expiration)
{
    // Lowercasing first makes "UP-" count as well. Such a text gives no date, just like one that
    // matches neither pattern.
    if (expiration.isEmpty() || expiration.toLower().startsWith(u"up-"))
        return std::nullopt;
    return parsePppExpiry(expiration);
}

} // namespace orvex
