/*
 * Chooses the entry's face without side effects: for a non-collector the sign-in alone decides,
 * while a collector first needs a record with access, account and panel url.
 */
#include "app/sas4/s4_gate.h"

namespace orvex {

Sas4GateDecision decideSas4Gate(bool collector, const std::optional<SystemMembership>& record, bool signedIn,
    const std::optional<Sas4ProxyTarget>& lastProxy)
{
    if (!collector)
        return {signedIn ? ElGateFace::shell : ElGateFace::signIn, std::nullopt};
    if (!record || !record->collectorAccess || record->account.isEmpty() || record->panelUrl.trimmed().isEmpty())
        return {ElGateFace::collectorGate, std::nullopt};
    Sas4GateDecision d{signedIn ? ElGateFace::shell : ElGateFace::waiting, std::nullopt};
    const Sas4ProxyTarget target{record->account, record->panelUrl.trimmed()};
    // An unset lastProxy differs too, so the first usable record is entered.
    if (target != lastProxy)
        d.enterProxyWith = target;
    return d;
}

} // namespace orvex
