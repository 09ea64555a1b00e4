/*
 * Checks that a URL is a web link and passes it to the opener, which is the desktop's default
 * handler unless the constructor was given another.
 */
#include "plugins/desktop_url_launcher.h"

#include <QDesktopServices>

namespace orvex {

bool isLaunchableUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

DesktopUrlLauncher::DesktopUrlLauncher(Opener opener) : m_opener(std::move(opener))
{
    if (!m_opener)
        m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<bool> DesktopUrlLauncher::open(QUrl url, LaunchMode mode)
{
    Q_UNUSED(mode);
    if (!isLaunchableUrl(url))
        co_return false;
    co_return m_opener(url);
}

} // namespace orvex
