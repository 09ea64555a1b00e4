#pragma once

#include <QString>

class QWidget;

namespace orvex {

class ProviderScope;

// Makes the strip of one system's announcements for its dashboard. The admin area owns the strip
// and provides this service when it registers; without it a dashboard shows no strip. The
// dashboards of every system ask for it, so it is declared here, below them all.
class AnnouncementStrips
{
public:
    static constexpr const char* kServiceName = "AnnouncementStrips";
    virtual ~AnnouncementStrips() = default;
    // A new strip of `systemKey` ("orvex", "earthlink", "sas4") over the session of `scope`, with
    // `bottomGap` under its cards.
    virtual QWidget* makeStrip(ProviderScope& scope, const QString& systemKey, int bottomGap) const = 0;
};

} // namespace orvex
