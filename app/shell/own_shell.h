#pragma once

#include "app/base/enums.h"
#include "app/kit/area_registry.h"
#include "app/kit/icons.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class AppController;
class ProviderScope;
class ShellAppBar;
class ShellBottomNav;
class ShellPageStack;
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
    ShellAppBar* appBar() const { return m_appBar; }
    ShellBottomNav* tabBar() const { return m_nav; }
    QWidget* tabPage(AppTab tab) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void rebuildAppBar();
    std::optional<TabEntry> entryOf(const QString& route) const;
    QWidget* buildTabPage(const QString& route);
    int pageKey(const QString& route);
    void placeNav();

    QPointer<AppController> m_controller;
    ProviderScope& m_scope;
    ShellAppBar* m_appBar = nullptr;
    ShellPageStack* m_pages = nullptr;
    ShellBottomNav* m_nav = nullptr;
    AppTab m_shownTab = AppTab::reseller;
    QString m_appBarKey;
    QHash<QString, QPointer<QWidget>> m_built;
    QStringList m_pageKeys;
};

} // namespace orvex
