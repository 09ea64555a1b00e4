#pragma once

// What the EarthLink entry shows, from three facts: a collector or not, his manager's EarthLink
// record, and whether the EarthLink session holds a token.

#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/net/system_membership.h"

#include <QString>

#include <optional>

namespace orvex {

enum class ElGateFace { signIn, shell, collectorGate, waiting };

struct ElGateDecision
{
    ElGateFace face = ElGateFace::signIn;
    // A collector whose manager's account changed enters proxy mode with it.
    std::optional<QString> enterProxyWith;
};

// `record` none: the account's systems are not loaded. `lastProxyAccount`: the account this
// entry last entered proxy mode with ("" at first).
ElGateDecision decideElGate(
    bool collector, const std::optional<SystemMembership>& record, bool signedIn, const QString& lastProxyAccount);

// The EarthLink tab to open again from the stored "el_last_tab_v1": devices, dashboard or debts;
// never admin, nothing for an unknown or missing text.
std::optional<ElTab> elTabToRestore(const std::optional<QString>& stored);
inline constexpr const char* kElLastTabKey = "el_last_tab_v1";

} // namespace orvex
