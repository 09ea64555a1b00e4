#pragma once

// One HTTP exchange with the guards every client of the program keeps: phase time-outs told apart,
// a whole-request deadline, a cap on the body, redirects followed only within the same origin (a
// token or a password never goes elsewhere), JSON decoded off the UI thread when large. The
// backend's client and the panels' clients send through it over the shared connection pool.

#include "app/net/api_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <utility>

class QNetworkAccessManager;

namespace orvex {

struct HttpExchange
{
    // Ending in "/"; the request's path is relative to it.
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{15'000};
    // Zero: no send time-out.
    std::chrono::milliseconds sendTimeout{40'000};
    std::chrono::milliseconds receiveTimeout{40'000};
    std::chrono::milliseconds totalTimeout{60'000};
    // Sent before the request's own headers, which may replace them.
    QList<std::pair<QByteArray, QByteArray>> defaultHeaders;
    // A body already encoded (a form), sent in place of the request's own.
    bool hasRawBody = false;
    QByteArray rawBody;
    QByteArray rawContentType;
    // What the request carried besides its bearer token that no text of the reply may show.
    QStringList secrets;
    // Response headers the caller reads (names in any case), copied into `capturedHeaders`.
    QList<QByteArray> captureHeaders;
    std::shared_ptr<QList<std::pair<QByteArray, QByteArray>>> capturedHeaders;
    // Names the client in the debug log; with `logPath` false the path stays out of it too.
    QByteArray logTag = "backend";
    bool logPath = true;
    // False: a redirect comes back as the response it is (an address probe reads its status).
    bool followRedirects = true;
};

QCoro::Task<HttpResult> sendHttp(QNetworkAccessManager& network, HttpExchange exchange, ApiRequest request);

// The wait before a repeat, on the program's clock; the end of the run ends it early (false).
QCoro::Task<bool> waitBeforeRepeat(std::chrono::milliseconds logical);

} // namespace orvex
