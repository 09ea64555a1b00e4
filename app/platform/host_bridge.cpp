/*
 * Holds the host's callback table and delays work until the first frame has been drawn. setHostApi
 * must come before the other calls, because without a table the argument list stays empty and
 * afterSplash posts its work directly. removeSplash raises the flag, notifies the host and only
 * then moves the queued work into the event loop.
 */
#include "app/platform/host_bridge.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace orvex {

namespace {
const OrvexHostApi* g_api = nullptr;
bool g_splashRemoved = false;

struct Waiting
{
    // A QPointer turns null when the context dies while waiting, and runSoon then drops the work.
    QPointer<QObject> context;
    std::function<void()> run;
};
QList<Waiting>& waitingForSplash()
{
    static QList<Waiting> waiting;
    return waiting;
}

void runSoon(QObject* context, std::function<void()> run)
{
    if (context)
        QTimer::singleShot(0, context, std::move(run));
}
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
    for (Waiting& w : std::exchange(waitingForSplash(), {}))
        runSoon(w.context, std::move(w.run));
}

void afterSplash(QObject* context, std::function<void()> run)
{
    if (!g_api || g_splashRemoved)
        runSoon(context, std::move(run));
    else
        waitingForSplash().append({context, std::move(run)});
}

} // namespace orvex
