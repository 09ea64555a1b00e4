/*
 * Keeps the table of endpoints by path and method and gives their handlers the checks they share.
 * The add functions fill the table first; find() then yields a route, whose body kind refuseBody()
 * compares with the request. A handler receives a Call and can ask it for the named router or for
 * a refusal, where an empty optional means that the call may go on.
 */
#include "sample_backend/routes.h"

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sas4_panel.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

Router* Call::router() const
{
    const QString named = text(u"router_id").trimmed();
    if (named.startsWith(u"el-"))
        return earthlinkDebtsRouter(world, ownerId, named, true);
    // A linked page's router is made on its first call, whichever comes first (the shell's other
    // loads may come before the debts sync).
    if (named.startsWith(u"s4-"))
        return sas4DebtsRouter(world, ownerId, named, true);
    bool ok = false;
    const qint64 id = named.toLongLong(&ok);
    if (!ok)
        return nullptr;
    // Another owner's router gives null just as an unknown id does, so callers cannot tell the two
    // apart.
    Router* r = world.router(id);
    return r && r->ownerId == ownerId ? r : nullptr;
}

std::optional<Reply> Call::refuseRouter() const
{
    const QString id = text(u"router_id").trimmed();
    if (id.isEmpty())
        return Reply::missingField(u"router_id"_s);
    // A linked EarthLink account's debts, once its sync made them.
    if ((id.startsWith(u"el-") || id.startsWith(u"s4-")) && router())
        return std::nullopt;
    // Any other panel account ("el-", "s4-") is not linked to the caller.
    const auto notBound = [](const char* blocked, const QString& message) {
        json::object data;
        data["blocked"] = blocked;
        return Reply::failure(403, message, std::move(data));
    };
    if (id.startsWith(u"el-"))
        return notBound("el_not_bound", u"No EarthLink account is linked."_s);
    if (id.startsWith(u"s4-"))
        return notBound("s4_not_bound", u"No SAS4 account is linked."_s);
    // One 404 covers text that is not a number, an unknown id and another owner's router.
    if (!router())
        return Reply::notFound(u"Router not found."_s);
    return std::nullopt;
}

std::optional<Reply> Call::refuseUnless(const QString& permission) const
{
    if (user && !user->may(permission))
        return Reply::forbidden(u"You do not have permission for this action."_s);
    return std::nullopt;
}

std::optional<Reply> refuseBody(Body expected, const SampleRequest& request)
{
    // A blank body sets neither flag in SampleRequest::parse() and so passes; Body::any matches
    // neither test.
    if (expected == Body::form && request.hasJsonBody())
        return Reply::failure(415, u"This endpoint reads form fields, not a JSON body."_s);
    if (expected == Body::json && request.hasFormBody())
        return Reply::failure(415, u"This endpoint reads a JSON object, not form fields."_s);
    return std::nullopt;
}

void Routes::getOrPost(const QString& path, Access access, const Handler& handler, Body body)
{
    add("GET", path, access, handler, body);
    add("POST", path, access, handler, body);
}

void Routes::add(const QByteArray& method, const QString& path, Access access, Handler handler, Body body)
{
    // insert() replaces a route already held for the same path and method, so the order of calls
    // in addAllRoutes() decides which handler stays.
    m_routes[path].insert(method, Route{access, std::move(handler), body});
}

const Routes::Route* Routes::find(const QByteArray& method, const QString& path, bool* pathKnown) const
{
    const auto byPath = m_routes.constFind(path);
    if (pathKnown)
        *pathKnown = byPath != m_routes.cend();
    if (byPath == m_routes.cend())
        return nullptr;
    // The pointer returned leads into the hash, so it holds only until the table is changed.
    const auto route = byPath->constFind(method);
    return route == byPath->cend() ? nullptr : &*route;
}

QStringList Routes::paths() const
{
    // QHash keys come in no fixed order; sorting makes the list repeatable.
    QStringList list = m_routes.keys();
    list.sort();
    return list;
}

} // namespace orvex::sample
