/*
 * Serves the sample world over HTTP on the local address. handleRequest() strips the path, sends
 * map tiles at once and passes the rest to answer(), which needs no network and can be called
 * directly. answer() tries the path prefixes of the sample panels first, then the route table,
 * where body kind, token, account state and role are checked in that order before the handler runs
 * on the shared world. The finished Reply goes out through respond(), at once or after the
 * configured delay.
 */
#include "sample_backend/sample_backend.h"

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/earthlink_support.h"
#include "sample_backend/map_tiles.h"
#include "sample_backend/sas4_panel.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// The names are the keys that Routes::find() compares, so "GET" and "POST" must match the spelling
// used when routes are added. A method without a route, such as PUT, gives 405 on a known path.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// An absent header, another scheme and an empty token all give the empty text, which answer()
// reports as a missing token.
QString bearerToken(const SampleRequest& request)
{
    const QByteArray value = request.header("authorization").trimmed();
    if (!value.startsWith("Bearer ") && !value.startsWith("bearer "))
        return {};
    // 7 is the length of "Bearer " with its space: "Bearer abc" gives "abc".
    return QString::fromUtf8(value.mid(7).trimmed());
}

} // namespace

// A reply with a file is sent as that file, and its JSON body is not used. The function is static,
// so the delayed send can call it without capturing the server.
void SampleBackend::respond(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    if (reply.file && reply.fileName.isEmpty()) {
        // A page to be shown, not saved.
        responder.write(
            *reply.file, {{"Content-Type", reply.fileType}}, QHttpServerResponder::StatusCode(reply.status));
        return;
    }
    // With a file name the browser is told to save the content instead of showing it.
    if (reply.file) {
        responder.write(*reply.file,
            {{"Content-Type", reply.fileType},
                {"Content-Disposition", "attachment; filename=\"" + reply.fileName.toUtf8() + '"'}},
            QHttpServerResponder::StatusCode(reply.status));
        return;
    }
    responder.write(reply.bodyText(), {{"Content-Type", "application/json; charset=utf-8"}},
        QHttpServerResponder::StatusCode(reply.status));
}

SampleBackend::SampleBackend(const Options& options, QObject* parent)
    : QAbstractHttpServer(parent),
      m_options(options),
      m_world(World::Options{options.subscribers, options.firstRouterDebtors, options.today, options.clock,
          options.devices, options.earthlinkSubscribers})
{
    // The table is filled here, before start() can listen, and is not changed afterwards, which
    // keeps the pointers from find() valid during a call.
    addAllRoutes(m_routes);
    m_world.setupKey = options.setupKey;
    m_world.sas4Panel.passphrase = options.sas4Passphrase;
    m_world.extraManagers = options.managers;
    if (options.freshInstall)
        m_world.forgetStaff();
    if (!options.reviewUser.isEmpty())
        m_world.addReviewUser(options.reviewUser, options.reviewPassword);
}

