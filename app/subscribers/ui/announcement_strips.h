#pragma once

#include <QString>

class QWidget;

namespace orvex {

class AppController;

// Makes the strip of one system's announcements for its dashboard. The admin area owns the strip
// and provides this service when it registers; without it a dashboard shows no strip.
class AnnouncementStrips
{
public:
    static constexpr const char* kServiceName = "AnnouncementStrips";
    virtual ~AnnouncementStrips() = default;
    // A new strip of `systemKey` ("orvex", "earthlink", "sas4") with `bottomGap` under its cards.
    virtual QWidget* makeStrip(AppController& controller, const QString& systemKey, int bottomGap) const = 0;
};

} // namespace orvex
