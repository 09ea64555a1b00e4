#pragma once

// The switch with which a manager lets his collectors into a panel's management (EarthLink's or
// SAS4's) through the backend, in the debts options sheet: it shows the backend's value only; a
// tap asks first, takes the password of the remembered login of the same account or asks for it,
// sends it, reloads the account's systems, and says a refusal in an error toast.

#include "app/kit/icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QStackedLayout;

namespace orvex {

class AppSwitch;

class PanelCollectorAccessRow : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        Icon icon = Icon::group;
        std::function<QColor()> tint;
        QString title;
        QString subtitle;
        QString objectName;
        QString switchName;
    };
    struct Hooks
    {
        // The backend's value as the account's systems hold it.
        std::function<bool()> value;
        // The account the questions name and the backend is sent.
        std::function<QString()> account;
        // The password of the remembered login when it is this account's.
        std::function<std::optional<QString>()> rememberedPassword;
        // Asked before anything is sent; true to go on.
        std::function<QCoro::Task<bool>(QWidget* context, bool enable, QString account)> confirm;
        // The password typed; none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString account)> askPassword;
        // None when the backend took it, else the text of its refusal.
        std::function<QCoro::Task<std::optional<QString>>(bool enable, QString password, QString account)> send;
        std::function<QCoro::Task<>()> refreshSystems;
    };

    PanelCollectorAccessRow(Look look, Hooks hooks, QWidget* parent = nullptr);

    bool shownValue() const;
    bool busy() const { return m_busy; }
    AppSwitch* toggleSwitch() const { return m_switch; }
    // The flow for a wanted value (the switch and the row call it for the opposite of the shown one).
    QCoro::Task<> toggle(bool enable);
    // The switch shows the backend's value again (the systems changed).
    void follow();

signals:
    // A flow ended, sent or not.
    void settled();

protected:
    Hooks& hooks() { return m_hooks; }
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBusy(bool busy);

    Look m_look;
    Hooks m_hooks;
    QStackedLayout* m_trailing = nullptr;
    AppSwitch* m_switch = nullptr;
    bool m_busy = false;
};

} // namespace orvex
