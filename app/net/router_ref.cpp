/*
 * Derives a router's management system from the prefix of its id, and gives that system's full
 * name and short scope.
 */
#include "app/net/router_ref.h"

using namespace Qt::StringLiterals;

namespace orvex {

RouterRef RouterRef::fromId(const QString& id)
{
    RouterRef ref{id, RouterSystem::orvex};
    // Case counts and the prefix stays in the id: "el-7" gives earthlink, while "EL-7" or an empty
    // id stays orvex.
    if (id.startsWith(u"el-"))
        ref.system = RouterSystem::earthlink;
    else if (id.startsWith(u"s4-"))
        ref.system = RouterSystem::sas4;
    return ref;
}

QString RouterRef::systemName() const
{
    switch (system) {
    case RouterSystem::earthlink:
        return u"earthlink"_s;
    case RouterSystem::sas4:
        return u"sas4"_s;
    case RouterSystem::orvex:
        break;
    }
    return u"orvex"_s;
}

QString RouterRef::scope() const
{
    switch (system) {
    case RouterSystem::earthlink:
        return u"el"_s;
    case RouterSystem::sas4:
        return u"s4"_s;
    case RouterSystem::orvex:
        break;
    }
    return u"orvex"_s;
}

} // namespace orvex
