#pragma once

#include "app/base/service_registry.h"

#include <QList>

#include <memory>

class QWidget;

namespace orvex {

// A notice another area shows over the device lists (a VPN link's), asked for by interface so
// that the devices screens know nothing of that area. The screen builds it once.
class DevicesHeaderNotice
{
public:
    virtual ~DevicesHeaderNotice() = default;
    // None: nothing to show for the current system.
    virtual QWidget* build(QWidget* parent) = 0;
};

// The areas' notices, one per system that has one; the screen shows the first that builds.
class DevicesHeaderNotices
{
public:
    static constexpr const char* kServiceName = "DevicesHeaderNotices";

    void add(std::shared_ptr<DevicesHeaderNotice> notice) { m_notices.append(std::move(notice)); }
    QWidget* build(QWidget* parent) const
    {
        for (const std::shared_ptr<DevicesHeaderNotice>& notice : m_notices)
            if (QWidget* shown = notice->build(parent))
                return shown;
        return nullptr;
    }

private:
    QList<std::shared_ptr<DevicesHeaderNotice>> m_notices;
};

// Adds an area's notice to the registry's list, making the list on first use.
inline void addDevicesHeaderNotice(ServiceRegistry& services, std::shared_ptr<DevicesHeaderNotice> notice)
{
    std::shared_ptr<DevicesHeaderNotices> list = services.find<DevicesHeaderNotices>();
    if (!list) {
        list = std::make_shared<DevicesHeaderNotices>();
        services.provide<DevicesHeaderNotices>(list);
    }
    list->add(std::move(notice));
}

} // namespace orvex
