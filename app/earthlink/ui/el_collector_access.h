#pragma once

// The switch in the debts options sheet that lets the manager's collectors into EarthLink management
// with his account: confirmed first, the password taken from the remembered login of the same
// account or asked for, checked by the backend with EarthLink.

#include "app/earthlink/ui/panel_collector_access.h"
#include "app/net/api_result.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

class EarthlinkCollectorAccessCard final : public PanelCollectorAccessRow
{
    Q_OBJECT
public:
    struct Hooks
    {
        // The account systems' "collector_access" of EarthLink (false when unknown).
        std::function<bool()> value;
        // Calls back whenever the account systems change, while `owner` lives.
        std::function<void(QObject* owner, std::function<void()>)> watch;
        // The EarthLink session's user name.
        std::function<QString()> account;
        // The remembered EarthLink login (user name, password), when there is one.
        std::function<std::optional<std::pair<QString, QString>>()> remembered;
        std::function<QCoro::Task<ApiResult<bool>>(bool enable, QString password)> send;
        std::function<QCoro::Task<>()> refreshSystems;
    };

    explicit EarthlinkCollectorAccessCard(Hooks hooks, QWidget* parent = nullptr);

    // What the switch does: the wanted value, asked for with the dialogs.
    QCoro::Task<> toggleAccess(bool wanted) { return toggle(wanted); }
};

// Asks before collectors are let in (what is kept and where) or shut out.
QCoro::Task<bool> confirmEarthlinkCollectorAccess(QWidget* context, bool enable, QString account);

// The dialog asking for the EarthLink password of `account`: the typed text on "Continue", none on
// "Cancel" or when dismissed.
QCoro::Task<std::optional<QString>> askEarthlinkPasswordDialog(QWidget* context, QString account);

} // namespace orvex
