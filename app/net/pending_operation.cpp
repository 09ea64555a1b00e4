/*
 * Turns a queued operation into its JSON object and back, and decides which failed manual sends
 * stay queued. Both directions must use the same keys, or a field written by one is lost when the
 * other reads it.
 */
#include "app/net/pending_operation.h"

#include "app/base/json_read.h"

namespace orvex {

PendingOperation PendingOperation::fromJson(const JsonObject& j)
{
    PendingOperation p;
    p.opId = textOf(member(j, "op_id"));
    p.kind = textOf(member(j, "kind"));
    p.routerId = textOf(member(j, "router_id"));
    p.username = textOf(member(j, "username"));
    p.label = textOf(member(j, "label"));
    if (const JsonObject* args = objectIfAny(j, "args"))
        p.args = *args;
    p.createdAt = truncatedNumberOr(member(j, "created_at"));
    p.attempts = truncatedNumberOr(member(j, "attempts"));
    p.replaySafe = isJsonTrue(member(j, "replay_safe"));
    p.owner = textOf(member(j, "owner"));
    return p;
}

JsonObject PendingOperation::toJson() const
{
    JsonObject o;
    o.reserve(10);
    setText(o, "op_id", opId);
    setText(o, "kind", kind);
    setText(o, "router_id", routerId);
    setText(o, "username", username);
    setText(o, "label", label);
    o["args"] = args;
    o["created_at"] = createdAt;
    o["attempts"] = attempts;
    o["replay_safe"] = replaySafe;
    // Without an owner the key is left out, and the entry reads back with an empty owner.
    if (!owner.isEmpty())
        setText(o, "owner", owner);
    return o;
}

bool manualSendKeepsOperation(const ApiError& error)
{
    // A 503 is kept by its code alone, offline or not; a 400 or 422 reaches the default and is not
    // kept.
    if (error.offline || error.code >= 500)
        return true;
    switch (error.code) {
    case 401:
    case 403:
    case 404:
    case 408:
    case 409:
    case 423:
    case 429:
        return true;
    default:
        return false;
    }
}

} // namespace orvex
