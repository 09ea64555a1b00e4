#pragma once

// What the EarthLink sales and subscriber actions reach of the program: the EarthLink session (its
// client, balance, lists and kept deposit password), the backend for the debts, the signed-in
// user's rights, the EarthLink router id and the debts' sync and reload. Each is read when used,
// so a session that changed meanwhile is the one reached.

#include "app/net/backend_client.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace orvex {

class EarthlinkSession;
struct SessionUser;

struct ElSalesHooks
{
    // Nullptr once the EarthLink session is gone.
    std::function<EarthlinkSession*()> session;
    std::function<std::shared_ptr<BackendClient>()> backend;
    // Nullptr with nobody signed in (every right granted).
    std::function<const SessionUser*()> user;
    // The reseller's EarthLink router id (for a collector, his manager's).
    std::function<QString()> routerId;
    // The EarthLink debts sync; false when none is installed.
    std::function<QCoro::Task<bool>(bool force)> debtsSync;
    std::function<QCoro::Task<>()> refreshDebts;
};

} // namespace orvex
