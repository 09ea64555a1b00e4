/*
 * Picks the entry's face and the tab to reopen from plain values, without side effects. A decision
 * only names the account to enter proxy mode with; entering it and remembering it are left to the
 * caller.
 */
#include "app/earthlink/el_gate.h"
#include "app/earthlink/el_enums.h"

namespace orvex {

ElGateDecision decideElGate(
    bool collector, const std::optional<SystemMembership>& record, bool signedIn, const QString& lastProxyAccount)
{
    if (!collector)
        return {signedIn ? ElGateFace::shell : ElGateFace::signIn, std::nullopt};
    // This comes before the sign-in test, so a collector without access gets the gate even while a
    // token is held.
    if (!record || !record->collectorAccess || record->account.isEmpty())
        return {ElGateFace::collectorGate, std::nullopt};
    ElGateDecision d{signedIn ? ElGateFace::shell : ElGateFace::waiting, std::nullopt};
    if (record->account != lastProxyAccount)
        d.enterProxyWith = record->account;
    return d;
}

std::optional<ElTab> elTabToRestore(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    if (*stored == u"devices")
        return ElTab::devices;
    if (*stored == u"dashboard")
        return ElTab::dashboard;
    if (*stored == u"debts")
        return ElTab::debts;
    return std::nullopt;
}

} // namespace orvex
