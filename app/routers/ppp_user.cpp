#include "app/routers/ppp_user.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// A whole number as it is; otherwise the trimmed text as an integer (a decimal point fails: 0).
qint64 lenientInt(const JsonValue* v)
{
    if (v && v->is_int64())
        return v->get_int64();
    if (v && v->is_uint64())
        return qint64(v->get_uint64());
    return parseDecimalInt(textOf(v).trimmed()).value_or(0);
}

double lenientReal(const JsonValue* v)
{
    if (v && v->is_number())
        return realNumberOr(v, 0.0);
    bool ok = false;
    const double value = textOf(v).trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}
} // namespace

PppUserRecord PppUserRecord::fromJson(const JsonObject& json)
{
    PppUserRecord r;
    r.id = textOf(member(json, "id"));
    r.username = textOf(member(json, "username"));
    r.password = textOf(member(json, "password"));
    r.profile = textOf(member(json, "profile"));
    r.disabled = isTrueLike(member(json, "disabled"));
    r.subscriberName = textOf(member(json, "subscriber_name"));
    r.phone = textOf(member(json, "phone_number"));
    r.note = textOf(member(json, "user_note"));
    r.expirationDate = textOf(member(json, "expiration_date"));
    r.online = isTrueLike(member(json, "is_online"));
    return r;
}

PppUserDetails PppUserDetails::fromJson(const JsonObject& json)
{
    PppUserDetails d;
    if (const JsonObject* user = objectIfAny(json, "user"))
        d.user = PppUserRecord::fromJson(*user);
    if (const JsonArray* profiles = arrayIfAny(json, "profiles"))
        for (const JsonValue& p : *profiles)
            d.profiles.append(textOf(&p));
    return d;
}

PppSessionStatus PppSessionStatus::fromJson(const JsonObject& json)
{
    PppSessionStatus s;
    s.online = textOf(member(json, "status")) == u"online";
    static const JsonObject empty;
    const JsonObject* found = objectIfAny(json, "data");
    const JsonObject& data = found ? *found : empty;
    s.address = textOf(member(data, "address"));
    s.callerId = textOf(member(data, "caller_id"));
    s.uptime = textOf(member(data, "uptime"));
    s.rxRateBps = lenientInt(member(data, "rx_rate_bps"));
    s.txRateBps = lenientInt(member(data, "tx_rate_bps"));
    s.sessionRxBytes = lenientReal(member(data, "session_rx_bytes"));
    s.sessionTxBytes = lenientReal(member(data, "session_tx_bytes"));
    s.lastLoggedOut = textOf(member(data, "last_logged_out"));
    s.lastDisconnectReason = textOf(member(data, "last_disconnect_reason"));
    return s;
}

std::optional<QDateTime> parsePppExpiry(const QString& text)
{
    for (const QString& pattern : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s}) {
        const QDateTime parsed = QDateTime::fromString(text, pattern);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

std::optional<QDateTime> formExpiryOf(const QString& expiration)
{
    if (expiration.isEmpty() || expiration.toLower().startsWith(u"up-"))
        return std::nullopt;
    return parsePppExpiry(expiration);
}

} // namespace orvex
