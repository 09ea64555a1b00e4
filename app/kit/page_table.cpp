#include "app/kit/page_table.h"

#include "app/base/detach.h"
#include "app/kit/app_navigator.h"
#include "app/kit/modal_route.h"
#include "app/kit/placeholder_page.h"

namespace orvex {

PageTable::Presentation PageTable::presentationOf(const QString& route) const
{
    const auto it = m_pages.constFind(route);
    return it == m_pages.cend() ? Presentation::page : it->presentation;
}

QWidget* PageTable::build(const QString& route, ProviderScope& scope) const
{
    const auto it = m_pages.constFind(route);
    return it == m_pages.cend() ? nullptr : it->factory(scope);
}

bool pushRegisteredPage(const QString& route)
{
    AppNavigator* navigator = rootNavigator();
    if (!ProviderScope::hasCurrent() || !navigator)
        return false;
    ProviderScope& scope = ProviderScope::current();
    const PageTable& table = scope.read(pageTableProvider);
    QWidget* page = table.build(route, scope);
    if (!page)
        return false;
    page->setProperty("orvexRoute", route);
    if (table.presentationOf(route) == PageTable::Presentation::sheet) {
        // Over whatever is up, the covered page staying as it was; Escape or a pull closes it.
        detach(showModalBottomSheet(navigator, page));
        return true;
    }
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
