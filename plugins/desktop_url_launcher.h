#pragma once

#include "app/platform/url_launcher.h"

#include <functional>

namespace orvex {

// Only web links leave the application: anything but http and https with a host is refused, so a
// link from a reply or an announcement cannot start a local program or open a local file.
bool isLaunchableUrl(const QUrl& url);

// Opens web links with the desktop's browser (QDesktopServices). An in-app browser view is the
// external browser here.
class DesktopUrlLauncher final : public UrlLauncher
{
public:
    using Opener = std::function<bool(const QUrl&)>;
    // `opener` replaces QDesktopServices::openUrl (tests).
    explicit DesktopUrlLauncher(Opener opener = {});

    bool canOpen(const QUrl& url) const override { return isLaunchableUrl(url); }
    QCoro::Task<bool> open(QUrl url, LaunchMode mode) override;

private:
    Opener m_opener;
};

} // namespace orvex
