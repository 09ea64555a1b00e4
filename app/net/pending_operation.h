#pragma once

#include "app/base/json.h"
#include "app/net/api_result.h"

#include <QString>

namespace orvex {

// One queued debt operation of the offline outbox ("debt_outbox_v1"), replayed with the same
// op_id so that the backend can recognise a repeat.
struct PendingOperation
{
    QString opId;
    QString kind;
    QString routerId;
    QString username;
    QString label;
    JsonObject args;
    qint64 createdAt = 0;
    qint64 attempts = 0;
    bool replaySafe = false;
    // The user id of the account that queued it ("owner"); only that account's session sends it.
    // Empty in files written before accounts were told apart: the account signed in when the entry
    // is first read takes it.
    QString owner;

    // Never fails: texts from anything, args only from an object, numbers only from numbers.
    static PendingOperation fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const PendingOperation&) const = default;
};

// Whether a failed "Send now" keeps the operation queued for a later try: no network, a server
// fault, or an answer that may change by itself (sign-in, rights, rate limit, time-out, a lock or
// a conflict). Any other refusal means the backend will never take it.
bool manualSendKeepsOperation(const ApiError& error);

} // namespace orvex
