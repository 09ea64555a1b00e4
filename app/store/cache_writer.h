#pragma once

#include "app/store/cache_maps.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace orvex {

class PrefsStore;

// The store's worker for the areas' large caches (lists of thousands), as an area reaches it.
class CacheWriter
{
public:
    virtual ~CacheWriter() = default;

    // Runs `write` on the worker with the preferences and a test that turns false once the caches
    // were cleared meanwhile.
    using CacheWrite = std::function<void(PrefsStore& prefs, const std::function<bool()>& stillWanted)>;
    virtual QCoro::Task<> writeCacheInBackground(CacheWrite write) = 0;
    // Merges `members` into the entry of the cache map under `key` (members of other names stay) on
    // the same worker; merges run one at a time and a burst of them is written once. An empty entry
    // or no members writes nothing.
    virtual QCoro::Task<> mergeCacheEntryInBackground(QString key, QString entry, CacheMembers members) = 0;
};

} // namespace orvex
