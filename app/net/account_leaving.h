#pragma once

#include "app/net/session_registry.h"

#include <QList>

#include <functional>
#include <memory>

namespace orvex {

// What the areas do when the account leaves the device (a sign-out, an account switch, a deleted
// account), beside dropping their state; unlike a session end, not when a session expires.
struct AccountLeavingCalls
{
    static constexpr const char* kSessionPartName = "AccountLeavingCalls";
    QList<std::function<void()>> calls;
};

inline void addAccountLeaving(SessionRegistry& registry, std::function<void()> leave)
{
    AccountLeavingCalls* leaving = registry.part<AccountLeavingCalls>();
    if (!leaving) {
        auto made = std::make_shared<AccountLeavingCalls>();
        leaving = made.get();
        registry.keep(std::move(made));
    }
    leaving->calls.append(std::move(leave));
}

// Runs what the areas registered, in the order they registered.
inline void runAccountLeaving(const SessionRegistry& registry)
{
    if (const AccountLeavingCalls* leaving = registry.part<AccountLeavingCalls>())
        for (const std::function<void()>& leave : leaving->calls)
            leave();
}

} // namespace orvex
