#pragma once

#include "app/base/enums.h"

#include <QPointer>
#include <QWidget>

namespace orvex {

class AppController;
class ProviderScope;
class ShellAppBar;
class ShellBottomNav;
class SystemShellFrame;
struct AppState;

// The own system's frame: the tabs the areas register for it (their pages, app bars and badges)
// and the floating tab bar. It keeps no state of its own.
class OwnShell final : public QWidget
{
    Q_OBJECT
public:
    OwnShell(AppController& controller, ProviderScope& scope, QWidget* parent = nullptr);
    ~OwnShell() override;

    // The tab shown: the state's tab, except that a non-super-admin sees the dashboard for "admin".
    AppTab shownTab() const { return m_shownTab; }
    ShellAppBar* appBar() const;
    ShellBottomNav* tabBar() const;
    QWidget* tabPage(AppTab tab) const;

private:
    void follow();

    QPointer<AppController> m_controller;
    SystemShellFrame* m_frame = nullptr;
    AppTab m_shownTab = AppTab::reseller;
};

} // namespace orvex
