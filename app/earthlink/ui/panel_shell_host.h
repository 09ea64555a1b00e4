#pragma once

#include "app/kit/system_shell_frame.h"

#include <QLatin1StringView>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>

namespace orvex {

class AppController;

// What a panel system's shell frame reads of the controller: the theme with its switch and the
// language shown.
void fillPanelShellLooks(SystemShellFrame::Host& host, QPointer<AppController> controller);

// A panel shell's tabs and their routes; an unknown tab is the dashboard's.
template <typename Tab, std::size_t N>
QString panelTabRoute(const std::pair<Tab, QLatin1StringView> (&table)[N], Tab tab, QLatin1StringView dashboard)
{
    for (const auto& [known, route] : table)
        if (known == tab)
            return QString(route);
    return QString(dashboard);
}

template <typename Tab, std::size_t N>
std::optional<Tab> panelTabOfRoute(const std::pair<Tab, QLatin1StringView> (&table)[N], const QString& route)
{
    for (const auto& [known, knownRoute] : table)
        if (route == knownRoute)
            return known;
    return std::nullopt;
}

} // namespace orvex
