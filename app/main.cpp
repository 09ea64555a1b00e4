#include "app/core/deployment.h"
#include "app/core/providers.h"
#include "app/platform/host_api.h"
#include "app/platform/host_bridge.h"
#include "app/platform/plugin_registry.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

using namespace orvex;

namespace {

// The root of the UI until the screens arrive: the provider scope of the run and an empty page in
// the theme's background colour.
class AppShell final : public QWidget
{
public:
    AppShell()
    {
        setObjectName(QStringLiteral("appShell"));
        setAutoFillBackground(false);
    }

    ProviderScope& scope() { return m_scope; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x0B, 0x0B, 0x12));
    }

private:
    ProviderScope m_scope;
};

} // namespace

// The application's entry, run by the host once its window exists.
extern "C" __attribute__((visibility("default"))) int orvex_app_main(const OrvexHostApi* api)
{
    if (!api || api->version != ORVEX_HOST_API_VERSION || !api->setContent || !api->firstFrameReady)
        return 1;
    setHostApi(api);
    setDataFolder(QString::fromUtf8(api->dataFolder));
    setPluginRegistry(static_cast<PluginRegistry*>(api->pluginRegistry));

    auto* shell = new AppShell;
    setHostContent(shell);
    // The first frame: once the root is in place, the window may show.
    QTimer::singleShot(0, shell, [] { removeSplash(); });
    return 0;
}
