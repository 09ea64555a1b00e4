#include "app/kit/page_table.h"

#include "app/base/detach.h"
#include "app/kit/app_navigator.h"
#include "app/kit/modal_route.h"
#include "app/kit/placeholder_page.h"

namespace orvex {

void PageTable::add(const QString& route, Factory factory, Presentation presentation)
{
    // Drops the argument so that both kinds of factory fit one entry type. Adding a route again
    // replaces its earlier entry.
    add(route, FactoryWithArgument([factory = std::move(factory)](ProviderScope& scope, const std::any&) {
        return factory(scope);
    }),
        presentation);
}

PageTable::Presentation PageTable::presentationOf(const QString& route) const
{
    const auto it = m_pages.constFind(route);
    return it == m_pages.cend() ? Presentation::page : it->presentation;
}

QWidget* PageTable::build(const QString& route, ProviderScope& scope, const std::any& argument) const
{
    const auto it = m_pages.constFind(route);
    return it == m_pages.cend() ? nullptr : it->factory(scope, argument);
}

bool pushRegisteredPage(const QString& route, const std::any& argument)
{
    AppNavigator* navigator = rootNavigator();
    // Tested before `current()` is called, so that opening without a scope fails quietly.
    if (!ProviderScope::hasCurrent() || !navigator)
        return false;
    ProviderScope& scope = ProviderScope::current();
    const PageTable& table = scope.read(pageTableProvider);
    QWidget* page = table.build(route, scope, argument);
    // Null for an unknown route as well as for a factory that declines, so callers cannot tell the
    // two apart.
    if (!page)
        return false;
    page->setProperty("orvexRoute", route);
    if (table.presentationOf(route) == PageTable::Presentation::sheet) {
        // Over whatever is up, the covered page staying as it was; Escape or a pull closes it.
        detach(showModalBottomSheet(navigator, page));
        // Returned while the sheet is still up; its result is not awaited.
        return true;
    }
    [[maybe_unused]] auto pushed = navigator->push(page, route); // these pages return nothing
    return true;
}

void pushPageOrPlaceholder(
    const QString& route, const QString& arabicName, const QString& englishName, const std::any& argument)
{
    if (pushRegisteredPage(route, argument))
        return;
    if (AppNavigator* navigator = rootNavigator()) {
        auto* placeholder = new PlaceholderPage(arabicName, englishName);
        placeholder->setProperty("orvexRoute", route);
        [[maybe_unused]] auto pushed = navigator->push(placeholder, route);
    }
}

} // namespace orvex
