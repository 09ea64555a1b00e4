/*
 * Flattens a session reply into one plain struct. The online flag comes from the top level and
 * does not depend on the nested figures, so a reply without them can still read as online.
 */
#include "app/subscribers/ppp_session_status.h"

#include "app/base/json_read.h"

namespace orvex {

PppSessionStatus PppSessionStatus::fromJson(const JsonObject& j)
{
    PppSessionStatus s;
    s.online = textOf(member(j, "status")) == QLatin1String("online");
    const JsonObject* nested = objectIfAny(j, "data");
    // A named object lets the reference below bind to either one without copying the nested data.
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

} // namespace orvex
