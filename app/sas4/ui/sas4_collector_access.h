#pragma once

// The switch with which a manager lets his collectors into his SAS4 panel through the backend, in
// the debts options sheet under its collectors entry; and the card that shows an account key.

#include "app/earthlink/ui/panel_collector_access.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

class ProviderScope;
class Sas4SessionPart;

class Sas4CollectorAccessRow final : public PanelCollectorAccessRow
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Asked before anything is sent; true to go on.
        std::function<QCoro::Task<bool>(QWidget* context, bool enable, QString key)> confirm;
        // The panel password typed; none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString key)> askPassword;
    };
    Sas4CollectorAccessRow(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent = nullptr);

    void setHooks(Hooks hooks);
};

QCoro::Task<bool> confirmSas4CollectorAccess(QWidget* context, bool enable, QString key);
QCoro::Task<std::optional<QString>> askSas4AccountPassword(QWidget* context, QString key);

} // namespace orvex
