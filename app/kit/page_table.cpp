#include "app/kit/page_table.h"

#include "app/kit/app_navigator.h"
#include "app/kit/placeholder_page.h"

namespace orvex {

QWidget* PageTable::build(const QString& route, ProviderScope& scope) const
{
    const auto it = m_pages.constFind(route);
    return it == m_pages.cend() ? nullptr : (*it)(scope);
}

bool pushRegisteredPage(const QString& route)
{
    AppNavigator* navigator = rootNavigator();
    if (!ProviderScope::hasCurrent() || !navigator)
        return false;
    ProviderScope& scope = ProviderScope::current();
    QWidget* page = scope.read(pageTableProvider).build(route, scope);
    if (!page)
        return false;
    page->setProperty("orvexRoute", route);
    [[maybe_unused]] auto pushed = navigator->push(page, route); // these pages return nothing
    return true;
}

void pushPageOrPlaceholder(const QString& route, const QString& arabicName, const QString& englishName)
{
    if (pushRegisteredPage(route))
        return;
    if (AppNavigator* navigator = rootNavigator()) {
        auto* placeholder = new PlaceholderPage(arabicName, englishName);
        placeholder->setProperty("orvexRoute", route);
        [[maybe_unused]] auto pushed = navigator->push(placeholder, route);
    }
}

} // namespace orvex
