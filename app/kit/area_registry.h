#pragma once

#include "app/base/providers.h"
#include "app/base/service_registry.h"
#include "app/kit/page_table.h"

namespace orvex {

// What an area hands the shell when it plugs in (`register<Area>(AreaRegistry&)`, called from the
// shell's one list): its pages and sheets by route and the services other areas ask for by
// interface. It knows no area.
class AreaRegistry
{
public:
    AreaRegistry(PageTable& pages, ServiceRegistry& services) : m_pages(pages), m_services(services) { }

    PageTable& pages() { return m_pages; }
    ServiceRegistry& services() { return m_services; }

    void addPage(const QString& route, PageTable::Factory factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::page);
    }
    void addPage(const QString& route, PageTable::FactoryWithArgument factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::page);
    }
    // Opens as a modal bottom sheet over the page that is up; the factory builds the sheet's frame.
    void addSheet(const QString& route, PageTable::Factory factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::sheet);
    }
    void addSheet(const QString& route, PageTable::FactoryWithArgument factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::sheet);
    }
    template <typename Interface> void provide(std::shared_ptr<Interface> service)
    {
        m_services.provide<Interface>(std::move(service));
    }

private:
    PageTable& m_pages;
    ServiceRegistry& m_services;
};

// The run's registry over the scope's page table and services.
inline const Provider<AreaRegistry> areaRegistryProvider{
    "areaRegistryProvider", [](ProviderScope& scope) {
        return std::make_shared<AreaRegistry>(scope.read(pageTableProvider), scope.read(serviceRegistryProvider));
    }};

} // namespace orvex
