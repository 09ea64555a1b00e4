#pragma once

// What the SAS4 entry shows, from three facts: a collector or not, his manager's SAS4 record, and
// whether the SAS4 session is signed in.

#include "app/earthlink/el_gate.h"

#include <QString>

#include <optional>

namespace orvex {

struct Sas4ProxyTarget
{
    QString account;
    QString panelUrl;
    bool operator==(const Sas4ProxyTarget&) const = default;
};

struct Sas4GateDecision
{
    ElGateFace face = ElGateFace::signIn;
    // A collector whose manager's account or panel changed enters the proxy session with it.
    std::optional<Sas4ProxyTarget> enterProxyWith;
};

// `record` none: the account's systems are not loaded. `lastProxy`: the pair this entry last
// entered the proxy session with.
Sas4GateDecision decideSas4Gate(bool collector, const std::optional<SystemMembership>& record, bool signedIn,
    const std::optional<Sas4ProxyTarget>& lastProxy);

} // namespace orvex
