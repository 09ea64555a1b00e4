/*
 * Builds the router ids of panel accounts from an owner id and an account name, with every id
 * going through makePanelRouterId so that the same input gives the same id.
 */
#include "app/earthlink/el_router_id.h"

#include "app/net/session_user.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString idPart(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'-';
        if (!kept)
            c = u'_';
    }
    return text.toLower();
}

} // namespace

QString makePanelRouterId(const QString& prefix, const QString& ownerId, const QString& key)
{
    QString owner = ownerId;
    // Tested before lower-casing, so only a small-letter "user_" is dropped. With "el-",
    // "user_2Ab" and "Shop.1" the id is "el-2ab-shop_1".
    if (owner.startsWith(u"user_"_s))
        owner = owner.mid(5);
    return prefix + idPart(owner) + u'-' + idPart(key);
}

QString makeEarthlinkRouterId(const QString& ownerId, const QString& earthlinkUsername)
{
    return makePanelRouterId(u"el-"_s, ownerId, earthlinkUsername);
}

QString earthlinkRouterIdOf(const SessionUser* user, const QString& earthlinkUsername)
{
    if (!user)
        return {};
    const QString owner = user->isCollector() ? user->ownerId : user->id;
    return makeEarthlinkRouterId(owner, earthlinkUsername);
}

} // namespace orvex
