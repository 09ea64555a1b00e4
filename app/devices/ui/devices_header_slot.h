#pragma once

class QWidget;

namespace orvex {

// A notice another area shows over the device lists (the EarthLink VPN link's), asked for by
// interface so that the devices screens know nothing of that area. The screen builds it once.
class DevicesHeaderNotice
{
public:
    static constexpr const char* kServiceName = "DevicesHeaderNotice";
    virtual ~DevicesHeaderNotice() = default;
    // None: nothing to show for the current system.
    virtual QWidget* build(QWidget* parent) = 0;
};

} // namespace orvex