quint16 SampleBackend::start(quint16 port)
{
    // For port 0 the system picks the port, and only listen()'s result tells which, so baseUrl()
    // is of use only after a successful start.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString SampleBackend::baseUrl() const
{
    // The closing slash fits the paths of this backend, which are written without a leading one.
    return u"http://127.0.0.1:"_s + QString::number(m_port) + u'/';
}

Reply SampleBackend::answer(const QByteArray& method, const QString& path, const QUrlQuery& query,
    const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& body)
{
    // The sample EarthLink API shares the address under a path of its own, with its own tokens.
    if (path.startsWith(u"earthlink/api/reseller/")) {
        QString malformed;
        const std::optional<SampleRequest> request
            = SampleRequest::parse(method, path, query, headers, body, &malformed);
        if (!request)
            return Reply::badRequest(malformed);
        // The observer runs after parsing and before the answer, so it sees the world as it was
        // before this request changes it.
        if (m_observer)
            m_observer(*request);
        return *answerEarthlinkPanel(m_world, *request);
    }
    // So does the sample help centre, which needs no sign-in.
    if (path.startsWith(kSampleHelpCentrePrefix)) {
        QString malformed;
        const std::optional<SampleRequest> request
            = SampleRequest::parse(method, path, query, headers, body, &malformed);
        if (!request)
            return Reply::badRequest(malformed);
        if (m_observer)
            m_observer(*request);
        if (std::optional<Reply> reply = answerEarthlinkHelpCentre(*request))
            return std::move(*reply);
        return Reply::notFound(u"Unknown help centre call: "_s + path);
    }
    // And EarthLink's admin portal and chat pages, as plain pages for the browser.
    if (std::optional<Reply> page = answerEarthlinkWebPage(method, path))
        return std::move(*page);
    // So do the sample SAS4 panels, with their encrypted bodies.
    if (path.startsWith(u"sas4/") || path.startsWith(u"sas4-captcha/")) {
        QString malformed;
        const std::optional<SampleRequest> request
            = SampleRequest::parse(method, path, query, headers, body, &malformed);
        if (!request)
            return Reply::badRequest(malformed);
        if (m_observer)
            m_observer(*request);
        if (std::optional<Reply> reply = answerSas4Panel(m_world, *request))
            return std::move(*reply);
        return Reply::notFound(u"Unknown SAS4 call: "_s + path);
    }
    bool pathKnown = false;
    // The lookup comes before parsing, so an unknown path gives 404 even when the body is
    // malformed.
    const Routes::Route* route = m_routes.find(method, path, &pathKnown);
    if (!route) {
        return pathKnown ? Reply::failure(405, u"Method not allowed."_s)
                         : Reply::notFound(u"Unknown endpoint: "_s + path);
    }
    QString malformed;
    const std::optional<SampleRequest> request = SampleRequest::parse(method, path, query, headers, body, &malformed);
    if (!request)
        return Reply::badRequest(malformed);
    if (m_observer)
        m_observer(*request);
    // The body kind is checked before the token: a form sent to a JSON route gives 415 even
    // without a sign-in.
    if (const std::optional<Reply> refused = refuseBody(route->body, *request))
        return *refused;

    // On open routes user stays null and ownerId stays 0; handlers of such routes must not rely on
    // either.
    Call call{*request, m_world};
    if (route->access != Access::open) {
        const QString token = bearerToken(*request);
        if (token.isEmpty())
            return Reply::failure(401, u"Missing API token"_s);
        call.user = m_world.userByToken(token);
        if (!call.user)
            return Reply::failure(401, u"Invalid API token"_s);
        // The state is checked on each call, so a token that was accepted earlier stops working
        // once the account is not active.
        if (!call.user->isActive())
            return Reply::failure(401, u"Your account has been stopped by your manager."_s);
        call.ownerId = m_world.ownerIdOf(*call.user);
        // Only collectors are turned away here; staff pass a manager route as well.
        if (route->access == Access::manager && call.user->isCollector())
            return Reply::forbidden(u"This is for managers only."_s);
        if (route->access == Access::staff && !call.user->isStaff())
            return Reply::forbidden(u"This is for the support staff only."_s);
    }
    // A standard exception from a route's handler becomes a 500 for this one request. Changes that
    // the handler made to the world before it threw are not undone.
    try {
        return route->handler(call);
    } catch (const std::exception& e) {
        qWarning("sample backend: %s %s failed: %s", method.constData(), qPrintable(path), e.what());
        return Reply::failure(500, u"Internal error of the sample backend."_s);
    }
}

bool SampleBackend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Counts tiles and refused requests too, but not direct calls of answer().
    ++m_received;
    QString path = request.url().path();
    // Prefixes and route keys have no leading slash, so all of them are removed: "//sas4/x"
    // becomes "sas4/x".
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (const auto& [name, value] : request.headers())
        headers.append({name, value});
    // The map tiles are pictures, not envelopes; open to anyone, as a tile server is.
    if (request.method() == QHttpServerRequest::Method::Get) {
        // Tiles leave here, before answer() and the delay, so the observer does not see them and a
        // slow-network run does not hold them back.
        if (const std::optional<QByteArray> tile = sampleTileOf(path)) {
            makeResponder(request, socket)
                .write(*tile, {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=86400"}},
                    QHttpServerResponder::StatusCode::Ok);
            return true;
        }
    }
    // The answer is worked out on arrival, and the delay only holds back its sending. Changes to
    // the world therefore follow the order in which requests arrive.
    const Reply reply = answer(methodName(request.method()), path, request.query(), headers, request.body());

    if (m_options.delay <= std::chrono::milliseconds::zero()) {
        respond(request, socket, reply);
        return true;
    }
    // The request object lives as long as its socket; the guard drops the answer when the
    // client has gone meanwhile.
    QPointer<QTcpSocket> guard(socket);
    const QHttpServerRequest* kept = &request;
    // With this as the timer's context, the send is dropped if the server is destroyed first. The
    // reply is captured by value because the local one is gone by then.
    QTimer::singleShot(m_options.delay, this, [guard, kept, reply] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            respond(*kept, guard.data(), reply);
    });
    // True tells Qt that the request is taken, although its answer may still be waiting; false
    // would make Qt call missingHandler().
    return true;
}

void SampleBackend::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    respond(request, socket, Reply::notFound(u"Unknown endpoint."_s));
}

} // namespace orvex::sample
