#pragma once

#include "app/platform/plugin_registry.h"

#include <QUrl>

#include <QCoro/QCoroTask>

namespace orvex {

enum class LaunchMode { PlatformDefault, ExternalApplication, InAppBrowserView };

// Opening links in other programs.
class UrlLauncher : public Plugin
{
public:
    static constexpr const char* kPluginName = "url_launching";

    virtual bool canOpen(const QUrl& url) const = 0;
    // Gives false when the link cannot be opened.
    virtual QCoro::Task<bool> open(QUrl url, LaunchMode mode) = 0;
};

} // namespace orvex
