/*
 * Computes the answer to a request inside the program and wraps it as a finished HTTP result. The
 * hook turns a backend request into a DemoRequest and hands it to answerDemoRequest, which lets
 * the target pick the panel or the backend and then waits out what is left of the simulated
 * latency.
 */
#include "app/demo/demo_hook.h"

#include "app/base/clock.h"
#include "app/demo/demo_backend.h"
#include "app/demo/demo_panel.h"
#include "app/demo/demo_switch.h"

#include <QDebug>
#include <QElapsedTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace orvex {

HttpResponse demoResponse(const JsonValue& answer)
{
    HttpResponse response;
    response.status = 200;
    response.body = writeJson(answer);
    response.contentType = "application/json";
    response.json = answer;
    return response;
}

namespace {

JsonValue computeDemoAnswer(const DemoRequest& request, DemoTarget target)
{
    try {
        if (target == DemoTarget::earthlinkPanel)
            return answerEarthlinkPanel(request);
        return answerDemoBackend(request);
    } catch (const std::exception& e) {
        // Only the method, the path and the failure's text: the fields may hold what was typed.
        qDebug().noquote() << u"[PROMO] error "_s + QString::fromLatin1(request.method) + u' ' + request.path + u": "_s
                + QString::fromUtf8(e.what()) + u'\n';
    }
    // Reached only after an exception: each target gets an empty answer in its own envelope, so
    // the caller still decodes an ordinary response.
    if (target == DemoTarget::earthlinkPanel)
        return demoEarthlinkEnvelope(nullptr);
    return demoEnvelope(JsonObject());
}

} // namespace

QCoro::Task<HttpResult> answerDemoRequest(DemoRequest request, DemoTarget target)
{
    const qint64 startedMs = nowMs();
    const JsonValue answer = computeDemoAnswer(request, target);
    // Time spent computing counts toward the latency: with 300 ms simulated and 40 ms spent, 260
    // ms remain. At zero or less the answer goes out at once.
    const qint64 waitMs = qint64(demoLatencyMs(request.path)) - (nowMs() - startedMs);
    if (waitMs > 0) {
        auto waiting = delay(std::chrono::milliseconds(waitMs), nullptr);
        co_await waiting;
    }
    co_return HttpResult(demoResponse(answer));
}

bool BackendDemoHook::handles(const ApiRequest& request) const
{
    return request.header("X-Orvex-System") == "earthlink";
}

QCoro::Task<HttpResult> BackendDemoHook::answer(ApiRequest request)
{
    DemoRequest demo = DemoRequest::fromApiRequest(request);
    // The backend's own path, from "orvex-api/" on, without a base.
    auto answering = answerDemoRequest(std::move(demo), DemoTarget::backend);
    co_return co_await answering;
}

} // namespace orvex
