#include "app/shell/own_shell.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/kit/system_shell_frame.h"
#include "app/session/app_controller.h"
#include "app/session/tab_rules.h"
#include "app/shell/shell_menu_sheet.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The own system's tabs as the session stores them, by the route of their page.
constexpr std::pair<AppTab, QLatin1StringView> kOwnTabRoutes[] = {
    {AppTab::debts, routes::debtsTab},
    {AppTab::reseller, routes::resellerTab},
    {AppTab::devices, routes::devicesTab},
    {AppTab::admin, routes::adminTab},
};

QString ownTabRoute(AppTab tab)
{
    for (const auto& [known, route] : kOwnTabRoutes)
        if (known == tab)
            return QString(route);
    return QString(routes::resellerTab);
}

std::optional<AppTab> ownTabOfRoute(const QString& route)
{
    for (const auto& [known, known_route] : kOwnTabRoutes)
        if (route == known_route)
            return known;
    return std::nullopt;
}

} // namespace

OwnShell::OwnShell(AppController& controller, ProviderScope& scope, QWidget* parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(u"OwnShell"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<OwnShell> self(this);
    SystemShellFrame::Host host;
    host.system = QString(kOwnSystem);
    host.shownRoute = [self] { return self ? ownTabRoute(self->m_shownTab) : QString(routes::resellerTab); };
    host.selectRoute = [self](const QString& route) {
        if (const std::optional<AppTab> tab = ownTabOfRoute(route); tab && self && self->m_controller)
            self->m_controller->setTab(*tab);
    };
    // A stored tab the user may not see shows as the dashboard.
    host.fallbackRoute = QString(routes::resellerTab);
    host.lightTheme
        = [self] { return self && self->m_controller && self->m_controller->state().themeMode == u"light"; };
    host.language
        = [self] { return self && self->m_controller ? self->m_controller->state().displayLanguage() : u"ar"_s; };
    host.openMenu = [self, &scope] {
        if (self && self->m_controller)
            detach(openShellMenu(self, *self->m_controller, scope));
    };
    host.toggleTheme = [self] {
        if (self && self->m_controller)
            detach(self->m_controller->setThemeMode(
                self->m_controller->state().themeMode == u"light" ? u"dark"_s : u"light"_s));
    };
    m_frame = new SystemShellFrame(scope, std::move(host), this);
    column->addWidget(m_frame);
    // The backup e-mail reminder, when an area provides it, rides along with the shell.
    if (QWidget* prompt = scope.read(pageTableProvider).build(QString(routes::backupEmailPrompt), scope)) {
        prompt->setParent(this);
        prompt->show();
    }
    connect(&controller, &AppController::changed, this, [this] { follow(); });
    follow();
}

// The tab pages go after this body and may still tell the bar's notifiers that they went (the
// devices tab's towers action): the shell follows nothing from here on.
OwnShell::~OwnShell()
{
    m_controller = nullptr;
    m_frame->stop();
}

ShellAppBar* OwnShell::appBar() const
{
    return m_frame->appBar();
}

ShellBottomNav* OwnShell::tabBar() const
{
    return m_frame->tabBar();
}

QWidget* OwnShell::tabPage(AppTab tab) const
{
    return m_frame->tabPage(ownTabRoute(tab));
}

void OwnShell::follow()
{
    if (!m_controller)
        return;
    const AppState& s = m_controller->state();
    m_shownTab = visibleShellTab(s.user, s.currentTab);
    m_frame->follow();
}

} // namespace orvex
