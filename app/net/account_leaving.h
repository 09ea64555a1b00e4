#pragma once

#include "app/net/session_registry.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace orvex {

class BackendClient;

// What an area tells the backend through the leaving session's client while it still holds the
// account's token.
using LeavingRequest = std::function<QCoro::Task<>(std::shared_ptr<BackendClient> client)>;

// What the areas do when the account leaves the device (a sign-out, an account switch, a deleted
// account), beside dropping their state; unlike a session end, not when a session expires.
struct AccountLeavingCalls
{
    static constexpr const char* kSessionPartName = "AccountLeavingCalls";
    QList<std::function<void()>> calls;
    // Sent at a sign-out and an account switch, before the session's own sign-out request; a
    // deleted account's token is gone already.
    QList<LeavingRequest> requests;
};

inline AccountLeavingCalls& accountLeavingCalls(SessionRegistry& registry)
{
    AccountLeavingCalls* leaving = registry.part<AccountLeavingCalls>();
    if (!leaving) {
        auto made = std::make_shared<AccountLeavingCalls>();
        leaving = made.get();
        registry.keep(std::move(made));
    }
    return *leaving;
}

inline void addAccountLeaving(SessionRegistry& registry, std::function<void()> leave)
{
    accountLeavingCalls(registry).calls.append(std::move(leave));
}

inline void addLeavingRequest(SessionRegistry& registry, LeavingRequest request)
{
    accountLeavingCalls(registry).requests.append(std::move(request));
}

// Runs what the areas registered, in the order they registered.
inline void runAccountLeaving(const SessionRegistry& registry)
{
    if (const AccountLeavingCalls* leaving = registry.part<AccountLeavingCalls>())
        for (const std::function<void()>& leave : leaving->calls)
            leave();
}

// Sends the areas' leaving requests one after another, in the order they registered. The list is
// copied first: the registry may be gone by the time a reply comes.
inline QCoro::Task<> sendLeavingRequests(const SessionRegistry& registry, std::shared_ptr<BackendClient> client)
{
    const AccountLeavingCalls* leaving = registry.part<AccountLeavingCalls>();
    const QList<LeavingRequest> requests = leaving ? leaving->requests : QList<LeavingRequest>();
    for (const LeavingRequest& request : requests) {
        auto sending = request(client);
        co_await sending;
    }
}

} // namespace orvex
