#pragma once

#include "app/base/providers.h"

#include <QByteArray>
#include <QHash>

#include <memory>

namespace orvex {

// What one area provides and others ask for by interface (the payment confirmation, the expiry
// reminders, ...). An interface names itself with `static constexpr const char* kServiceName`; the
// registry knows no area. A lookup hands out a shared copy, so a service replaced meanwhile stays
// alive while a caller still runs it.
class ServiceRegistry
{
public:
    template <typename Interface> void provide(std::shared_ptr<Interface> service)
    {
        m_services.insert(QByteArray(Interface::kServiceName), std::shared_ptr<void>(std::move(service)));
    }
    template <typename Interface> void withdraw() { m_services.remove(QByteArray(Interface::kServiceName)); }
    // nullptr when no area provides it.
    template <typename Interface> std::shared_ptr<Interface> find() const
    {
        return std::static_pointer_cast<Interface>(m_services.value(QByteArray(Interface::kServiceName)));
    }

private:
    QHash<QByteArray, std::shared_ptr<void>> m_services;
};

inline const Provider<ServiceRegistry> serviceRegistryProvider{
    "serviceRegistryProvider", [](ProviderScope&) { return std::make_shared<ServiceRegistry>(); }};

// The service of the innermost scope; nullptr without a scope or when no area provides it.
template <typename Interface> std::shared_ptr<Interface> findService()
{
    if (!ProviderScope::hasCurrent())
        return nullptr;
    return ProviderScope::current().read(serviceRegistryProvider).find<Interface>();
}

} // namespace orvex
