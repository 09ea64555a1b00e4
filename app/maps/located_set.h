#pragma once

#include <QSet>
#include <QString>

namespace orvex {

// The subscribers of a router that have a saved location.
struct LocatedSet
{
    QString routerId;
    QSet<QString> usernames; // each trimmed
    bool synced = false; // false while read from the cache, true once loaded from the backend

    bool operator==(const LocatedSet&) const = default;
};

} // namespace orvex
