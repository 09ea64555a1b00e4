#include "app/platform/host_bridge.h"

namespace orvex {

namespace {
const OrvexHostApi* g_api = nullptr;
bool g_splashRemoved = false;
} // namespace

void setHostApi(const OrvexHostApi* api)
{
    g_api = api;
    g_splashRemoved = false;
}

QStringList hostArguments()
{
    QStringList arguments;
    if (!g_api)
        return arguments;
    for (int i = 0; i < g_api->argumentCount; ++i)
        arguments.append(QString::fromUtf8(g_api->arguments[i]));
    return arguments;
}

void setHostContent(QWidget* root)
{
    if (g_api && g_api->setContent)
        g_api->setContent(g_api->host, root);
}

void removeSplash()
{
    if (g_splashRemoved)
        return;
    g_splashRemoved = true;
    if (g_api && g_api->firstFrameReady)
        g_api->firstFrameReady(g_api->host);
}

} // namespace orvex
